/*
 * Turns a page's levels, mutes, routes, VCA strips and cue settings into linear gains, then into
 * one-byte DSP codes sent in blocks. GainsOf is the common base: it joins a bus or mix with its
 * owner strip and VCAs, and the senders add pan, send level, cue, mono and talkback terms for each
 * destination. A block is a command byte, an address and a fixed run of codes, so the order and
 * number of Send calls are the protocol. What outlasts a call is the source last given to each
 * monitor mix, which decides when a source change needs a silent pause first.
 */
#include "deskora/model/gain_senders.h"

#include <chrono>
#include <optional>

#include "deskora/model/console_state.h"
#include "deskora/model/fader_law.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "platform/sys/clock.h"

using dk::InRange;

namespace {

constexpr int kStrips = 84;
constexpr int kMixes = 50;
constexpr int kBusRows = 105;
constexpr int kNone = 255;
constexpr int kTalkbackRow = 104;
constexpr uint8_t kRowCommand = 0xF8;
constexpr uint8_t kMixRowCommand = 0xF9;
constexpr uint8_t kSourceCommand = 0xFB;
// -3 dB, the mono and centre attenuation.
const double kMinus3Db = Gain_DbToLinear(-3.0);

// Indexed by mix number, not by DSP column. Gain_SendBusBlock writes entries only for mixes 48 and
// 49.
std::array<uint16_t, kMixes> g_monitor_source{};

int Kind(int page, int strip) { return PageObj_Get(page, objgroup::kStrips, strip, objfield::kStripKind); }
int ClassOf(int page, int strip) { return Topology_Query(page, strip, stripq::kClass); }

int Level(int page, PageSection s, int i) { return Page_Get(page, s, i, PageField::Level); }
double LinearLevel(int page, PageSection s, int i) { return Gain_TenthDbToLinear(Level(page, s, i)); }
bool Muted(int page, PageSection s, int i) { return Page_Get(page, s, i, PageField::Mute) != 0; }
int Owner(int page, PageSection s, int i) { return Page_Get(page, s, i, PageField::Owner); }
int SideStrip(int page, PageSection s, int i) { return Page_Get(page, s, i, PageField::SubIndex); }
bool Routed(int page, PageSection s, int i, int strip) {
  return Page_Get(page, s, i, PageField::Route, strip, route::kOn) == 1;
}
int SendStep(int page, PageSection s, int i, int strip) {
  return Page_Get(page, s, i, PageField::Route, strip, route::kSend);
}

// The side code of an object's side strip; 255 without one.
int SideOf(int page, PageSection s, int i) {
  const int p = SideStrip(page, s, i);
  return p == kNone ? kNone : PageObj_Get(page, objgroup::kStrips, p, objfield::kStereoMember);
}

bool Key(StateKey key, int value) { return State_Get(key) == value; }
// The class says what the index counts: 0 for owner strips, 1 for buses, 2 for mixes. SoloFlag
// uses 0 and 1 in the same way.
bool CueFlag(int cls, int index) { return State_GetAt(StateKey::CueFlags, 0, cls, index) == 1; }
bool SoloFlag(int cls, int index) { return State_GetAt(StateKey::SoloInPlace, 0, cls, index) == 1; }
bool TalksBack(int strip) { return State_GetAt(StateKey::TalkbackFlags, 0, 0, strip) == 1; }

// The gains of a bus or mix O with owner S and side strip P.
struct ObjectGains {
  int owner = kNone;
  int side = kNone;
  double not_muted = 0.0;
  double on = 0.0;
  double post = 0.0;    // post-fader gain
  double output = 0.0;  // output gain
};

// Both VCA factors of an object with its owner strip (Gain_VcaFactor's two modes).
VcaFactor VcaOf(int page, int index, PageSection s, int owner, const VcaStrips& vcas) {
  double product = 1.0;
  double maximum = 0.0;
  int all_on = 1;
  int any_on = 0;
  bool found = false;
  for (int k = 0; k < vcas.count; ++k) {
    const int v = vcas.strips[static_cast<std::size_t>(k)];
    // A VCA strip counts only when both the object and its owner strip are routed to it; one route
    // alone leaves the gain untouched.
    if (!Routed(page, s, index, v) || !Routed(page, PageSection::Strips, owner, v)) continue;
    found = true;
    const bool muted = Muted(page, PageSection::Strips, v);
    const double g = muted ? 0.0 : LinearLevel(page, PageSection::Strips, v);
    product *= g;
    if (g > maximum) maximum = g;
    if (muted) all_on = 0;
    else any_on = 1;
  }
  // Without a controlling VCA the defaults of 1.0 and 1.0 are returned. Falling through with
  // maximum and any_on still at 0 would silence the object.
  if (!found) return {};
  // With one VCA at 0.5 and a second one muted, the product mode gives gain 0 and on 0, while the
  // maximum mode gives gain 0.5 and on 1.
  if (Key(StateKey::VcaCombination, 0)) return {product, static_cast<double>(all_on)};
  return {maximum, static_cast<double>(any_on)};
}

// The VCA factors of a bus or mix with owner S, from the page's table when one is given.
VcaFactor VcaOfObject(int page, PageSection section, int object, int owner, bool paired, VcaFactors* vcas) {
  // A table for another page is ignored and the factor is worked out afresh. An object without a
  // side strip is treated as its owner strip, so only the strip's VCA routes matter and its result
  // can be shared by other objects of that owner.
  if (vcas != nullptr && vcas->page() == page)
    return paired ? vcas->OfObject(static_cast<int>(section), object, owner) : vcas->OfStrip(owner);
  return paired ? VcaOf(page, object, section, owner, Gain_VcaStrips(page))
                : VcaOf(page, owner, PageSection::Strips, owner, Gain_VcaStrips(page));
}

// Does not check the owner: a caller that may hold an object without one must test it first, as
// Gain_MixSendGain does.
ObjectGains GainsOf(int page, PageSection section, int object, VcaFactors* vcas) {
  ObjectGains g;
  g.owner = Owner(page, section, object);
  g.side = SideStrip(page, section, object);
  const bool paired = g.side != kNone;
  // The conditional applies to the whole condition. The object's own mute is looked at only when
  // it has a side strip; otherwise the owner's mute alone decides.
  g.not_muted = !Muted(page, PageSection::Strips, g.owner) && (!paired || !Muted(page, section, object)) ? 1.0 : 0.0;
  const VcaFactor vca = VcaOfObject(page, section, object, g.owner, paired, vcas);
  const double vca_gain = vca.gain;
  // Both factors are 0.0 or 1.0, so the cast loses nothing and on stays a plain 0 or 1.
  g.on = static_cast<int>(vca.on * g.not_muted);
  const double own = paired ? LinearLevel(page, section, object) : 1.0;
  const double owner_level = LinearLevel(page, PageSection::Strips, g.owner);
  g.post = owner_level * g.on * own * vca_gain;
  // The VCA on flag is not needed here: whenever it is 0, the muted VCAs have already brought
  // vca_gain to 0.
  g.output = owner_level * own * g.not_muted * vca_gain;
  return g;
}

// A monitor fed from object X (side sx) on side s0: mono attenuates everything; otherwise
// left and right sources reach only their own side and centre or mono sources come in at
// -3 dB.
double SideRule(double g, int sx, int s0) {
  if (!Key(StateKey::MonoMonitoring, 0)) return g * kMinus3Db;
  if (sx == 0 && s0 != 0) return 0.0;
  if (sx == 1 && s0 != 1) return 0.0;
  if (sx == 2 || sx == 3) return g * kMinus3Db;
  return g;
}

void Send(int byte) { Hardware_Port().send_dsp(byte & 0xFF); }
void SendCode(double gain) { Send(Gain_LinearToDspCode(gain)); }
// The source number is split into its low seven bits and three more, so 0..1023 can be carried.
// Source 300 goes out as 44 and 2, since 2 * 128 + 44 = 300.
void SendSource(int column, int source, int code) {
  Send(kSourceCommand);
  Send(column);
  Send(source & 0x7F);
  Send((source >> 7) & 7);
  Send(code);
}

// The last two mixes of the configured count: with a count of 50, mixes 48 and 49.
bool IsMonitorColumn(int mix) { return mix >= SysCfg_Get(17) - 2; }

// The monitor-cue part of a bus's gain into a monitor column (bus rows and monitor
// columns share it); the pan law is applied by the callers.
double BusCue(int bus, const ObjectGains& b, int mix) {
  // The owner's cue flag and the global input-cue state must both be set, or every later factor
  // multiplies zero.
  double g = CueFlag(0, b.owner) && Key(StateKey::InputCued, 1) ? 1.0 : 0.0;
  if (IsMonitorColumn(mix)) g *= Gain_StepToLinear(State_Get(StateKey::CueLevelByState));
  // A bus with a side strip needs its own cue flag as well as the owner's, so one side can be cued
  // without the other.
  if (b.side != kNone) g *= CueFlag(1, bus) ? 1.0 : 0.0;
  // Only setting 1 brings in the fader, mutes and VCAs through post; otherwise the cue is heard
  // whatever the fader does.
  if (Key(StateKey::PflAfl, 1)) g *= b.post;
  return g;
}

}  // namespace

