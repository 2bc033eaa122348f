// Each effect's library opened by its system name from the run tree, as kavi binds it:
// descriptor, default context, real-time count, whole blocks and delta records, checked
// word for word against the effect's pure computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <ostream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sys/dynlib.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "plugins/bastion/bastion_dsp.h"
#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/clampor/clampor_dsp.h"
#include "plugins/framework/fxgui_api.h"
#include "plugins/framework/fxplug.h"
#include "plugins/lattice/lattice_dsp.h"
#include "plugins/meridel/meridel_dsp.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/shimora/shimora_dsp.h"
#include "plugins/sibilon/sibilon_dsp.h"
#include "plugins/spectrel/spectrel_dsp.h"
#include "plugins/stereon/stereon_dsp.h"
#include "plugins/tetrion/tetrion_dsp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A setting with a documented range, and where a value from outside ends up.
struct Bound {
  // How the word's bits are read: as a float, as a signed 32-bit integer, or as a count held in
  // the low byte alone.
  enum Kind { kReal, kInt, kBandCount } kind;
  // Byte offset of the word in the context, not in the computed block.
  std::size_t offset;
  float lo, hi, def;
  bool to_default;  // an outside value takes the default, not the nearer end of the range
  bool stored;      // the effect's check hook rewrites it in the stored context (NaN stays)
};

// The computation clamps the value, but the context reads back exactly as it was set.
Bound Real(std::size_t off, float lo, float hi, float def) { return {Bound::kReal, off, lo, hi, def, false, false}; }
Bound Int(std::size_t off, int lo, int hi, int def, bool to_default) {
  return {Bound::kInt, off, float(lo), float(hi), float(def), to_default, false};
}
// Fields the check hook rewrites: clamped to the range, or outside it set to the default.
Bound Clamped(std::size_t off, float lo, float hi, float def) { return {Bound::kReal, off, lo, hi, def, false, true}; }
// With Reset(44, 20, 20000, 20) a value of 30000 becomes 20, not 20000, and the 20 is also what
// the context reads back.
Bound Reset(std::size_t off, float lo, float hi, float def) { return {Bound::kReal, off, lo, hi, def, true, true}; }

