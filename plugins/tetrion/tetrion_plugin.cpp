// The tetrion plug-in library: the four-band compressor limiter's context, check hook and
// computation on the framework's protocol, with its control callbacks (groups A and B, band
// links), automation rows and 63 console-remote rows.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/tetrion/tetrion_view.h"

namespace tetrion {

namespace {

namespace ui = plat::ui;
using namespace layout;

// The position in this table is the automation index: ControlA reports the bypass as 0 and the
// output gain as 1, and the auto_set hook stores index 1.
const AutoParameterDesc kAutoRows[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x4000, "Gain Out", "db", -24.0f, 24.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

// The 63 rows: groups of one, three or four rows whose names and short names carry the
// band (or crossover) number from 1.
struct RowGroup {
  // Row i of a group, counted from 0, gets the kind first_kind + i and carries the number i + 1 in
  // its names.
  int count;
  const char *name, *unit, *short_name;
  std::uint32_t type, first_kind;
};
// The order here fixes the remote row numbers used elsewhere: the output gain is row 4, the
// compressor switches start at 8 and the input gains at 60. A group moved or inserted shifts
// kSwitchRow and the last_touched numbers in ControlA and ControlB.
constexpr RowGroup kRowGroups[] = {
    {1, "Bypass", "-", "Byp.", 2, 0},           {1, "Bands Select", "-", "Bnd.", 2, 1},
    {1, "Link Type", "-", "LNK.", 2, 2},        {1, "Output gain", "db", "out", 1, 0},
    {3, "Frequency %d", "Hz", "fr %d", 1, 1},   {4, "Comp On/Off %d", "-", "CON%d", 2, 3},
    {4, "Threshold %d", "db", "Thr%d", 1, 4},   {4, "Ratio %d", "-", "Rat%d", 1, 8},
    {4, "Attack time %d", "ms", "Atk%d", 1, 12}, {4, "Release time %d", "ms", "Rel%d", 1, 16},
    {4, "Knee curve %d", "%%", "Kne%d", 1, 20}, {4, "Auto Make-Up %d", "-", "MUP%d", 2, 7},
    {4, "Lim On/Off %d", "-", "LON%d", 2, 11},  {4, "Limit %d", "db", "Lim%d", 1, 24},
    {4, "Distorsion %d", "%%", "Dis%d", 1, 28}, {4, "Solo %d", "-", "SOL%d", 2, 15},
    {4, "Mute %d", "-", "MUT%d", 2, 19},        {4, "Link %d", "-", "LNK%d", 2, 23},
    {4, "Input gain %d", "db", "In%d", 1, 32},
};
// Must equal the sum of the counts above: four single rows, three frequencies and fourteen groups
// of four make 63. A larger sum would write past the end of the array in RemoteRows.
constexpr int kRemoteCount = 63;

const std::array<GenericRemoteDesc, kRemoteCount>& RemoteRows() {
  // Built on the first call and kept for the life of the library, so the pointer that Views hands
  // to the framework stays valid.
  static const std::array<GenericRemoteDesc, kRemoteCount> rows = [] {
    std::array<GenericRemoteDesc, kRemoteCount> t{};
    std::size_t r = 0;
    for (const RowGroup& g : kRowGroups)
      for (int i = 0; i < g.count; ++i, ++r) {
        GenericRemoteDesc& d = t[r];
        // The number is passed for names without a %d as well; snprintf ignores surplus arguments.
        std::snprintf(d.name, sizeof d.name, g.name, i + 1);
        std::snprintf(d.unit, sizeof d.unit, "%s", g.unit);
        std::snprintf(d.short_name, sizeof d.short_name, g.short_name, i + 1);
        d.type = g.type;
        d.kind = g.first_kind + std::uint32_t(i);
      }
    return t;
  }();
  return rows;
}

// The remote row (counted from 1) of (type, kind), 0 none.
int RowOf(int type, int kind) {
  // Kinds are counted separately for type 1 and type 2, so both have to match. Type 2 with kind 7
  // is the first auto make-up row, 32.
  const auto& rows = RemoteRows();
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (int(rows[r].type) == type && int(rows[r].kind) == kind) return int(r) + 1;
  return 0;
}

// The band switches by group B id / 10 - 1: limiter, compressor, auto make-up, solo, mute,
// link (the order of layout::kSwitches), with their remote rows for band 0.
constexpr std::uint32_t kSwitchFlag[6] = {flag::kLimiter, flag::kCompressor, flag::kAutoMakeUp,
                                          flag::kSolo,    flag::kMute,       flag::kLinked};
// Each entry is the row of that switch for band 0 in kRowGroups, and band b follows at + b. The
// limiter starts at 36 because 35 rows stand before it.
constexpr int kSwitchRow[6] = {36, 8, 32, 48, 52, 56};

bool HasFlag(const FxObject& o, int b, std::uint32_t f) { return (fxplug::U32(o, ctx::Band(b) + ctx::kFlags) & f) != 0; }
void SetFlag(FxObject& o, int b, std::uint32_t f, bool on) { fxplug::SetBits(o, ctx::Band(b) + ctx::kFlags, f, on); }

// The code carries the control id in its low twelve bits and the notification above them. Touch
// and release only record and report; without either bit the call is a change of value.
void ControlA(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // Only the bypass and the output gain have automation rows, so only they report touches there.
    // last_touched takes remote rows, here 1 and 4, and the band count buttons share row 2.
    if (id == ida::kBypass || id == ida::kOutput) {
      o.last_touched = id == ida::kBypass ? 1 : 4;
      FXPLUG_NotifyAutoTouch(o, int(id));
    } else if (id >= ida::kCount2 && id <= ida::kCount2 + 2) {
      o.last_touched = 2;
    }
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) {
    if (id == ida::kBypass || id == ida::kOutput) FXPLUG_NotifyAutoRelease(o, int(id));
    return;
  }
  switch (id) {
    case ida::kBypass:
      fxplug::SetU32(o, ctx::kBypass, v != 0.0f ? 1 : 0);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 0, v != 0.0f ? 1.0f : 0.0f);
      FXPLUG_SyncMiniBypass(o);
      FXPLUG_InvalidateMiniMeter(o);
      break;
    case ida::kOutput:
      fxplug::SetF32(o, ctx::kOutputGain, v);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_NotifyAutoValue(o, 1, v);
      FXPLUG_InvalidateIf(State(o).output_readout, true);
      break;
    case ida::kCount2:
    case ida::kCount2 + 1:
    case ida::kCount2 + 2:
      // The button's own id goes into the low byte. The other bits must be kept, because
      // CycleLinkMode stores the link mode in the same word.
      fxplug::SetU32(o, ctx::kLayout, (fxplug::U32(o, ctx::kLayout) & ~0xFFu) | id);
      FXPLUG_RefreshViews(o);
      FXPLUG_ParametersChanged(o, 0);
      break;
    // Replaces the whole context with the default one, links and band count included, and
    // refreshes the views because their controls still show the old values.
    case ida::kReset: {
      const FxPlugDefinition& d = FXPLUG_Definition();
      o.context.assign(d.default_context, d.default_context + d.context_size);
      FXPLUG_ParametersChanged(o, 0);
      FXPLUG_RefreshViews(o);
      break;
    }
    // An unknown id leaves here, before the remote is told of a change.
    default: return;
  }
  o.remote_changed = 1;
}

// A band switch: band b alone, or every band with the link flag when b is linked (each
// toggled on its own in "REL", all set alike in "ABS"), their buttons following.
void BandSwitch(FxObject& o, int k, int b, float v) {
  const std::uint32_t f = kSwitchFlag[k];
  // A copy from before the change: the loop below decides from it which bands are linked and what
  // each toggles from, whatever has already been written.
  const Settings s = Copy(o);
  unsigned changed = 1u << b;
  if (!Linked(s, b)) {
    SetFlag(o, b, f, v == 1.0f);
  } else {
    changed = 0;
    for (int j = 0; j < kBands; ++j) {
      if (!(s.band[j].flags & flag::kLinked)) continue;
      // In "REL" each linked band flips its own state and v is not used: with band 0 on and band 1
      // off, one click leaves 0 off and 1 on. In "ABS" both take v.
      SetFlag(o, j, f, s.link_mode == 2 ? !(s.band[j].flags & f) : v == 1.0f);
      // Set from the stored flag and not from v, since in "REL" a band can end up opposite to the
      // button that was clicked.
      FXPLUG_SetSwitch(State(o).switches[std::size_t(k)][std::size_t(j)], HasFlag(o, j, f));
      changed |= 1u << j;
    }
  }
  // Pointer 2j is band j's threshold and 2j + 1 its limit. The limiter and compressor switches
  // touch one of the two, mute both.
  for (int j = 0; j < kBands; ++j) {
    if (!(changed & (1u << j))) continue;
    if (f == flag::kLimiter || f == flag::kMute) InvalidatePointer(o, 2 * j + 1);
    if (f == flag::kCompressor || f == flag::kMute) InvalidatePointer(o, 2 * j);
  }
  // All eight pointers are repainted, not just those of the changed bands, as PointerInactive
  // judges a band from the whole settings.
  if (f == flag::kSolo)
    for (int p = 0; p < 8; ++p) InvalidatePointer(o, p);
}

// Ids are (switch + 1) * 10 + band, the form RemoteSend builds too: 32 is auto make-up of band 2.
// The first test drops last digits above 3, so b stays a valid band index.
void ControlB(FxObject& o, unsigned code, float v) {
  const unsigned id = code & 0xFFF;
  if (id < idb::kLimiter || id > idb::kGain + 3 || id % 10 > 3) return;
  const int b = int(id % 10);
  const int k = int(id / 10) - 1;  // 0..5 switches, 6 the gain knob
  if (code & ZR2CTL_NOTIFY_TOUCH) {
    // Remote rows again: the input gains start at 60, the switches at their entry in kSwitchRow.
    o.last_touched = (k == 6 ? 60 : kSwitchRow[k]) + b;
    return;
  }
  if (code & ZR2CTL_NOTIFY_RELEASE) return;
  // Handled before BandSwitch because a link flag belongs to its own band and must not spread to
  // the bands already linked. It also skips FXPLUG_ParametersChanged.
  if (id >= idb::kLink && id < idb::kLink + 4) {
    SetFlag(o, b, flag::kLinked, v == 1.0f);
    o.remote_changed = 1;
    return;
  }
  if (k == 6) ChangeBandGain(o, b, v);
  else BandSwitch(o, k, b, v);
  // Neither ChangeBandGain nor BandSwitch reports the change itself, so it is done here, after the
  // new values are in the context.
  FXPLUG_ParametersChanged(o, 0);
  o.remote_changed = 1;
}

// Returns 0 for a row it handles and -1 for an unknown one. Steps count for type 1 only; switches
// toggle and selections advance by one whatever the number.
int RemoteSend(FxObject& o, int type, int kind, float steps) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  if (type == 1) {
    // Half a db a step, held within the range: two steps up from 23.8 give 24.0.
    if (kind == 0) {
      FXPLUG_ApplyThroughControl(o, st.output, FxGroup::A, ida::kOutput,
                                 std::clamp(s.output_gain + 0.5f * steps, -24.0f, 24.0f));
      return 0;
    }
    if (kind >= 32 && kind <= 35) {
      const int b = kind - 32;
      FXPLUG_ApplyThroughControl(o, st.knobs[std::size_t(b)], FxGroup::B, idb::kGain + unsigned(b),
                                 std::clamp(s.band[b].gain + 0.5f * steps, -24.0f, 24.0f));
      return 0;
    }
    const int row = RowOf(1, kind);
    if (row == 0) return -1;
    const int field = FieldOfRow(row);
    if (field < 0) return 0;  // a row without a field
    const Limits l = FieldLimits(s, field);
    ChangeField(o, field, Limit(FieldValue(s, field) + steps * kValueFields[std::size_t(field)].step, l));
    return 0;
  }
  if (type != 2) return -1;
  if (kind == 1) {
    // Goes round 2, 3, 4 and back to 2; next - 2 is the index of the matching button.
    const int next = s.band_count >= 4 ? 2 : s.band_count + 1;
    FXPLUG_ApplyThroughControl(o, st.count[std::size_t(next - 2)], FxGroup::A, ida::kCount2 + unsigned(next - 2), 1.0f);
    return 0;
  }
  if (kind == 2) {
    CycleLinkMode(o);
    return 0;
  }
  const int row = RowOf(2, kind);
  // Kinds 1 and 2 have returned above, so a row below 8 is either the bypass, row 1, or 0 for an
  // unknown kind.
  if (row < 8) return -1;
  // Rows 8..59 of the switches: find the switch and band of the row.
  for (int k = 0; k < 6; ++k) {
    // A difference outside 0 to 3 means the row belongs to another switch. Row 34 gives -2 and 26
    // for the first two, then 2 for auto make-up, so band 2.
    const int b = row - kSwitchRow[k];
    if (b < 0 || b > 3) continue;
    const bool on = s.band[b].flags & kSwitchFlag[k];
    const unsigned id = (unsigned(k) + 1) * 10 + unsigned(b);
    FXPLUG_ApplyThroughControl(o, st.switches[std::size_t(k)][std::size_t(b)], FxGroup::B, id, on ? 0.0f : 1.0f);
    return 0;
  }
  return -1;
}

