/*
 * Holds the one shared HardwarePort, built on the first call.
 */
#include "deskora/model/hardware_port.h"

HardwarePort& Hardware_Port() {
  static HardwarePort port;
  return port;
}