// What the test needs of an effect's pure part, on plain byte images, and the effect's
// documented settings.
struct Effect {
  // Used for the file to open, the name of the settings folder and the test name suffix, so it
  // must be unique and hold only letters, digits or underscores.
  const char* library;
  // Make stores the address of its argument, so the info must outlive the Effect.
  const fx::PlugInInfo* info;
  std::function<Bytes()> defaults;
  // The check hook of a context set whole (identity where the effect has none).
  std::function<Bytes(const Bytes&)> validate;
  // The block from a context and a rate, computed over the previous block.
  std::function<Bytes(const Bytes&, int, const Bytes&)> compute;
  // The settings key of the control library's options.
  std::string settings_key;
  // One entry per offset: both expected images are filled from the same incoming word, so a second
  // entry for an offset would overwrite the first one's result.
  std::vector<Bound> bounds;
  // Byte offsets of the block's integer words; every other word is a float.
  std::set<std::size_t> int_words;
  bool takes_host_tempo = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the library name in failures;
// without it the parameter would appear as raw bytes.
void PrintTo(const Effect& e, std::ostream* os) { *os << e.library; }

// Copies C::kSize bytes without looking at the length of b, so the caller must pass at least a
// whole context.
template <class C>
C ToContext(const Bytes& b) {
  C c;
  std::memcpy(c.data(), b.data(), C::kSize);
  return c;
}
template <class B>
Bytes ToBytes(const B& b) {
  return Bytes(b.data(), b.data() + B::kSize);
}

// C, B and R are deduced from the function pointers. R lets compute functions with different
// return types share this template; the returned value is dropped.
template <class C, class B, class R>
Effect Make(const char* library, const fx::PlugInInfo& info, C (*defaults)(), R (*compute)(const C&, int, B&),
            void (*validate)(C&) = nullptr) {
  // The initialisers go by position, so a new member in Effect must be matched here; the empty
  // ones are filled below or by the effect's own function.
  Effect e{library, &info, {}, {}, {}, {}, {}, {}, false};
  // The lambdas capture by value, since they run long after Make's parameters are gone.
  e.defaults = [=] { return ToBytes(defaults()); };
  e.validate = [=](const Bytes& b) {
    C c = ToContext<C>(b);
    if (validate) validate(c);
    return ToBytes(c);
  };
  e.compute = [=](const Bytes& ctx, int rate, const Bytes& previous) {
    B out{};
    // Seeds the output with the previous block, so the computation starts from what the last one
    // left. A previous block of another size is ignored and the output stays value-initialised.
    if (previous.size() == B::kSize) std::memcpy(out.data(), previous.data(), B::kSize);
    compute(ToContext<C>(ctx), rate, out);
    return ToBytes(out);
  };
  return e;
}

// The two roots under which the effects keep their options; an effect's key is one of them with
// its own name appended.
const std::string kHalvicor = "Halvicor\\ZR2CTL\\CALVORINE-";
const std::string kQandor = "Qandor_Audio\\ZR2CTL\\CALVORINE-";
// Linear amplitudes, 10^(dB/20): +6 dB is 10^0.3 = 1.995 and -512 dB is 10^-25.6, tiny but still
// above zero.
constexpr float kGainMin = 2.5118864e-26f, kGainMax = 1.9952623f;  // -512 dB, +6 dB
constexpr float kInf = std::numeric_limits<float>::infinity();

// Integer pairs at each of the offsets given.
std::set<std::size_t> Pairs(std::initializer_list<std::size_t> offsets) {
  std::set<std::size_t> words;
  // Pairs({0, 8}) gives 0, 4, 8 and 12.
  for (std::size_t off : offsets) words.insert({off, off + 4});
  return words;
}

Effect Bastion() {
  Effect e = Make("bastion", bastion::kInfo, bastion::DefaultContext, bastion::ComputeBlock, bastion::ValidateContext);
  e.settings_key = kHalvicor + "Compressor";
  e.bounds = {Real(8, -24, 24, 0),         Real(12, 0, 0.1f, 0.01f),    Real(16, 0, 0.5f, 0.06f),
              Real(20, 0, 100, 50),        Real(24, 1, 8, 1),           Real(28, -30, -3, -6),
              Real(40, -24, 24, 0),        Reset(44, 20, 20000, 20),    Reset(48, 20, 20000, 20000),
              Clamped(52, -24, 24, 0)};
  // Offsets in the block, unlike those in the bounds, which are offsets in the context. The same
  // number in both lists means two unrelated words.
  e.int_words = {8, 12, 104, 124, 128};
  return e;
}

Effect Sibilon() {
  Effect e = Make("sibilon", sibilon::kInfo, sibilon::DefaultContext, sibilon::ComputeBlock, sibilon::ValidateContext);
  e.settings_key = kQandor + "Sibilon";
  e.bounds = {Real(8, 200, 18000, 8000), Real(16, 1, 8, 2),     Real(20, -30, -3, -12),
              Int(24, 0, 3, 0, true),    Real(28, -24, 24, 0), Clamped(32, 0, 24, 15)};
  e.int_words = {8, 56, 76, 80};
  return e;
}

Effect Clampor() {
  Effect e = Make("clampor", clampor::kInfo, clampor::DefaultContext, clampor::ComputeBlock);
  e.settings_key = kQandor + "Clampor";
  e.bounds = {Real(8, -24, 24, 0), Real(12, 1, 100, 5), Real(16, 0.25f, 1, 1)};
  e.int_words = {0, 4};
  return e;
}

Effect Tetrion() {
  Effect e = Make("tetrion", tetrion::kInfo, tetrion::DefaultContext, tetrion::ComputeBlock, tetrion::ValidateContext);
  e.settings_key = kHalvicor + "Tetrion";
  // The band count needs its own kind because only the low byte of word 4 is judged: 2 to 4 stand,
  // and other counts become 4.
  e.bounds = {{Bound::kBandCount, 4, 2, 4, 4, true, true}, Real(8, -24, 24, 0), Real(12, 2, 1024, 256),
              Real(16, 2, 1024, 64), Real(20, 2, 1024, 16)};
  for (int b = 0; b < 4; ++b) {
    // The bands' settings lie 68 bytes apart in the context, at 56, 124, 192 and 260.
    const std::size_t o = 56 + 68 * std::size_t(b);
    for (const Bound& f : {Real(o + 4, -24, 24, 0), Real(o + 8, 0, 100, 10), Real(o + 12, 0, 500, 60),
                           Real(o + 16, 0, 100, 50), Real(o + 20, 1, 8, b == 3 ? 1.6f : 1.5f),
                           Real(o + 24, -30, -3, -6), Real(o + 28, -12, 0, 0), Real(o + 32, 0.1f, 100, 5)})
      e.bounds.push_back(f);
  }
  e.int_words = Pairs({0, 8, 104, 200, 296});
  // In the block the bands lie 96 bytes apart instead; the last one, at 304, adds the integer
  // words 320, 324 and 348.
  for (std::size_t band : {16, 112, 208, 304}) e.int_words.insert({band + 16, band + 20, band + 44});
  return e;
}

Effect Spectrel() {
  Effect e = Make("spectrel", spectrel::kInfo, spectrel::DefaultContext, spectrel::ComputeBlock);
  e.settings_key = kQandor + "Spectrel";
  const float frequency[8] = {80, 500, 2000, 12000, 80, 500, 2000, 12000};
  // The two channels have the same layout 144 bytes apart, so the level at channel + 128 is word
  // 136 for the first and 280 for the second.
  for (std::size_t channel : {8, 152}) {
    for (std::size_t k = 0; k < 8; ++k) {
      e.bounds.push_back(Real(channel + 32 + 4 * k, 20, 20000, frequency[k]));
      e.bounds.push_back(Real(channel + 64 + 4 * k, 1, 100, 3));
      e.bounds.push_back(Real(channel + 96 + 4 * k, -18, 18, 0));
    }
    e.bounds.push_back(Real(channel + 128, -kInf, 18, 0));  // below -100 dB silences
  }
  return e;
}

Effect Meridel() {
  Effect e = Make("meridel", meridel::kInfo, meridel::DefaultContext, meridel::ComputeBlock);
  e.settings_key = kQandor + "Meridel";
  const float frequency[4] = {50, 200, 800, 3200};
  // Fields are grouped by kind, not by section: four frequencies from 24, then four words from 40
  // and four from 56, so section 1 uses 28, 44 and 60.
  for (std::size_t c = 0; c < 4; ++c) {
    e.bounds.push_back(Real(24 + 4 * c, 20, 5000, frequency[c]));
    e.bounds.push_back(Real(40 + 4 * c, 1, 24, 12));
    e.bounds.push_back(Real(56 + 4 * c, -180, 180, 0));
  }
  e.bounds.push_back(Real(72, -kInf, 18, 0));
  return e;
}

Effect Lattice() {
  Effect e = Make("lattice", lattice::kInfo, lattice::DefaultContext, lattice::ComputeBlock, lattice::ValidateContext);
  e.settings_key = kHalvicor + "Latt-31";
  for (std::size_t channel : {8, 148}) {
    // The 31 gains fill 31 * 4 = 124 bytes, which puts the channel's level right after them, at
    // 132 and 272. The check hook rewrites the gains but not the level.
    for (std::size_t b = 0; b < 31; ++b) e.bounds.push_back(Clamped(channel + 4 * b, -15, 15, 0));
    e.bounds.push_back(Real(channel + 124, -kInf, 18, 0));
  }
  e.int_words = {0, 4};
  return e;
}

Effect Cathedra() {
  Effect e = Make("cathedra", cathedra::kInfo, cathedra::DefaultContext, cathedra::ComputeBlock);
  e.settings_key = kHalvicor + "Cathedra";
  // The integer at 4 goes to the nearer end, not to its default: the bits of 1e30f read as a large
  // positive integer and become 29, those of -1.0f read as negative and become 0.
  e.bounds = {Int(4, 0, 29, 0, false),         Real(8, 0, 1, 0.02f),  Real(12, kGainMin, kGainMax, kGainMin),
              Real(16, kGainMin, kGainMax, 1), Real(20, 0.5f, 2, 1), Real(24, 0, 100, 0)};
  const float frequency[3] = {50, 500, 10000};
  for (std::size_t k = 0; k < 3; ++k) {
    e.bounds.push_back(Real(48 + 4 * k, 30, 18000, frequency[k]));
    e.bounds.push_back(Real(60 + 4 * k, -18, 18, 0));
    e.bounds.push_back(Real(72 + 4 * k, 1, 40, 2));
  }
  // Pre-delay, the ten lines and the four sections begin with a length pair.
  e.int_words = Pairs({16, 24, 56, 88, 128, 160, 192, 224, 256, 288, 320, 360, 392, 424, 456});
  return e;
}

Effect Rivulet() {
  Effect e = Make("rivulet", rivulet::kInfo, rivulet::DefaultContext, rivulet::ComputeBlock);
  e.settings_key = kHalvicor + "Rivulet";
  e.bounds = {Real(8, -100, 100, -100),           Real(12, -100, 100, 100), Real(16, kGainMin, kGainMax, 0.5f),
              Real(20, kGainMin, kGainMax, 0.5f), Real(24, 0, 1, 0),        Real(28, 0.5f, 2, 1),
              Real(196, -100, 100, 0)};
  // Each field is an array of eight floats, hence the 32 bytes between the groups. For the last
  // tap, k = 7, the defaults are 4.0, 65, 45 and 0 at offsets 96, 128, 160 and 192.
  for (std::size_t k = 0; k < 8; ++k) {
    e.bounds.push_back(Real(68 + 4 * k, 0, 8, 0.5f * float(k + 1)));
    e.bounds.push_back(Real(100 + 4 * k, -100, 100, 100 - 5 * float(k)));
    e.bounds.push_back(Real(132 + 4 * k, -100, 100, 10 + 5 * float(k)));
    e.bounds.push_back(Real(164 + 4 * k, -100, 100, 0));
    e.int_words.insert(24 + 24 * k);  // the tap's delay code
  }
  e.int_words.insert(20);
  e.takes_host_tempo = true;
  return e;
}

Effect Shimora() {
  Effect e = Make("shimora", shimora::kInfo, shimora::DefaultContext, shimora::ComputeBlock);
  e.settings_key = kQandor + "Chorus";
  // Among these, only the integer at 44 falls back to its default; a 2 there becomes 0, where
  // clamping would give 1.
  e.bounds = {Real(8, -100, 100, -100),         Real(12, -100, 100, 100),   Real(16, kGainMin, kGainMax, 0.5f),
              Real(20, kGainMin, kGainMax, 0.5f), Real(24, 0, 0.05f, 0.01f), Real(28, -100, 100, 0),
              Real(32, 0, 0.05f, 0.01f),          Real(36, 0.001f, 1000, 0.3f), Real(40, 0, 180, 90),
              Int(44, 0, 1, 0, true),             Real(48, -100, 100, 50)};
  e.int_words = {20, 24, 40};
  return e;
}

Effect Stereon() {
  Effect e = Make("stereon", stereon::kInfo, stereon::DefaultContext, stereon::ComputeBlock);
  e.settings_key = kHalvicor + "Stereon";
  e.bounds = {Real(8, -100, 100, 0)};
  return e;
}

std::vector<Effect> Effects() {
  return {Bastion(), Sibilon(), Clampor(), Tetrion(), Spectrel(), Meridel(),
          Lattice(), Cathedra(), Rivulet(), Shimora(), Stereon()};
}

// Copies the bytes because a Bytes buffer need not be read as an integer in place; off + 4 must
// not pass the end.
std::uint32_t GetWord(const Bytes& b, std::size_t off) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

// The value a setting takes in the computation: within its range, NaN as the default.
std::uint32_t Bounded(const Bound& f, std::uint32_t bits) {
  switch (f.kind) {
    case Bound::kReal: {
      const float v = std::bit_cast<float>(bits);
      float r = v;
      // NaN needs its own branch: it compares false with both ends and would otherwise pass
      // through as if in range. A lower end of minus infinity likewise lets minus infinity itself
      // through.
      if (std::isnan(v)) r = f.def;
      else if (v < f.lo || v > f.hi) r = f.to_default ? f.def : std::clamp(v, f.lo, f.hi);
      return std::bit_cast<std::uint32_t>(r);
    }
    case Bound::kInt: {
      const auto v = static_cast<std::int32_t>(bits);
      const auto lo = static_cast<std::int32_t>(f.lo), hi = static_cast<std::int32_t>(f.hi);
      // The word is compared as signed, so 0xFFFFFFFF counts as -1 and lies below a range that
      // starts at 0.
      if (v >= lo && v <= hi) return bits;
      return static_cast<std::uint32_t>(f.to_default ? static_cast<std::int32_t>(f.def) : std::clamp(v, lo, hi));
    }
    case Bound::kBandCount: {
      // The upper three bytes are carried over untouched: 0x00000105 has the count 5 and becomes
      // 0x00000104.
      const std::uint32_t n = bits & 0xFFu;
      return n >= 2 && n <= 4 ? bits : (bits & ~0xFFu) | 4u;
    }
  }
  return bits;
}

// The value the stored context keeps: as it came, unless the check hook rewrites it.
std::uint32_t Stored(const Bound& f, std::uint32_t bits) {
  // NaN stays in the stored context even in a rewritten field, although Bounded turns it into the
  // default. In Bastion's field 52 a stored 25 reads back as 24, while a stored NaN reads back as
  // NaN.
  if (!f.stored || (f.kind == Bound::kReal && std::isnan(std::bit_cast<float>(bits)))) return bits;
  return Bounded(f, bits);
}

std::string Hex(std::uint32_t w) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", w);
  return text;
}