VcaStrips Gain_VcaStrips(int page) {
  VcaStrips vcas;
  for (int v = 0; v < kStrips; ++v)
    if (Kind(page, v) == stripkind::kVca) vcas.strips[static_cast<std::size_t>(vcas.count++)] = static_cast<uint8_t>(v);
  return vcas;
}

// Scans the kinds of all 84 strips on each call; use the overload below when asking for many
// factors.
double Gain_VcaFactor(int page, int index, int section, int owner, int mode) {
  return Gain_VcaFactor(page, index, section, owner, mode, Gain_VcaStrips(page));
}

double Gain_VcaFactor(int page, int index, int section, int owner, int mode, const VcaStrips& vcas) {
  const VcaFactor f = VcaOf(page, index, static_cast<PageSection>(section), owner, vcas);
  return mode == 0 ? f.gain : f.on;
}

// The scan is put off until a factor is first worked out, so a table that is never asked costs
// nothing. Strip kinds changed afterwards are not noticed.
const VcaStrips& VcaFactors::Strips() {
  if (!strips_known_) strips_ = Gain_VcaStrips(page_);
  strips_known_ = true;
  return strips_;
}

// The owner is part of what makes a kept factor valid: asking for the same object with another
// owner works it out again and replaces the old one.
VcaFactor VcaFactors::Keep(Kept& kept, int index, int section, int owner) {
  if (!kept.known || kept.owner != owner) {
    kept.factor = VcaOf(page_, index, static_cast<PageSection>(section), owner, Strips());
    kept.owner = owner;
    kept.known = true;
  }
  return kept.factor;
}

