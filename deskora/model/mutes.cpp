/*
 * Flips stored mute bits: each toggle reads the bit and writes its opposite through the page
 * accessors, and for a follower strip it flips the bus or mix behind that strip.
 */
#include "deskora/model/crossfade.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/topology.h"

namespace {
void Toggle(int page, PageSection section, int index) {
  // An index of 255 (nothing found) addresses nothing: the accessors ignore it.
  const int muted = Page_Get(page, section, index, PageField::Mute);
  if (muted == kNotAddressed) return;
  Page_Set(page, section, index, PageField::Mute, 0, 0, muted != 0 ? 0 : 1);
}
}  // namespace

// While a crossfade runs, strip keys act on the page being faded to.
int Mute_KeyPage() { return Xfade_IsRunning() != 0 ? Xfade_GetTargetPage() : Sel_GetPage(); }

void Mute_ToggleOutput(int channel) { Toggle(Sel_GetPage(), PageSection::ProcChannels, channel); }

void Mute_ToggleStrip(int strip) {
  const int page = Mute_KeyPage();
  // A follower's own mute is left alone: the selected strip of its family and the follower
  // together find the object whose mute is flipped.
  switch (PageObj_Get(page, objgroup::kStrips, strip, objfield::kStripKind)) {
    case stripkind::kInputFollower:
      Toggle(page, PageSection::Buses, Topology_FindObject(page, Sel_GetInputStrip(), strip));
      break;
    case stripkind::kAuxGroupFollower:
      Toggle(page, PageSection::Mixes, Topology_FindObject(page, Sel_GetAuxGroupStrip(), strip));
      break;
    case stripkind::kMasterFollower:
      Toggle(page, PageSection::Mixes, Topology_FindObject(page, Sel_GetMasterStrip(), strip));
      break;
    case stripkind::kMonitorFollower:
      Toggle(page, PageSection::Mixes, Topology_FindObject(page, Sel_GetMonitorStrip(), strip));
      break;
    default: Toggle(page, PageSection::Strips, strip); break;
  }
}
