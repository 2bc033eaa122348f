/*
 * Builds the one shared port on first call, for static installers to fill.
 */
#include "deskora/screens/app_port.h"

AppPort& App_Port() {
  static AppPort port;
  return port;
}