// Word by word, naming the offsets that differ.
::testing::AssertionResult SameWords(const Bytes& actual, const Bytes& expected) {
  // The words are compared as bits, not as floats, so an identical NaN matches itself and 0.0
  // differs from -0.0. Sizes must be multiples of four, since GetWord reads four bytes at each
  // step.
  if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
  std::string diff;
  for (std::size_t off = 0; off < actual.size(); off += 4)
    if (GetWord(actual, off) != GetWord(expected, off))
      diff += " @" + std::to_string(off) + " " + Hex(GetWord(actual, off)) + " not " + Hex(GetWord(expected, off));
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "words differ:" << diff;
}

// The library's exports, bound by name.
struct Api {
  FXGUI_GetPlugInformation_Fn info;
  FXGUI_Init_Fn init;
  FXGUI_End_Fn end;
  FXGUI_Create_Fn create;
  // These exports share one signature: they take only the object and return an int.
  FXGUI_Handle_Fn destroy, context_size, nb_rt;
  FXGUI_GetContext_Fn get_context;
  FXGUI_SetContext_Fn set_context;
  FXGUI_ResetContext_Fn reset_context;
  FXGUI_ProvideInformations_Fn provide;
  FXGUI_SetSampleRate_Fn set_rate;
  FXGUI_AskForDSPParam_Fn ask_new, ask_all;
};

