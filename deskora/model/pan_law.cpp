/*
 * Holds the pan law as a table of linear gains, read from a text file or built from defaults, and
 * works out which pan the pan panel shows. Selecting strips writes the two panel strips, PanStripA
 * and PanStripB, through the pair functions; Pan_Resolve later combines them with the current
 * strip into a source, a destination and a parameter. The second-member and pending flags carry
 * the pairing from one selection to the next. Pan_Resolve also refreshes the shared destination
 * name as a side effect. The table is replaced only by Pan_LoadLaw.
 */
#include "deskora/model/pan_law.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/model/operator.h"
#include "platform/sys/files.h"

using dk::InRange;

namespace {

// Each row covers three neighbouring pan positions, so 32 rows span positions 0 to 95.
constexpr int kRows = 32;
// What the page and topology accessors answer when there is no value or no object.
constexpr int kNone = 255;
constexpr int kNoStrip = 83;  // "none" for the pan panel's strips

// Values stay as dB text so that one table gives both the gains in memory and the exact text of
// the default file.
struct DefaultRow {
  const char* label;
  const char* left;
  const char* right;
  const char* center;
};

// The table is symmetric: the left value of row r is the right value of row 31 - r. With an even
// number of rows the centre takes two of them, 15 and 16, so positions 45 to 50 all give -3.5 dB
// on both sides.
constexpr DefaultRow kDefaultRows[kRows] = {
    {"-15", "0", "-96", "-96"},      {"-14", "0", "-55", "-78"},       {"-13", "0", "-40", "-65"},
    {"-12", "0", "-31", "-55"},      {"-11", "0", "-23.5", "-46"},     {"-10", "-0.1", "-19.2", "-38"},
    {"-09", "-0.2", "-15.7", "-31"}, {"-08", "-0.3", "-13", "-25"},    {"-07", "-0.5", "-10.7", "-20"},
    {"-06", "-0.7", "-9.1", "-16"},  {"-05", "-1", "-7.9", "-13"},     {"-04", "-1.3", "-6.9", "-11"},
    {"-03", "-1.7", "-6", "-9.1"},   {"-02", "-2.1", "-5.2", "-7.7"},  {"-01", "-2.6", "-4.5", "-6.5"},
    {"0", "-3.5", "-3.5", "-6"},     {"0", "-3.5", "-3.5", "-6"},      {"+01", "-4.5", "-2.6", "-6.5"},
    {"+02", "-5.2", "-2.1", "-7.7"}, {"+03", "-6", "-1.7", "-9.1"},    {"+04", "-6.9", "-1.3", "-11"},
    {"+05", "-7.9", "-1", "-13"},    {"+06", "-9.1", "-0.7", "-16"},   {"+07", "-10.7", "-0.5", "-20"},
    {"+08", "-13", "-0.3", "-25"},   {"+09", "-15.7", "-0.2", "-31"},  {"+10", "-19.2", "-0.1", "-38"},
    {"+11", "-23.5", "0", "-46"},    {"+12", "-31", "0", "-55"},       {"+13", "-40", "0", "-65"},
    {"+14", "-55", "0", "-78"},      {"+15", "-96", "0", "-96"},
};

// The reader skips the first line without looking at it, but the line has to be there or every row
// would shift by one.
constexpr const char* kHeader = "           LEFT  : RIGHT  : CENTER ";

PanLawTable DefaultLaw() {
  PanLawTable law;
  for (int r = 0; r < kRows; ++r) {
    law.left[r] = Gain_DbToLinear(std::strtod(kDefaultRows[r].left, nullptr));
    law.right[r] = Gain_DbToLinear(std::strtod(kDefaultRows[r].right, nullptr));
    law.center[r] = Gain_DbToLinear(std::strtod(kDefaultRows[r].center, nullptr));
  }
  return law;
}

// Starts with the defaults, so the table is filled before any file has been loaded.
PanLawTable g_law = DefaultLaw();

// Pan-pair tracking: the second-member flag reads 255 until the first selection.
int g_second_member = 255;
// Set when a master strip is selected and cleared by the next input, aux or group selection that
// Pan_TrackPairOnSelect sees.
int g_pair_pending = 0;

// A single space stands for no destination.
std::string g_destination_name = " ";

int CurrentPage() { return Sel_GetPage(); }
int Kind(int page, int strip) { return PageObj_Get(page, objgroup::kStrips, strip, objfield::kStripKind); }
// Orders the two ends of a pan: the strip with the lower class is the source, and class 2 is
// replaced by kNoStrip.
int ClassOf(int page, int strip) { return Topology_Query(page, strip, stripq::kClass); }

// A decimal number of dB; nothing for an empty, partial or non-finite field.
std::optional<double> ParseDb(std::string_view field) {
  if (field.empty()) return std::nullopt;
  // strtod needs a terminating NUL, which a view into a longer line does not have.
  const std::string text(field);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole field: a NUL inside it (a zeroed tail) is no end of the number.
  if (end == text.c_str() || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// One value line: "label=LEFT:RIGHT:CENTER" once the spaces are gone. The row keeps its
// values unless all three parse; false when they do not.
bool ParseRow(std::string_view text, int row, PanLawTable& law) {
  std::string line(text);
  // Removes the padding that Pan_DefaultLawText puts around labels and numbers, which ParseDb
  // would otherwise refuse when it trails a number.
  line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }), line.end());
  // The label before the equals sign is not checked: a line's place in the file decides its row.
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::vector<std::string_view> fields;
  std::string_view rest = std::string_view(line).substr(eq + 1);
  // Splits at each colon. The views point into line, which must stay unchanged until the values
  // are parsed. Fields after the third are ignored.
  for (;;) {
    const size_t colon = rest.find(':');
    fields.push_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (fields.size() < 3) return false;
  // Nothing is written until all three are known to be good, so a row is never a mix of old and
  // new values.
  const auto l = ParseDb(fields[0]);
  const auto r = ParseDb(fields[1]);
  const auto c = ParseDb(fields[2]);
  if (!l || !r || !c) return false;
  law.left[row] = Gain_DbToLinear(*l);
  law.right[row] = Gain_DbToLinear(*r);
  law.center[row] = Gain_DbToLinear(*c);
  return true;
}

// The header line, then one line for each row. A file whose rows stop short, or whose last
// row does not parse, was cut: a last number cut inside ("-7" of "-78") is no value. The
// writer ends its last row: without that end the row may be cut inside its last number
// ("-9" of "-96"), and the file is cut.
bool ReadLaw(std::string_view text, PanLawTable& law) {
  const plat::sys::TextLines lines = plat::sys::SplitTextLines(text);
  // One header and 32 rows are needed. With more lines than that, the last row is known to be
  // complete, so the missing end matters only at exactly 33 lines.
  if (lines.lines.size() < kRows + 1 || (!lines.ended && lines.lines.size() == kRows + 1)) return false;
  bool last = false;
  // Only the result of the last row counts. A bad row in the middle does not reject the file; it
  // keeps what the caller put in the table, here the defaults.
  for (int row = 0; row < kRows; ++row) last = ParseRow(lines.lines[static_cast<size_t>(row) + 1], row, law);
  return last;
}

}  // namespace