// Gives the text and the position of a row for the console. For gains the position maps -24 to 24
// db onto 0 to 1, so 0 db stands at 0.5.
int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  const Settings s = Copy(o);
  if (type == 1) {
    if (kind == 0) {
      FXPLUG_RemoteText(out, "%0.1fdb", s.output_gain, (double(s.output_gain) + 24.0) * 0.020833334);
      return 0;
    }
    if (kind >= 32 && kind <= 35) {
      const double g = s.band[kind - 32].gain;
      FXPLUG_RemoteText(out, "%0.1fdb", g, (g + 24.0) * 0.020833334);
      return 0;
    }
    const int row = RowOf(1, kind);
    if (row == 0) return -1;
    const int field = FieldOfRow(row);
    if (field < 0) return -1;
    FXPLUG_RemoteString(out, FieldText(s, field, o.sample_rate), FieldPosition(s, field));
    return 0;
  }
  if (type != 2) return -1;
  if (kind == 1) {
    FXPLUG_RemoteString(out, "B " + std::to_string(s.band_count), 0.0);
    return 0;
  }
  if (kind == 2) {
    static const char* const kModes[3] = {"none", "ABS", "REL"};
    // Needs a link mode of 0 to 2, the range CycleLinkMode keeps by counting modulo 3.
    FXPLUG_RemoteString(out, kModes[s.link_mode], 0.0);
    return 0;
  }
  const int row = RowOf(2, kind);
  for (int k = 0; k < 6 && row >= 8; ++k) {
    const int b = row - kSwitchRow[k];
    if (b < 0 || b > 3) continue;
    FXPLUG_RemoteSwitch(out, s.band[b].flags & kSwitchFlag[k]);
    return 0;
  }
  return -1;
}