template <class Fn>
Fn Bind(const plat::sys::Library& lib, const char* name) {
  // A missing export is reported but does not stop the binding, so one run names each absent
  // function. The caller gets null and must check before calling.
  auto fn = lib.FindFunction<Fn>(name);
  EXPECT_NE(fn, nullptr) << name;
  return fn;
}

Api BindAll(const plat::sys::Library& lib) {
  // The order must follow the fields of Api. Fields such as destroy and context_size, or ask_new
  // and ask_all, have the same type, so a swap would compile and call the wrong export.
  return Api{Bind<FXGUI_GetPlugInformation_Fn>(lib, "FXGUI_GetPlugInformation"),
             Bind<FXGUI_Init_Fn>(lib, "FXGUI_Init"),
             Bind<FXGUI_End_Fn>(lib, "FXGUI_End"),
             Bind<FXGUI_Create_Fn>(lib, "FXGUI_Create"),
             Bind<FXGUI_Handle_Fn>(lib, "FXGUI_Destroy"),
             Bind<FXGUI_Handle_Fn>(lib, "FXGUI_GetContextSize"),
             Bind<FXGUI_Handle_Fn>(lib, "FXGUI_GetNbRTData"),
             Bind<FXGUI_GetContext_Fn>(lib, "FXGUI_GetContext"),
             Bind<FXGUI_SetContext_Fn>(lib, "FXGUI_SetContext"),
             Bind<FXGUI_ResetContext_Fn>(lib, "FXGUI_ResetContext"),
             Bind<FXGUI_ProvideInformations_Fn>(lib, "FXGUI_ProvideInformations"),
             Bind<FXGUI_SetSampleRate_Fn>(lib, "FXGUI_Config_SetCurrentSampleRate"),
             Bind<FXGUI_AskForDSPParam_Fn>(lib, "FXGUI_AskForNewDSPParam"),
             Bind<FXGUI_AskForDSPParam_Fn>(lib, "FXGUI_AskForAllDSPParam")};
}