const PanLawTable& Pan_Law() { return g_law; }

// Writes a header and 32 rows, each ended by a newline, which is the form ReadLaw accepts.
std::string Pan_DefaultLawText() {
  std::string text(kHeader);
  text += '\n';
  for (const DefaultRow& row : kDefaultRows) {
    char line[64];
    // With the widths given and texts of at most five characters, a row comes to 34 characters,
    // well inside the buffer.
    std::snprintf(line, sizeof line, "%5s  =%7s  :%6s  : %-5s\n", row.label, row.left, row.right, row.center);
    text += line;
  }
  return text;
}

// Without a path the current table stays as it is. Otherwise the table ends up as the file's
// values or the defaults.
void Pan_LoadLaw() {
  fileio::Operation op(fileio::Op::DefaultFiles);
  const std::string path = Files_BuildPath(kRootProgram, kDataFolderArg, "PANORAMA", "CFG");
  if (path.empty()) return;
  constexpr size_t kLimit = 64 * 1024;
  auto content = fileio::ReadUpTo(path, kLimit);
  // The file is parsed into a local copy, so a rejected file leaves no half-read values in the
  // live table.
  PanLawTable law = DefaultLaw();
  if (content && ReadLaw(std::string_view(reinterpret_cast<const char*>(content->data()), content->size()), law)) {
    g_law = law;
    return;
  }
  // The defaults take the place of a missing file; one that is there but unreadable or cut
  // is kept aside first, and never written over.
  const UnreadableFile old =
      Files_SetAsideUnreadable(kRootProgram, "PANORAMA", "CFG", content ? "is cut short" : "cannot be read");
  const std::string text = Pan_DefaultLawText();
  fileio::AtomicFile out;
  // The result of writing is dropped on purpose: if the file cannot be created, the defaults still
  // take effect in memory below.
  if ((!old.present || old.set_aside) && out.Open(path)) (void)(out.Write(text.data(), text.size()) && out.Commit());
  g_law = DefaultLaw();
}