void LoadBitmaps() {
  for (int n : {498, 499, 500, 501}) FXPLUG_Bitmap(n);
  // Each entry starts a run of ten numbers. The runs from 550, 555 and 560 overlap, so some
  // numbers are asked for twice.
  for (int first : {510, 530, 550, 555, 560, 570, 580})
    for (int n = first; n <= first + 9; ++n) FXPLUG_Bitmap(n);
}

void Views(FxPlugDefinition& x) {
  // Both hooks must name the same type, the one State() casts the plug-in's state to.
  x.hooks.created = fxplug::CreateState<ViewState>;
  x.hooks.destroyed = fxplug::DestroyState<ViewState>;
  x.hooks.load_bitmaps = LoadBitmaps;
  x.hooks.create_main_controls = CreateMainControls;
  x.hooks.push_context_to_main = PushContextToMainView;
  x.hooks.main_closing = ForgetMainControls;
  x.hooks.rt_values = TakeRealTimeValues;
  x.hooks.control_a = ControlA;
  x.hooks.control_b = ControlB;
  x.hooks.mini_bypass_synced = FXPLUG_InvalidateMiniMeter;
  x.hooks.remote_send = RemoteSend;
  x.hooks.remote_get = RemoteGet;
  // Only the output gain is stored here; index 0, the bypass, leaves the context untouched.
  x.hooks.auto_set = [](FxObject& o, int index, float value) {
    if (index == 1) fxplug::SetF32(o, ctx::kOutputGain, value);
  };
  x.hooks.auto_get = [](const FxObject& o, int) { return Copy(o).output_gain; };
  x.auto_rows = kAutoRows;
  x.auto_count = static_cast<int>(std::size(kAutoRows));
  x.remote_rows = RemoteRows().data();
  x.remote_count = kRemoteCount;
  // Bits 4 to 7 mark the words that TakeRealTimeValues unpacks as bytes, so the two must change
  // together.
  x.rt_byte_words = 0xF0;  // words 4 to 7: the band-meter bytes
  x.logo = plat::gfx::Rect{kLogoLeft, kLogoTop, kLogoRight, kLogoBottom};
  x.mini_bypass = {kMiniBypassX, kMiniBypassY};
  x.mini_lamp = {kMiniLampX, kMiniLampY};
  x.bypass_bitmaps = {bmp::kMiniBypassOff, bmp::kMiniBypassOn};
  x.mini_display = plat::gfx::Rect{kMiniAreaX, kMiniAreaY, kMiniAreaX + kMiniAreaW, kMiniAreaY + kMiniAreaH};
  x.mini_bypass_callback = FXPLUG_MiniBypassCallback;
  x.takes_return_factor = true;
  x.about.credits = {"Four bands of compressor and limiter", "for the effects boards"};
  x.about.credit_y = {62, 74};
  x.about.version_y = 88;
}

}  // namespace

}  // namespace tetrion

// Ties the effect's types and functions to the hooks set in Views. The reset in ControlA and the
// double click on a value field read the default context from this definition.
const FxPlugDefinition& FXPLUG_Definition() {
  using namespace tetrion;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock, ValidateContext>(kInfo, Views);
}