// The message carries only a pointer and a length. Copying the bytes keeps a result comparable
// after later calls into the library.
Bytes Part(const FXGUI_DSPParamMessage& m) {
  const auto* p = static_cast<const std::uint8_t*>(m.a);
  return Bytes(p, p + m.a_length);
}

// Applies a run of delta records to a block as a receiver does: offsets ascending, each
// word inside the block.
::testing::AssertionResult ApplyDelta(const Bytes& records, Bytes& block) {
  // A failure part way leaves the earlier records applied, so the block is of no use after one.
  if (records.size() % FXGUI_DELTA_SIZE != 0) return ::testing::AssertionFailure() << "ragged delta run";
  // Starts below zero so that a first record at offset 0 passes the ascending check.
  int last = -1;
  for (std::size_t i = 0; i < records.size(); i += FXGUI_DELTA_SIZE) {
    // The offset is 16 bits, low byte first: the bytes 0x04, 0x01 mean 4 + 256 = 260.
    const int off = records[i] | records[i + 1] << 8;
    // Requiring a strictly greater offset also refuses two records for one word.
    if (off % 4 != 0 || off <= last || static_cast<std::size_t>(off) + 4 > block.size())
      return ::testing::AssertionFailure() << "bad delta offset " << off;
    std::memcpy(block.data() + off, records.data() + i + 2, 4);
    last = off;
  }
  return ::testing::AssertionSuccess();
}

void PutWord(Bytes& b, std::size_t off, std::uint32_t v) { std::memcpy(b.data() + off, &v, 4); }

// One effect's library opened by name, initialised, with one object.
class LibraryHost {
 protected:
  // Returns void because the ASSERT macros need it. A fatal failure here, called from SetUp, makes
  // GoogleTest skip the test body but still run TearDown, so Close must cope with a half-finished
  // Open.
  void Open(const char* library) {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    // The process id and library name keep tests running in parallel processes out of each other's
    // settings.
    root_ = std::filesystem::path(::testing::TempDir()) / ("fxhost_" + std::to_string(::getpid()) + "_" + library);
    // Comes before the library is opened, so that options it writes land in this test's folder.
    plat::sys::SetSettingsRoot(root_);
    // The library by its system's name, from a sibling folder of the run tree.
    saved_ = std::filesystem::current_path();
    // The relative path given to Open is resolved from the current directory, which belongs to the
    // whole process.
    std::filesystem::current_path(std::filesystem::path(DK_DIST) / "plugs");
    auto opened = plat::sys::Library::Open(std::string("../plugs/") + library + ".dll");
    // Put back before the result is checked, so a failed open cannot leave the process in another
    // directory.
    std::filesystem::current_path(saved_);
    ASSERT_TRUE(opened) << opened.error();
    lib_ = std::move(opened).value();
    api_ = BindAll(lib_);
    ASSERT_NE(api_.create, nullptr);
    std::uint8_t arch[FXGUI_ARCH_SIZE];
    // Only the return code is checked; the bytes written to arch are not looked at.
    ASSERT_EQ(api_.info(FXGUI_INFO_KIND_ARCH, arch), 0);
    ASSERT_EQ(api_.init(nullptr), 0);
    h_ = api_.create(2, nullptr, nullptr);
    ASSERT_NE(h_, nullptr);
    ASSERT_EQ(api_.provide(h_, FXGUI_PROVIDE_POLLED, 1, nullptr), 0);
    // Announces a host that takes delta records, which the delta test relies on when it accepts
    // either kind of answer.
    ASSERT_EQ(api_.provide(h_, FXGUI_PROVIDE_DELTA, 1, nullptr), 0);
  }
  // The order matters: the object is destroyed and the library ended while its code is still
  // loaded, since the bound pointers dangle after lib_.Close(). The null checks cover an Open that
  // stopped early.
  void Close() {
    if (h_) api_.destroy(h_);
    if (api_.end) api_.end();
    lib_.Close();
    plat::ui::ResetWindowSystem();
    plat::sys::SetSettingsRoot({});
    // Comes last, after end has had its chance to write options into the folder.
    std::filesystem::remove_all(root_);
  }
  // Hands back the raw code, because tests expect both success and the size error.
  int Set(const Bytes& c) { return api_.set_context(h_, c.data(), static_cast<int>(c.size())); }
  Bytes Context() {
    Bytes c(static_cast<std::size_t>(api_.context_size(h_)));
    EXPECT_EQ(api_.get_context(h_, c.data()), 0);
    return c;
  }
  // Unlike ask_new, this asks for the block whether or not a change is pending, and the answer
  // must be a whole block, never delta records.
  Bytes All() {
    FXGUI_DSPParamMessage m{};
    EXPECT_EQ(api_.ask_all(h_, &m), 0);
    EXPECT_EQ(m.kinds, static_cast<std::uint32_t>(FXGUI_PART_WHOLE));
    return Part(m);
  }

