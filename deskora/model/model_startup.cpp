#include "deskora/model/model_startup.h"

#include <cstdlib>

#include "deskora/model/last_cfg.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_buffers.h"
#include "deskora/shell/message_boxes.h"

void Model_Startup() {
  static const bool registered = [] { return std::atexit(Model_Shutdown) == 0; }();
  (void)registered;
  MidiMute_Init();
  Files_LoadLastShowAtInit();
  PageBuf_Allocate();
}

void Model_Shutdown() {
  Files_SaveLastShowAtExit();
  PageBuf_Free();
}

void Fatal_OutOfMemory() {
  MsgBox_Ok("Memory Allocation Error", 3);
  std::exit(1);
}