double Pan_LawGain(int position, int side) {
  // The sign needs its own test, because -1 / 3 is 0 in integer division and would pick row 0.
  // Position 96 gives row 32 and the 255 of a missing pan gives row 85, so both answer unity gain.
  if (position < 0 || position / 3 >= kRows) return 1.0;
  // Position 47 falls in row 15, 48 in row 16 and 95 in row 31.
  const int row = position / 3;
  switch (side) {
    case 0: return g_law.left[row];
    case 1: return g_law.right[row];
    case 2: return g_law.center[row];
    default: return 1.0;
  }
}

int Pan_GetPosition(int page, int section, int index, int strip) {
  const PageSection s = static_cast<PageSection>(section);
  int p = Page_Get(page, s, index, PageField::Route, strip, route::kPan);
  // Has to leave before the clamp, which would turn the missing value 255 into position 95.
  if (p == kNone) return p;
  if (section != 0 && Page_Get(page, s, index, PageField::SubIndex) != kNone) {
    const int owner = Page_Get(page, s, index, PageField::Owner);
    // A bus or mix with a sub-index is shifted by the pan of its owner strip, taken twice around
    // 47. With p = 20 and the owner at 60 the result is 20 + 120 - 94 = 46; an owner at 47 shifts
    // nothing. Large shifts are cut to 0 or 95 below.
    p += 2 * Page_Get(page, PageSection::Strips, owner, PageField::Route, strip, route::kPan) - 94;
  }
  return std::clamp(p, 0, 95);
}

// Snaps to the centre on a doubled scale: 92 to 100, that is positions 46 to 50, become 96. The
// colour tells whether that happened. Either pointer may be null; without a position the colour is
// the off-centre one.
void Pan_ClampPosition(int* doubled, int* colour) {
  int c = 226;
  if (doubled != nullptr && *doubled >= 92 && *doubled <= 100) {
    *doubled = 96;
    c = 60;
  }
  if (colour != nullptr) *colour = c;
}

// Works out the whole pan and answers the one part asked for by what, 0 to 5. Each call reads the
// state anew and rewrites the destination name, including calls that end with kNone.
int Pan_Resolve(int what) {
  const int page = CurrentPage();
  int s = State_Get(StateKey::CurrentStrip);
  if (ClassOf(page, s) == 2) s = kNoStrip;
  const bool s_input = Topology_Query(page, s, stripq::kInputType) == 1;
  // An input strip is paired with PanStripA, where selecting an aux or group puts its strip; other
  // strips start from PanStripB, where inputs are put.
  int d = State_Get(StateKey::PanStripA);
  if (!s_input) {
    d = State_Get(StateKey::PanStripB);
    if (ClassOf(page, s) == 2 && g_second_member == 1) d = State_Get(StateKey::PanStripA);
  }

  if (d == kNoStrip) {
    g_destination_name = " ";
  } else {
    g_destination_name = Page_GetText(page, PageSection::Strips, d, PageField::ShortName);
    // An input-type strip shows its bus's name instead of its own when it is a follower or the bus
    // has no sub-index.
    if (Topology_Query(page, d, stripq::kInputType) == 1) {
      const int bus = Topology_StripObject(page, d);
      const bool follower = Topology_Query(page, d, stripq::kFollower) == 1;
      if (follower || Page_Get(page, PageSection::Buses, bus, PageField::SubIndex) == kNone)
        g_destination_name = Page_GetText(page, PageSection::Buses, bus, PageField::ShortName);
    }
  }

  // Puts the lower class first as the source. The name was taken before this, so it stays that of
  // the panel strip even when that strip turns out to be the source.
  if (ClassOf(page, d) < ClassOf(page, s)) std::swap(s, d);
  const int cs = ClassOf(page, s);
  const int cd = ClassOf(page, d);
  if (cs > 1 || cd > 2) {
    g_destination_name = " ";
    return kNone;
  }
  // Two strips of equal class cannot feed each other, so the pan is shown without a destination
  // strip.
  if (cs == cd) {
    g_destination_name = " ";
    d = kNoStrip;
  }
  const int o = Topology_StripObject(page, s);
  if (o == kNone) {
    g_destination_name = " ";
    return kNone;
  }
  const int q = Topology_Query(page, s, stripq::kSection);
  const int toggle = Topology_StripObject(page, d) != kNone || d == kNoStrip ? 1 : 0;
  const PageSection qs = static_cast<PageSection>(q);
  int source, type, sub, on;
  // A source object with a sub-index on a strip that is not a follower is panned as a whole: the
  // answer is the strip itself in section 0, with sub 15. Otherwise it is the object's own pan
  // towards d. Pan_TogglePanMode relies on the 15 to recognise the first case.
  if (Page_Get(page, qs, o, PageField::SubIndex) != kNone && Topology_Query(page, s, stripq::kFollower) != 1) {
    source = s;
    type = 0;
    sub = 15;
    on = d == kNoStrip ? 1 : 0;
  } else {
    source = o;
    type = q;
    sub = route::kPan;
    on = Page_Get(page, qs, o, PageField::Route, d, route::kIndependentPan);
  }
  switch (what) {
    case 0: return source;
    case 1: return type;
    case 2: return d;
    case 3: return sub;
    case 4: return on;
    case 5: return toggle;
    default: return kNone;
  }
}