  std::filesystem::path root_, saved_;
  plat::sys::Library lib_;
  Api api_{};
  void* h_ = nullptr;
};

// The library handling sits in a separate base that is no test itself, so this parameterised
// fixture and the plain tap delay fixture can share it.
class EffectLibrary : public LibraryHost, public ::testing::TestWithParam<Effect> {
 protected:
  void SetUp() override { Open(GetParam().library); }
  void TearDown() override { Close(); }

  // Sets a context from outside and holds the library to the documented ranges: the stored
  // words are as they came but for those the check hook rewrites, every float word of the
  // block is finite, and the block is the one of the same context with each bounded setting
  // where its range puts it.
  void ExpectWithinBounds(const Bytes& hostile, const std::string& what) {
    const Effect& e = GetParam();
    // Two images grow from the same input: stored is what the context should read back, bounded is
    // what the computation should have worked with. For a plain Real field set to 1000 they
    // differ: one keeps 1000, the other holds the upper end.
    Bytes stored = hostile, bounded = hostile;
    for (const Bound& f : e.bounds) {
      const std::uint32_t bits = GetWord(hostile, f.offset);
      PutWord(stored, f.offset, Stored(f, bits));
      PutWord(bounded, f.offset, Bounded(f, bits));
    }
    // The ASSERT leaves only this helper, so the caller's loop goes on with its next context.
    ASSERT_EQ(Set(hostile), 0) << what;
    EXPECT_TRUE(SameWords(Context(), stored)) << what;
    const Bytes block = All();
    for (std::size_t off = 0; off < block.size(); off += 4) {
      // An integer word may hold bits that read as NaN or infinity when taken as a float, so the
      // check would fail it for nothing.
      if (e.int_words.count(off)) continue;
      EXPECT_TRUE(std::isfinite(std::bit_cast<float>(GetWord(block, off)))) << what << ", block word @" << off;
    }
    // The reference block comes from the library itself at the same rate, so this proves that the
    // outside value and its bounded form are computed alike.
    ASSERT_EQ(Set(bounded), 0) << what;
    EXPECT_TRUE(SameWords(All(), block)) << what;
  }
};

TEST_P(EffectLibrary, DescribesItselfAndStartsFromTheDefaultContext) {
  const Effect& e = GetParam();
  PlugInDescriptor d{};
  ASSERT_EQ(api_.info(FXGUI_INFO_KIND_DESCRIPTOR, &d), 0);
  EXPECT_STREQ(d.name, e.info->name);
  EXPECT_STREQ(d.description, e.info->description);
  // The length is capped by the array because the short name may fill it with no terminating zero.
  EXPECT_EQ(std::string(d.short_name, strnlen(d.short_name, sizeof d.short_name)), e.info->short_name);
  EXPECT_EQ(std::memcmp(d.type_id, e.info->type_id.bytes.data(), 16), 0);
  EXPECT_EQ(std::memcmp(d.version, e.info->version.data(), 4), 0);
  EXPECT_EQ(d.channel_format[0], e.info->channel_formats[0]);
  EXPECT_EQ(d.main_width, e.info->main_width);
  EXPECT_EQ(d.main_height, e.info->main_height);
  EXPECT_EQ(api_.nb_rt(h_), static_cast<int>(e.info->rt_values));
  EXPECT_EQ(api_.context_size(h_), static_cast<int>(e.info->context_size));
  EXPECT_EQ(Context(), e.defaults());
}