// The slots run 0..83 for strips, 84 for no strip, 85..189 for buses and 190..239 for mixes.
// Number 255 lies past the array, so it must be mapped to slot 84. Other numbers are worked out
// without being kept.
VcaFactor VcaFactors::OfStrip(int strip) {
  if (InRange(strip, kStrips)) return Keep(kept_[static_cast<std::size_t>(strip)], strip, 0, strip);
  if (strip == kNone) return Keep(kept_[kStrips], strip, 0, strip);
  return VcaOf(page_, strip, PageSection::Strips, strip, Strips());
}

VcaFactor VcaFactors::OfObject(int section, int index, int owner) {
  if (section == 1 && InRange(index, kBusRows))
    return Keep(kept_[static_cast<std::size_t>(kStrips + 1 + index)], index, section, owner);
  // Mix 0 lands in slot 84 + 1 + 105 = 190 and mix 49 in 239, the last one. A change to one of
  // these counts must be matched in the size of kept_.
  if (section == 2 && InRange(index, kMixes))
    return Keep(kept_[static_cast<std::size_t>(kStrips + 1 + kBusRows + index)], index, section, owner);
  return VcaOf(page_, index, static_cast<PageSection>(section), owner, Strips());
}

double Gain_MixSendGain(int page, int mix, VcaFactors* vcas) {
  const int owner = Owner(page, PageSection::Mixes, mix);
  // Returns before any level or mute is read with an owner number that is no strip.
  if (!InRange(owner, kStrips)) return 0.0;
  double g = GainsOf(page, PageSection::Mixes, mix, vcas).output;
  if (TalksBack(owner)) g *= Gain_StepToLinear(State_Get(StateKey::TalkbackDim));
  return g;
}

