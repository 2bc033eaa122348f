// Parsing of timecode texts, the cue before the incoming timecode, the follow and the learn.
#include <charconv>
#include <cstdint>

#include "deskora/engine/kavi_link.h"
#include "deskora/engine/midi.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/timecode.h"
#include "deskora/shell/startup.h"
#include "deskora/windows/playlist.h"

namespace {
constexpr PackedTimecode kOneSecond = 0x100;
constexpr int kPauseMs = 1000;
constexpr int kModeFollow = 1;
constexpr int kModeLearn = 2;

// What the follow remembers between calls; -1 none.
int g_last_page = -1;
std::int64_t g_last_tc = -1;

bool HasCue(PackedTimecode cue) { return (cue >> 24) != 0xFF; }

PackedTimecode Cue(int page) {
  return static_cast<PackedTimecode>(Page_GetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger));
}

void LeavePreview() {
  if (status_kavi() == kKaviOffLine) Page_TogglePreview();
}
}  // namespace

PackedTimecode Timecode_Parse(std::string_view text) {
  if (text.empty()) return kNoTimecode;
  PackedTimecode packed = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int field = 0; field < 4; ++field) {
    if (field > 0) {
      if (p == end || *p != '.') return kNoTimecode;
      ++p;
    }
    unsigned value = 0;
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || next == p || value > 255) return kNoTimecode;
    packed = packed << 8 | value;
    p = next;
  }
  return p == end ? packed : kNoTimecode;
}

bool Timecode_IsValid(PackedTimecode tc) {
  return (tc >> 24) < 24 && ((tc >> 16) & 0xFF) < 60 && ((tc >> 8) & 0xFF) < 60 && (tc & 0xFF) < 30;
}

int Timecode_PrevCuedPage() {
  const PackedTimecode now = Midi_GetTimecode();
  int best = -1;
  PackedTimecode best_cue = 0;
  const int count = State_Get(StateKey::PageCount);
  for (int page = 0; page < count; ++page) {
    const PackedTimecode cue = Cue(page);
    if (!HasCue(cue) || cue >= now) continue;
    if (best < 0 || cue > best_cue) best = page, best_cue = cue;
  }
  return best;
}

void Timecode_Follow() {
  const int reference = status_kavi() == kKaviOffLine ? Sel_GetPreviewPage() : Sel_GetPage();
  if (Xfade_IsRunning() != 0 || !Startup_IsDone() || State_Get(StateKey::TimecodeMode) != kModeFollow) return;
  if (!Midi_TakeTimecodeFlag()) return;
  const PackedTimecode now = Midi_GetTimecode();
  if (g_last_tc >= 0) {
    const auto last = static_cast<PackedTimecode>(g_last_tc);
    if (now < last || Timecode_Add(last, kOneSecond) < now || Timer_Get(kTimerTimecodePause) == 0) g_last_page = -1;
  }
  const int page = Timecode_PrevCuedPage();
  if (page != -1 && page != g_last_page) {
    g_last_page = page;
    if (page == reference + 1) {
      LeavePreview();
      Page_GotoNext(0, 1);
    } else if (page != reference) {
      LeavePreview();
      if (State_Get(StateKey::CrossfadeOn) != 0 &&
          Page_GetHeaderLong(page, PageSection::Header, 0, PageField::FadeTime) != 0 &&
          ShowCfg_Get(ShowCfgKey::CrossfadeAll) != 0) {
        Xfade_Start(page);
      } else {
        Sel_GotoPage(page);
      }
    }
  }
  g_last_tc = now;
  Timer_Set(kTimerTimecodePause, kPauseMs);
}

void Timecode_LearnCue(int page) {
  if (State_Get(StateKey::TimecodeMode) != kModeLearn) return;
  Page_SetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0,
                     static_cast<int32_t>(Midi_GetTimecode()));
  Playlist_FillRow(page);
}

void Timecode_ResetFollowForTests() {
  g_last_page = -1;
  g_last_tc = -1;
}