int Pan_GetSourceIndex() { return Pan_Resolve(0); }
int Pan_GetSourceType() { return Pan_Resolve(1); }
int Pan_GetDestination() { return Pan_Resolve(2); }
int Pan_GetParamSub() { return Pan_Resolve(3); }
int Pan_CanToggle() { return Pan_Resolve(5); }
int Pan_GetOnFlag() { return Pan_Resolve(4); }

std::string Pan_GetDestinationName() {
  // Called for its side effect on the name; the value it returns is not used.
  Pan_Resolve(3);
  return g_destination_name;
}

void Pan_StartPairOnSelect(int t) {
  // The first selection leaves the initial 255, so from here on the flag is 0 or 1.
  if (g_second_member == 255) g_second_member = 0;
  switch (Kind(CurrentPage(), t)) {
    case stripkind::kInput:
    case stripkind::kInputFollower:
      State_Set(StateKey::PanStripB, t);
      g_second_member = 0;
      break;
    case stripkind::kMaster:
    case stripkind::kMasterFollower:
      g_pair_pending = 1;
      // Clears the side opposite the last selection and keeps the other. After input 5 and then a
      // master, PanStripB is still 5 and PanStripA is kNoStrip.
      State_Set(g_second_member == 0 ? StateKey::PanStripA : StateKey::PanStripB, kNoStrip);
      break;
    case stripkind::kAux:
    case stripkind::kGroup:
    case stripkind::kAuxGroupFollower:
      // Stores the strip that t controls, not t itself.
      State_Set(StateKey::PanStripA, Topology_Query(CurrentPage(), t, stripq::kControlled));
      g_second_member = 1;
      break;
    default: break;
  }
}

// Completes a pair begun with a master: the next input clears PanStripA and the next aux or group
// clears PanStripB, so an older partner is not shown with it. Other kinds leave the pair pending.
void Pan_TrackPairOnSelect(int t) {
  if (g_pair_pending == 0) return;
  switch (Kind(CurrentPage(), t)) {
    case stripkind::kInput:
    case stripkind::kInputFollower:
      State_Set(StateKey::PanStripA, kNoStrip);
      g_pair_pending = 0;
      break;
    case stripkind::kAux:
    case stripkind::kGroup:
    case stripkind::kAuxGroupFollower:
      State_Set(StateKey::PanStripB, kNoStrip);
      g_pair_pending = 0;
      break;
    default: break;
  }
}

// Returns the two flags to their starting values; the panel strips in the console state are not
// touched.
void Pan_ResetPairTracking() {
  g_second_member = 255;
  g_pair_pending = 0;
}

