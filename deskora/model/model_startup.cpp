/*
 * Brings the show model up in a fixed order, takes it down again, and holds the hook that can
 * refuse large allocations.
 */
#include "deskora/model/model_startup.h"

#include <cstdlib>

#include "deskora/model/last_cfg.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/operator.h"
#include "deskora/model/show_build.h"

namespace {
bool (*g_allocation_hook)(std::size_t) = nullptr;
}  // namespace

bool Model_AllocationAllowed(std::size_t bytes) { return g_allocation_hook == nullptr || g_allocation_hook(bytes); }

void Model_SetAllocationHookForTests(bool (*hook)(std::size_t bytes)) { g_allocation_hook = hook; }

void Model_Startup() {
  // A static initialiser runs once, so a repeated startup does not register the handler twice.
  static const bool registered = [] { return std::atexit(Model_Shutdown) == 0; }();
  (void)registered;
  MidiMute_Init();
  Files_LoadLastShowAtInit();
  Show_RecoverAtStart();
  PageBuf_Allocate();
}

void Model_Shutdown() {
  Files_SaveLastShowAtExit();
  PageBuf_Free();
}

void Fatal_OutOfMemory() {
  // std::exit runs atexit handlers, so Model_Shutdown still follows.
  Operator_Ok("Memory Allocation Error", 3);
  std::exit(1);
}
