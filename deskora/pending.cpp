// Temporary definitions of routines whose own modules are not built yet.
// One block per owning module; building the module deletes its block.
#include "deskora/pending_hooks.h"

#include "deskora/engine/desk_input.h"
#include "deskora/engine/meters.h"
#include "deskora/model/inserts.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/topology.h"

namespace pending {
namespace {
int DefaultPageObjGet(int, int group, int, int field, int, int, int) {
  return group == 74 && (field == 75 || field == 76) ? 0 : 255;
}
int DefaultTopologyQuery(int, int, int) { return 255; }
int DefaultMixChannel(int, int) { return 400; }
}  // namespace

std::vector<MonitorCall> monitor_calls;
int meter_threshold_updates = 0;
bool fader_grab_active = false;
std::function<int(int, int, int, int, int, int, int)> page_obj_get = DefaultPageObjGet;
std::function<int(int, int, int)> topology_query = DefaultTopologyQuery;
std::function<int(int, int)> topology_mix_channel = DefaultMixChannel;

void Reset() {
  monitor_calls.clear();
  meter_threshold_updates = 0;
  fader_grab_active = false;
  page_obj_get = DefaultPageObjGet;
  topology_query = DefaultTopologyQuery;
  topology_mix_channel = DefaultMixChannel;
}
}  // namespace pending

// ---- Monitoring (deskora/model/monitor.h) ----
void Monitor_OnSoloKeyChanged(int strip, int value, int which) {
  pending::monitor_calls.push_back({true, 0, 0, strip, value, which});
}
void Monitor_OnCueKeyChanged(int object_class, int count, int index, int value, int which) {
  pending::monitor_calls.push_back({false, object_class, count, index, value, which});
}

// ---- Meters (deskora/engine/meters.h) ----
void Meter_UpdateSignalThreshold() { ++pending::meter_threshold_updates; }

// ---- Control-surface input (deskora/engine/desk_input.h) ----
bool Desk_IsFaderGrabActive() { return pending::fader_grab_active; }

// ---- Keyed page objects (deskora/model/page_objects.h) ----
int PageObj_Get(int page, int group, int index, int field, int v, int x1, int x2) {
  return pending::page_obj_get(page, group, index, field, v, x1, x2);
}

// ---- Strip topology (deskora/model/topology.h) ----
int Topology_Query(int page, int strip, int question) {
  return pending::topology_query(page, strip, question);
}
int Topology_MixChannel(int page, int mix) { return pending::topology_mix_channel(page, mix); }

// ---- Selection and delay lines (deskora/model/selection.h) ----
int Delay_FindOrAssign(int, int, int, int, int) { return 255; }

// ---- Processing library and inserts (deskora/model/inserts.h) ----
int IoConfig_FindChannelByPatch(int, int, int) { return 255; }
void Insert_Create(int, int, int, int) {}
void Insert_Delete(int, int) {}

// ---- shell: the console's message boxes (until the drawn boxes land) ----
// Shown through the platform's plain box, so tests script the answers through its seam.
#include <string>

#include "deskora/shell/message_boxes.h"
#include "platform/ui/message_box.h"

int MsgBox_Ok(const std::string& text, int) {
  return plat::ui::MessageBox(text, "deskora", plat::ui::MsgButtons::Ok) == plat::ui::MsgResult::Ok
             ? 1
             : 0;
}

int MsgBox_OkCancel(const std::string& text, int) {
  return plat::ui::MessageBox(text, "deskora", plat::ui::MsgButtons::OkCancel) ==
                 plat::ui::MsgResult::Ok
             ? 1
             : 0;
}

void MsgBox_Wait(const std::string&, int, int) {}