// Talkback reaches just those mixes whose owner strip has its talkback flag set. The two pre
// settings decide separately whether the faders and the mutes act on it; VCAs are not considered.
void Gain_SendMixBlock(const MixColumnOrder& order) {
  const int page = Sel_GetPage();
  Send(kRowCommand);
  Send(kTalkbackRow);
  for (int i = 0; i < kMixes; ++i) {
    const int m = order[i];
    double g = 0.0;
    // An order entry that names no mix still gets a code, for silence. Skipping it would shift
    // each following code into the wrong column.
    if (InRange(m, kMixes)) {
      const int ms = Owner(page, PageSection::Mixes, m);
      const bool paired = SideStrip(page, PageSection::Mixes, m) != kNone;
      if (TalksBack(ms)) {
        g = Gain_StepToLinear(State_Get(StateKey::TalkbackLevel));
        // Setting 0 puts talkback behind the faders: the owner's level is applied, and also the
        // mix's own when it has a side strip.
        if (Key(StateKey::TalkbackPreFader, 0)) {
          g *= LinearLevel(page, PageSection::Strips, ms);
          if (paired) g *= LinearLevel(page, PageSection::Mixes, m);
        }
        if (Key(StateKey::TalkbackPreMute, 0)) {
          if (Muted(page, PageSection::Strips, ms)) g = 0.0;
          if (paired && Muted(page, PageSection::Mixes, m)) g = 0.0;
        }
      }
    }
    SendCode(g);
  }
}

void Gain_SendChannelBlock(int bus, const MixColumnOrder& order, VcaFactors* vcas) {
  const int page = Sel_GetPage();
  const ObjectGains b = GainsOf(page, PageSection::Buses, bus, vcas);
  double on = b.on;
  double post = b.post;
  // In solo in place, a bus that is neither cued nor soloed is cut from the mixes. With a side
  // strip, both the owner's and the bus's cue flags must be set to keep it open, or else the bus's
  // solo flag.
  if (Monitor_IsSoloInPlace() && !Key(StateKey::InputCued, 0)) {
    const bool silenced = b.side == kNone
                              ? !CueFlag(0, b.owner) && !SoloFlag(0, b.owner)
                              : (!CueFlag(1, bus) || !CueFlag(0, b.owner)) && !SoloFlag(1, bus);
    // Both gains are cleared because a pre-fader send uses on and would otherwise stay audible.
    if (silenced) on = post = 0.0;
  }
  // The cue gets the silenced post gain too, which matters only when BusCue multiplies by it.
  ObjectGains cue = b;
  cue.post = post;

  Send(kRowCommand);
  Send(bus);
  for (int i = 0; i < kMixes; ++i) {
    const int m = order[i];
    double g = 0.0;
    if (InRange(m, kMixes)) {
      const int ms = Owner(page, PageSection::Mixes, m);
      const int kind = Kind(page, ms);
      const int side_m = SideOf(page, PageSection::Mixes, m);
      if (kind == stripkind::kMonitor) {
        g = BusCue(bus, cue, m);
        // Mono replaces the pan law with a fixed -3 dB, so both monitor sides receive the same
        // signal.
        if (!Key(StateKey::MonoMonitoring, 0)) g *= kMinus3Db;
        else if (!Key(StateKey::PflAfl, 0))
          g *= Pan_LawGain(Pan_GetPosition(page, 1, bus, Pan_GetDestination()), side_m);
      } else {
        // Post-fader is the default. An aux send marked pre-fader takes the on gain, which keeps
        // mutes but drops the fader; for matrix mixes a system setting makes that choice for all
        // buses at once.
        double base = post;
        if (kind == stripkind::kAux && Page_Get(page, PageSection::Buses, bus, PageField::Route, ms, route::kPreFader) != 0)
          base = on;
        if (kind == stripkind::kMatrix) base = SysCfg_Get(27) != 0 ? post : on;
        const bool sends = kind == stripkind::kAux || kind == stripkind::kMatrix;
        const double level = sends ? Gain_StepToLinear(SendStep(page, PageSection::Strips, b.owner, ms)) : 1.0;
        // The owner strip's route opens the send, and a bus with a side strip needs its own route
        // too, the send levels multiplying. With owner send 0.5, bus send 0.5, pan gain 1.0 and
        // base 0.8, the result is 0.2.
        g = (Routed(page, PageSection::Strips, b.owner, ms) ? 1.0 : 0.0) * level *
            Pan_LawGain(Pan_GetPosition(page, 1, bus, ms), side_m) * base;
        if (b.side != kNone) {
          g *= Routed(page, PageSection::Buses, bus, ms) ? 1.0 : 0.0;
          if (sends) g *= Gain_StepToLinear(SendStep(page, PageSection::Buses, bus, ms));
        }
      }
    }
    SendCode(g);
  }
}