TEST_P(EffectLibrary, WholeBlocksAtBothRatesAreThePureComputation) {
  const Effect& e = GetParam();
  FXGUI_DSPParamMessage m{};
  ASSERT_EQ(api_.ask_new(h_, &m), 0);  // a fresh object has a block pending
  EXPECT_EQ(m.kinds, static_cast<std::uint32_t>(FXGUI_PART_WHOLE));
  Bytes block = Part(m);
  ASSERT_EQ(block.size(), e.info->block_size);
  // No rate has been set yet, so this also fixes 48000 as the starting rate, with an all-zero
  // previous block.
  EXPECT_EQ(block, e.compute(e.defaults(), 48000, Bytes(block.size())));
  EXPECT_EQ(api_.ask_new(h_, &m), -1);  // nothing changed since

  ASSERT_EQ(api_.set_rate(h_, 44100), 0);
  const Bytes at44 = All();
  // The previous block is the 48000 one, since that is what the object computed last.
  EXPECT_EQ(at44, e.compute(e.defaults(), 44100, block));
  ASSERT_EQ(api_.set_rate(h_, 48000), 0);
  // Returning to 48000 must give the first block again, so nothing from 44100 may linger in it.
  EXPECT_EQ(All(), block);
}

TEST_P(EffectLibrary, DeltaRecordsCarryAChangedContext) {
  const Effect& e = GetParam();
  FXGUI_DSPParamMessage m{};
  ASSERT_EQ(api_.ask_new(h_, &m), 0);
  // The receiver's copy. It has to start from a whole block, because delta records only carry
  // words that changed.
  Bytes seen = Part(m);
  // Bypass on, then back off: the receiver's copy follows each step exactly.
  for (std::uint32_t bypass : {1u, 0u}) {
    Bytes ctx = e.defaults();
    // The bypass switch is word 0 of the context.
    PutWord(ctx, 0, bypass);
    ASSERT_EQ(api_.set_context(h_, ctx.data(), static_cast<int>(ctx.size())), 0);
    ASSERT_EQ(api_.ask_new(h_, &m), 0);
    // Has to be computed before the answer is applied, as seen must still be the previous block
    // here. The context goes through validate because the library's check hook does the same on
    // set.
    const Bytes expected = e.compute(e.validate(ctx), 48000, seen);
    // The low 16 bits give the kind of the first part; the rest of the word is masked off.
    if ((m.kinds & 0xFFFF) == FXGUI_PART_DELTA) {
      ASSERT_TRUE(ApplyDelta(Part(m), seen));
    } else {
      seen = Part(m);
    }
    EXPECT_EQ(seen, expected) << "bypass " << bypass;
  }
}

TEST_P(EffectLibrary, HostileContextsComputeWithinTheDocumentedRanges) {
  const Effect& e = GetParam();
  // The same bits also serve as integers: 1e30f gives a large positive one, -1.0f a large negative
  // one.
  const float kFills[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 1e30f, -1e30f, 0.0f, -1.0f};
  for (float fill : kFills) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(fill);
    // Every word after the bypass switch holds the value, integer fields included.
    Bytes ctx = e.defaults();
    // Starts at 4 to leave the bypass switch at its default.
    for (std::size_t off = 4; off < ctx.size(); off += 4) PutWord(ctx, off, bits);
    ExpectWithinBounds(ctx, "every word " + std::to_string(fill));
    // One bounded setting at a time, the others at their defaults.
    for (const Bound& f : e.bounds) {
      Bytes one = e.defaults();
      PutWord(one, f.offset, bits);
      ExpectWithinBounds(one, "offset " + std::to_string(f.offset) + " " + std::to_string(fill));
    }
  }
  // Every setting also just outside its range.
  for (const Bound& f : e.bounds) {
    for (float v : {f.lo - 1.0f, f.hi + 1.0f}) {
      // An open end stays infinite after the step of one, and the fills above have already tried
      // infinity.
      if (std::isinf(v)) continue;
      Bytes one = e.defaults();
      const bool real = f.kind == Bound::kReal;
      // A range of 0 to 3 is tried with the integers -1 and 4, and the band count with 1 and 5.
      PutWord(one, f.offset, real ? std::bit_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(static_cast<int>(v)));
      ExpectWithinBounds(one, "offset " + std::to_string(f.offset) + " " + std::to_string(v));
    }
  }
  // A context of the wrong size leaves the stored one alone.
  const Bytes before = Context();
  // One word too long; the refusal must come before anything is stored.
  Bytes longer(before.size() + 4);
  EXPECT_EQ(Set(longer), FXGUI_ERR_SIZE);
  EXPECT_EQ(Context(), before);
}

