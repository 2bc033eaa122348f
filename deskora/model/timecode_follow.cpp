// Parsing of timecode texts, the cue before the incoming timecode, the follow and the learn.
#include <charconv>
#include <cstdint>
#include <optional>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/timecode.h"

namespace {
constexpr PackedTimecode kOneSecond = 0x100;
constexpr int kPauseMs = 1000;
constexpr int kModeFollow = 1;
constexpr int kModeLearn = 2;

// What the follow remembers between calls: the time code of the last one, -1 none.
std::int64_t g_last_tc = -1;

bool HasCue(PackedTimecode cue) { return (cue >> 24) != 0xFF; }

PackedTimecode Cue(int page) {
  return static_cast<PackedTimecode>(Page_GetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger));
}

void LeavePreview() {
  if (Hardware_Port().link_status() == kKaviOffLine) Page_TogglePreview();
}

// The page whose cue the time code crossed on its way to now: the last cue before now, when
// it lies at or after `from`, where the code stood at the last call; after a locate (no
// `from`), the last cue before where it landed. -1: none crossed. Only the cues and the code
// decide, never what was recalled before: an edit of the list (an insert, a removal, a move,
// a cue typed, a paste) crosses no cue, so it recalls nothing and leaves OFF LINE alone.
int CueCrossed(std::optional<PackedTimecode> from) {
  const int page = Timecode_PrevCuedPage();
  if (page == -1 || (from && Cue(page) < *from)) return -1;
  return page;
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
  const PackedTimecode now = Hardware_Port().timecode();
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
  const int reference = Hardware_Port().link_status() == kKaviOffLine ? Sel_GetPreviewPage() : Sel_GetPage();
  // A time code that came while the follow was off is spent: switching the follow on acts
  // only on one received after that, never on where a stopped time code last stood.
  if (State_Get(StateKey::TimecodeMode) != kModeFollow) {
    Hardware_Port().take_timecode_flag();
    return;
  }
  if (Xfade_IsRunning() != 0 || !Screen_Port().startup_done()) return;
  if (!Hardware_Port().take_timecode_flag()) return;
  const PackedTimecode now = Hardware_Port().timecode();
  // Where the code ran from since the last call; none after a locate: the first code, one
  // going back, a jump over a second or a pause over 1000 ms.
  std::optional<PackedTimecode> from;
  if (g_last_tc >= 0) {
    const auto last = static_cast<PackedTimecode>(g_last_tc);
    if (!(now < last || Timecode_Add(last, kOneSecond) < now || Hardware_Port().timer_get(kTimerTimecodePause) == 0))
      from = last;
  }
  const int page = CueCrossed(from);
  if (page != -1) {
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
  Hardware_Port().timer_set(kTimerTimecodePause, kPauseMs);
}

void Timecode_LearnCue(int page) {
  if (State_Get(StateKey::TimecodeMode) != kModeLearn) return;
  // Where a stopped time code stood is no cue: the page keeps its own, and stays unmarked.
  const PackedTimecode now = Hardware_Port().running_timecode();
  if (now == kNoTimecode) return;
  Page_SetHeaderLong(page, PageSection::Header, 0, PageField::TimecodeTrigger, 0, 0, static_cast<int32_t>(now));
  Screen_Port().playlist_fill_row(page);
}

void Timecode_ResetFollowForTests() { g_last_tc = -1; }