// Works out the codes without sending, so a caller can compare or keep them. A mix number out of
// range gives all zeros.
BusBlockCodes Gain_BusBlockCodes(int m, const MixColumnOrder& order, VcaFactors* vcas) {
  BusBlockCodes codes{};
  if (!InRange(m, kMixes)) return codes;
  const int page = Sel_GetPage();
  const int s0 = SideOf(page, PageSection::Mixes, m);
  const bool monitor_column = m > 47;

  // The pan destination is the same for every bus, and costly to resolve: once, for the first
  // bus that takes it.
  std::optional<int> destination;
  const auto pan_destination = [&] {
    if (!destination) {
      const int d = Pan_GetDestination();
      // Without a destination, the pan position is taken for strip 83, the last one.
      destination = d == kNone ? 83 : d;
    }
    return *destination;
  };
  // A row that no cue lamp opens is silent whatever its gains: they are worked out only for
  // the others.
  const auto silent = static_cast<uint8_t>(Gain_LinearToDspCode(0.0));
  for (int bus = 0; bus < kBusRows; ++bus) {
    // These are the first two conditions of BusCue, tested early to spare the gain work; the flag
    // of a bus with a side strip is still left to BusCue.
    if (!CueFlag(0, Owner(page, PageSection::Buses, bus)) || !Key(StateKey::InputCued, 1)) {
      codes[static_cast<std::size_t>(bus)] = silent;
      continue;
    }
    const ObjectGains b = GainsOf(page, PageSection::Buses, bus, vcas);
    double g = BusCue(bus, b, m);
    if (!Key(StateKey::MonoMonitoring, 0)) {
      g *= kMinus3Db;
    } else if (Key(StateKey::PflAfl, 1)) {
      g *= Pan_LawGain(Pan_GetPosition(page, 1, bus, pan_destination()), s0);
    }
    codes[static_cast<std::size_t>(bus)] = static_cast<uint8_t>(Gain_LinearToDspCode(g));
  }

  // Only mixes of a strictly lower class may feed this one, which also keeps a mix from feeding
  // itself.
  const int own_class = ClassOf(page, Owner(page, PageSection::Mixes, m));
  for (int i = 0; i < kMixes; ++i) {
    const int mm = order[i];
    double g = 0.0;
    if (InRange(mm, kMixes)) {
      const int ms = Owner(page, PageSection::Mixes, mm);
      // Monitor mode 2 brings in no mixes here; Gain_SendBusBlock then switches the monitor's
      // source instead.
      if (CueFlag(0, ms) && Key(StateKey::MixCued, 1) && !Key(StateKey::MonitorMode, 2) &&
          ClassOf(page, ms) < own_class) {
        g = 1.0;
        if (monitor_column) g *= Gain_StepToLinear(State_Get(StateKey::CueLevelByMode));
        if (SideStrip(page, PageSection::Mixes, mm) != kNone) {
          g *= CueFlag(2, mm) ? 1.0 : 0.0;
          // The side rule, including its mono attenuation, applies only to mixes with a side
          // strip. Others reach both monitor sides at the same gain.
          g = SideRule(g, SideOf(page, PageSection::Mixes, mm), s0);
        }
        if (Key(StateKey::MonitorMode, 1)) g *= GainsOf(page, PageSection::Mixes, mm, vcas).output;
      }
    }
    // The position follows the column order, not the mix number: the code for column 0 is at 105
    // and that for column 49 at 154.
    codes[static_cast<std::size_t>(kBusRows + i)] = static_cast<uint8_t>(Gain_LinearToDspCode(g));
  }
  return codes;
}