TEST_P(EffectLibrary, OptionsLiveUnderTheEffectsOwnSettingsRoot) {
  const Effect& e = GetParam();
  ASSERT_EQ(api_.end(), 0);  // the last end writes every option
  EXPECT_EQ(plat::sys::ListSettings(e.settings_key).size(), 12u) << e.settings_key;
  // Nothing under the other maker's root.
  const std::string name = e.settings_key.substr(e.settings_key.find("CALVORINE-") + 10);
  // The name is what follows the ten characters of CALVORINE-, so the same name can be looked up
  // under both roots; the effect's own key is skipped.
  for (const std::string& root : {kHalvicor, kQandor}) {
    if (root + name == e.settings_key) continue;
    EXPECT_TRUE(plat::sys::ListSettings(root + name).empty()) << root + name;
  }
}

TEST_P(EffectLibrary, OnlyTheTapDelayTakesTheHostTempo) {
  float tempo = 120.0f;
  // An effect that does not use the tempo must refuse it with -1, not accept and ignore it.
  EXPECT_EQ(api_.provide(h_, FXGUI_PROVIDE_TAP_TEMPO, 1, &tempo), GetParam().takes_host_tempo ? 0 : -1);
}

class TapDelayLibrary : public LibraryHost, public ::testing::Test {
 protected:
  void SetUp() override { Open("rivulet"); }
  void TearDown() override { Close(); }
  // The tempo the control library's time entry works at, as it stored it.
  float TimeEntryTempo() {
    const auto dial = plat::sys::ReadBinarySetting(kHalvicor + "Rivulet", "Dial_tCtx");
    // A missing or wrongly sized record gives -1, which no expected tempo in these tests equals,
    // so the comparison fails instead of reading out of bounds.
    if (!dial || dial->size() != 44) return -1.0f;
    return std::bit_cast<float>(GetWord(*dial, 16));
  }
  Bytes WithTempo(float bpm) {
    Bytes c = ToBytes(rivulet::DefaultContext());
    // Word 32 of the context is the tempo; the other words keep their defaults.
    PutWord(c, 32, std::bit_cast<std::uint32_t>(bpm));
    return c;
  }
};

TEST_F(TapDelayLibrary, HostTemposFromTenBeatsPerMinuteAreTaken) {
  // Both ends that are tried, 10 and 400, are accepted, while 9.5 is refused outright and not
  // raised to 10.
  const struct {
    float bpm;
    int result;
  } cases[] = {{120.0f, 0}, {10.0f, 0}, {400.0f, 0}, {9.5f, -1}, {-120.0f, -1},
               {std::numeric_limits<float>::quiet_NaN(), -1}, {kInf, -1}};
  for (const auto& c : cases) {
    float v = c.bpm;
    EXPECT_EQ(api_.provide(h_, FXGUI_PROVIDE_TAP_TEMPO, 1, &v), c.result) << c.bpm;
  }
  EXPECT_EQ(api_.provide(h_, FXGUI_PROVIDE_TAP_TEMPO, 1, nullptr), -1);
}

TEST_F(TapDelayLibrary, EveryNewContextHandsItsTempoToTheTimeEntry) {
  ASSERT_EQ(Set(WithTempo(133.0f)), 0);
  EXPECT_EQ(TimeEntryTempo(), 133.0f);
  ASSERT_EQ(api_.reset_context(h_, 0), 0);  // the context stays
  EXPECT_EQ(TimeEntryTempo(), 133.0f);
  ASSERT_EQ(api_.reset_context(h_, 1), 0);  // the default's 120
  EXPECT_EQ(TimeEntryTempo(), 120.0f);
  // Moves the time entry away from 120 first, so that the 120 read below can only come from the
  // new object.
  ASSERT_EQ(Set(WithTempo(90.0f)), 0);
  void* other = api_.create(2, nullptr, nullptr);  // a new object loads the default
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(TimeEntryTempo(), 120.0f);
  api_.destroy(other);
  // A tempo from outside reaches the time entry within the tempo range.
  const struct {
    // The range here is 40 to 400, narrower at the bottom than what a host tempo may be; NaN
    // becomes 120.
    float stored, passed;
  } cases[] = {{1000.0f, 400.0f}, {0.0f, 40.0f}, {-kInf, 40.0f}, {std::numeric_limits<float>::quiet_NaN(), 120.0f}};
  for (const auto& c : cases) {
    // Resets to 90 between cases, because two neighbouring cases both expect 40 and a leftover
    // value would hide a set that passed nothing on.
    ASSERT_EQ(Set(WithTempo(90.0f)), 0);
    ASSERT_EQ(Set(WithTempo(c.stored)), 0);
    EXPECT_EQ(TimeEntryTempo(), c.passed) << c.stored;
  }
}

// Each test runs once per effect and carries the library name as its suffix, which allows
// filtering for a single effect.
INSTANTIATE_TEST_SUITE_P(AllEleven, EffectLibrary, ::testing::ValuesIn(Effects()),
                         [](const ::testing::TestParamInfo<Effect>& p) { return std::string(p.param.library); });

}  // namespace