// Flips the independent-pan flag if the strip is already on the panel, then makes it the panel's
// strip. A strip not yet shown is thus only selected by the first call.
void Pan_TogglePanMode(int t) {
  const int page = CurrentPage();
  int a = State_Get(StateKey::CurrentStrip);
  int b = t;
  // Same ordering as in Pan_Resolve, so that a is the source and b the destination for the tests
  // below.
  if (ClassOf(page, b) < ClassOf(page, a)) std::swap(a, b);
  if (Topology_StripObject(page, a) == kNone || ClassOf(page, a) == ClassOf(page, b) || ClassOf(page, b) > 2) {
    Operator_Flash("THIS PAN IS NOT AVAILABLE", kMsgIconNone, 43);
    return;
  }
  if (ClassOf(page, b) == 2) b = kNoStrip;
  if (ClassOf(page, t) == 2) t = kNoStrip;

  if (SysCfg_Get(38) != 0) {
    // Inputs are looked for in PanStripB and mix strips in PanStripA, the places where
    // Pan_StartPairOnSelect stores them.
    const bool shown_input = Topology_Query(page, t, stripq::kInputType) == 1 && t == State_Get(StateKey::PanStripB);
    const bool shown_mix = Topology_Query(page, t, stripq::kActsOnMix) == 1 && t == State_Get(StateKey::PanStripA);
    if (shown_input || shown_mix) {
      // Neither a pan without a destination strip nor the pan of a whole strip has a routing cell
      // flag to flip.
      if (b == kNoStrip || Pan_GetParamSub() == 15) {
        Operator_Flash("YOU CAN'T TOGGLE THIS PAN", kMsgIconNone, 43);
      } else {
        // The flag of the object the panel shows: a bus, or a mix for a mix strip's pan.
        const int type = Pan_GetSourceType();
        if (type == 1 || type == 2) {
          const PageSection section = static_cast<PageSection>(type);
          const int source = Pan_GetSourceIndex();
          const int destination = Pan_GetDestination();
          const int on = Page_Get(page, section, source, PageField::Route, destination, route::kIndependentPan);
          Page_Set(page, section, source, PageField::Route, destination, route::kIndependentPan, on == 1 ? 0 : 1);
        }
      }
    }
  }
  // With this setting at 0 the panel keeps no partner: both sides are emptied before the selection
  // below fills its own.
  if (SysCfg_Get(37) == 0) {
    State_Set(StateKey::PanStripA, kNoStrip);
    State_Set(StateKey::PanStripB, kNoStrip);
  }
  // Comes last because it stores the strip on the panel; run earlier, it would make the strip look
  // already shown to the tests above.
  Pan_StartPairOnSelect(t);
}

PanRange Pan_GetRange(int strip, int destination, int position) {
  const int page = CurrentPage();
  const bool mixes = Topology_Query(page, strip, stripq::kActsOnMix) == 1;
  const PageSection section = mixes ? PageSection::Mixes : PageSection::Buses;
  // The configured count is capped at a fixed limit: 50 mixes or 104 buses.
  const int count = std::min(SysCfg_Get(mixes ? 17 : 18), mixes ? 50 : 104);
  PanRange r;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    if (Page_Get(page, section, i, PageField::Owner) != strip) continue;
    const int p = Page_Get(page, section, i, PageField::Route, destination, route::kPan);
    if (p == kNone) continue;
    // The first pan found seeds both ends. If the strip owns no object with a pan, the range keeps
    // the values PanRange starts with.
    if (!found) r.lo = r.hi = p;
    r.lo = std::min(r.lo, p);
    r.hi = std::max(r.hi, p);
    found = true;
  }
  // Doubled for the centre snap and halved again, so an end between 46 and 50 becomes 48.
  int lo2 = 2 * r.lo;
  int hi2 = 2 * r.hi;
  Pan_ClampPosition(&lo2, nullptr);
  Pan_ClampPosition(&hi2, nullptr);
  r.lo = lo2 / 2;
  r.hi = hi2 / 2;
  const int w = kPanBarWidth;
  // Scales to bar units and shifts by position, where 96 means no shift. On a bar 96 wide, a range
  // of 40 to 60 at position 106 would start at 40 + 10 = 50 and end at 70.
  const int start = r.lo * w / 96 + (position - 96) * w / 96;
  const int end = start + (r.hi - r.lo) * w / 96;
  // Both ends are clamped before the length is taken, so a part outside the bar is cut off and a
  // range wholly outside gets length 0.
  r.start = std::clamp(start, 0, w - 1);
  r.length = std::clamp(end, 0, w - 1) - r.start;
  return r;
}
