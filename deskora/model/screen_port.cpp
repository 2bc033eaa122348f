/*
 * Holds the one ScreenPort, built with its do-nothing entries on the first call.
 */
#include "deskora/model/screen_port.h"

ScreenPort& Screen_Port() {
  static ScreenPort port;
  return port;
}
