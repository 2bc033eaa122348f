/*
 * Holds the program's one WindowPort, built at the first call so that static installers can fill
 * it in whatever order they run.
 */
#include "deskora/toolkit/window_port.h"

WindowPort& Window_Port() {
  static WindowPort port;
  return port;
}