BusBlockCodes Gain_SendBusBlock(int m, const MixColumns& column, const MixColumnOrder& order, int source,
                                int apl_source, VcaFactors* vcas) {
  if (!InRange(m, kMixes)) return {};
  const int c = column[m];
  if (c == kNone) return {};
  const bool monitor_column = m > 47;

  int src = source;
  double level = 1.0;
  // While a mix is cued in mode 2, the monitor listens to apl_source directly, at the cue level.
  // An apl_source of 0 means there is nothing to hear and gives level 0.
  if (Key(StateKey::MonitorMode, 2) && !Key(StateKey::MixCued, 0)) {
    src = apl_source;
    level = apl_source != 0 ? Gain_StepToLinear(State_Get(StateKey::CueLevelByMode)) : 0.0;
  }
  // The stored source has 16 bits, so the new one is masked before comparing; otherwise a larger
  // number would look changed on each call and cause the pause every time.
  if (monitor_column && g_monitor_source[m] != (src & 0xFFFF)) {
    // Silence the old source and let the DSP settle before the new one comes in.
    SendSource(c, g_monitor_source[m], 0);
    plat::sys::Sleep(std::chrono::milliseconds(100));
    g_monitor_source[m] = static_cast<uint16_t>(src);
  }
  // Sent on every call, changed or not. Mixes below 48 get the fixed 0 dB code, whatever the cue
  // level is.
  SendSource(c, src, monitor_column ? Gain_LinearToDspCode(level) : kGainCodeZeroDb);

  const BusBlockCodes codes = Gain_BusBlockCodes(m, order, vcas);
  Send(kRowCommand);
  // Column addresses carry an offset of 128, which sets them apart from the bus rows 0..104 under
  // the same command: column 3 is addressed as 131.
  Send(c + 128);
  for (int bus = 0; bus < kBusRows; ++bus) Send(codes[static_cast<std::size_t>(bus)]);
  Send(kMixRowCommand);
  Send(c + 128);
  for (int i = 0; i < kMixes; ++i) Send(codes[static_cast<std::size_t>(kBusRows + i)]);
  return codes;
}

void Gain_SendMatrixBlock(int m, const MixColumns& column, const MixColumnOrder& order, int source,
                          VcaFactors* vcas) {
  if (!InRange(m, kMixes)) return;
  const int c = column[m];
  if (c == kNone) return;
  const int page = Sel_GetPage();
  const double h = Gain_MixSendGain(page, m, vcas);
  // The mix's own output gain goes with its source; the row that follows describes what it feeds
  // into other mixes.
  SendSource(c, source, Gain_LinearToDspCode(h));

  const int s = Owner(page, PageSection::Mixes, m);
  const int own_class = ClassOf(page, s);
  const bool paired = SideStrip(page, PageSection::Mixes, m) != kNone;
  Send(kMixRowCommand);
  Send(c);
  for (int i = 0; i < kMixes; ++i) {
    const int mm = order[i];
    double g = 0.0;
    if (InRange(mm, kMixes)) {
      const int ms = Owner(page, PageSection::Mixes, mm);
      // The mirror of the class rule in Gain_BusBlockCodes: a mix feeds only strictly higher
      // classes, so no loop can arise between mixes. Columns refused here stay at zero.
      if (ClassOf(page, ms) > own_class) {
        const double routed = Routed(page, PageSection::Strips, s, ms) ? 1.0 : 0.0;
        switch (Kind(page, ms)) {
          case stripkind::kMaster:
            g = routed * Pan_LawGain(Pan_GetPosition(page, 2, m, ms), SideOf(page, PageSection::Mixes, mm)) * h;
            break;
          case stripkind::kMatrix:
            g = routed * Gain_StepToLinear(SendStep(page, PageSection::Strips, s, ms)) * h;
            if (paired)
              g *= (Routed(page, PageSection::Mixes, m, ms) ? 1.0 : 0.0) *
                   Gain_StepToLinear(SendStep(page, PageSection::Mixes, m, ms));
            break;
          case stripkind::kMonitor:
            g = CueFlag(0, s) && Key(StateKey::MixCued, 1) ? 1.0 : 0.0;
            if (mm >= 48) g *= Gain_StepToLinear(State_Get(StateKey::CueLevelByMode));
            if (paired) {
              g *= CueFlag(2, m) ? 1.0 : 0.0;
              // Here this mix is the source and the column's mix is the listener, hence the order
              // of the two sides.
              g = SideRule(g, SideOf(page, PageSection::Mixes, m), SideOf(page, PageSection::Mixes, mm));
            }
            if (Key(StateKey::MonitorMode, 1)) g *= h;
            // In mode 2 the monitor takes the mix as its source, so its share through the matrix
            // is shut off.
            if (Key(StateKey::MonitorMode, 2)) g = 0.0;
            break;
          default: break;
        }
      }
    }
    SendCode(g);
  }
}

int Gain_MonitorSource(int mix) { return InRange(mix, kMixes) ? g_monitor_source[mix] : 0; }

// After this, the next non-zero source for mix 48 or 49 counts as a change and goes through the
// silent pause again.
void Gain_ResetMonitorSources() { g_monitor_source.fill(0); }
