// Each effect's library opened by its system name from the run tree, as kavi binds it:
// descriptor, default context, real-time count, whole blocks and delta records, checked
// word for word against the effect's pure computation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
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

// What the test needs of an effect's pure part, on plain byte images.
struct Effect {
  const char* library;
  const fx::PlugInInfo* info;
  std::function<Bytes()> defaults;
  // The check hook of a context set whole (identity where the effect has none).
  std::function<Bytes(const Bytes&)> validate;
  // The block from a context and a rate, computed over the previous block.
  std::function<Bytes(const Bytes&, int, const Bytes&)> compute;
};

void PrintTo(const Effect& e, std::ostream* os) { *os << e.library; }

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

template <class C, class B, class R>
Effect Make(const char* library, const fx::PlugInInfo& info, C (*defaults)(), R (*compute)(const C&, int, B&),
            void (*validate)(C&) = nullptr) {
  Effect e{library, &info, {}, {}, {}};
  e.defaults = [=] { return ToBytes(defaults()); };
  e.validate = [=](const Bytes& b) {
    C c = ToContext<C>(b);
    if (validate) validate(c);
    return ToBytes(c);
  };
  e.compute = [=](const Bytes& ctx, int rate, const Bytes& previous) {
    B out{};
    if (previous.size() == B::kSize) std::memcpy(out.data(), previous.data(), B::kSize);
    compute(ToContext<C>(ctx), rate, out);
    return ToBytes(out);
  };
  return e;
}

std::vector<Effect> Effects() {
  return {
      Make("bastion", bastion::kInfo, bastion::DefaultContext, bastion::ComputeBlock, bastion::ValidateContext),
      Make("sibilon", sibilon::kInfo, sibilon::DefaultContext, sibilon::ComputeBlock, sibilon::ValidateContext),
      Make("clampor", clampor::kInfo, clampor::DefaultContext, clampor::ComputeBlock),
      Make("tetrion", tetrion::kInfo, tetrion::DefaultContext, tetrion::ComputeBlock, tetrion::ValidateContext),
      Make("spectrel", spectrel::kInfo, spectrel::DefaultContext, spectrel::ComputeBlock),
      Make("meridel", meridel::kInfo, meridel::DefaultContext, meridel::ComputeBlock),
      Make("lattice", lattice::kInfo, lattice::DefaultContext, lattice::ComputeBlock, lattice::ValidateContext),
      Make("cathedra", cathedra::kInfo, cathedra::DefaultContext, cathedra::ComputeBlock),
      Make("rivulet", rivulet::kInfo, rivulet::DefaultContext, rivulet::ComputeBlock),
      Make("shimora", shimora::kInfo, shimora::DefaultContext, shimora::ComputeBlock),
      Make("stereon", stereon::kInfo, stereon::DefaultContext, stereon::ComputeBlock),
  };
}

// The library's exports, bound by name.
struct Api {
  FXGUI_GetPlugInformation_Fn info;
  FXGUI_Init_Fn init;
  FXGUI_End_Fn end;
  FXGUI_Create_Fn create;
  FXGUI_Handle_Fn destroy, context_size, nb_rt;
  FXGUI_GetContext_Fn get_context;
  FXGUI_SetContext_Fn set_context;
  FXGUI_ProvideInformations_Fn provide;
  FXGUI_SetSampleRate_Fn set_rate;
  FXGUI_AskForDSPParam_Fn ask_new, ask_all;
};

template <class Fn>
Fn Bind(const plat::sys::Library& lib, const char* name) {
  auto fn = lib.FindFunction<Fn>(name);
  EXPECT_NE(fn, nullptr) << name;
  return fn;
}

Api BindAll(const plat::sys::Library& lib) {
  return Api{Bind<FXGUI_GetPlugInformation_Fn>(lib, "FXGUI_GetPlugInformation"),
             Bind<FXGUI_Init_Fn>(lib, "FXGUI_Init"),
             Bind<FXGUI_End_Fn>(lib, "FXGUI_End"),
             Bind<FXGUI_Create_Fn>(lib, "FXGUI_Create"),
             Bind<FXGUI_Handle_Fn>(lib, "FXGUI_Destroy"),
             Bind<FXGUI_Handle_Fn>(lib, "FXGUI_GetContextSize"),
             Bind<FXGUI_Handle_Fn>(lib, "FXGUI_GetNbRTData"),
             Bind<FXGUI_GetContext_Fn>(lib, "FXGUI_GetContext"),
             Bind<FXGUI_SetContext_Fn>(lib, "FXGUI_SetContext"),
             Bind<FXGUI_ProvideInformations_Fn>(lib, "FXGUI_ProvideInformations"),
             Bind<FXGUI_SetSampleRate_Fn>(lib, "FXGUI_Config_SetCurrentSampleRate"),
             Bind<FXGUI_AskForDSPParam_Fn>(lib, "FXGUI_AskForNewDSPParam"),
             Bind<FXGUI_AskForDSPParam_Fn>(lib, "FXGUI_AskForAllDSPParam")};
}

Bytes Part(const FXGUI_DSPParamMessage& m) {
  const auto* p = static_cast<const std::uint8_t*>(m.a);
  return Bytes(p, p + m.a_length);
}

// Applies a run of delta records to a block as a receiver does: offsets ascending, each
// word inside the block.
::testing::AssertionResult ApplyDelta(const Bytes& records, Bytes& block) {
  if (records.size() % FXGUI_DELTA_SIZE != 0) return ::testing::AssertionFailure() << "ragged delta run";
  int last = -1;
  for (std::size_t i = 0; i < records.size(); i += FXGUI_DELTA_SIZE) {
    const int off = records[i] | records[i + 1] << 8;
    if (off % 4 != 0 || off <= last || static_cast<std::size_t>(off) + 4 > block.size())
      return ::testing::AssertionFailure() << "bad delta offset " << off;
    std::memcpy(block.data() + off, records.data() + i + 2, 4);
    last = off;
  }
  return ::testing::AssertionSuccess();
}

void PutWord(Bytes& b, std::size_t off, std::uint32_t v) { std::memcpy(b.data() + off, &v, 4); }

class EffectLibrary : public ::testing::TestWithParam<Effect> {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("fxhost_" + std::to_string(::getpid()) + "_" + GetParam().library);
    plat::sys::SetSettingsRoot(root_);
    // The library by its system's name, from a sibling folder of the run tree.
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(DK_DIST) / "plugs");
    auto opened = plat::sys::Library::Open(std::string("../plugs/") + GetParam().library + ".dll");
    std::filesystem::current_path(saved_);
    ASSERT_TRUE(opened) << opened.error();
    lib_ = std::move(opened).value();
    api_ = BindAll(lib_);
    ASSERT_NE(api_.create, nullptr);
    std::uint8_t arch[FXGUI_ARCH_SIZE];
    ASSERT_EQ(api_.info(FXGUI_INFO_KIND_ARCH, arch), 0);
    ASSERT_EQ(api_.init(nullptr), 0);
    h_ = api_.create(2, nullptr, nullptr);
    ASSERT_NE(h_, nullptr);
    ASSERT_EQ(api_.provide(h_, FXGUI_PROVIDE_POLLED, 1, nullptr), 0);
    ASSERT_EQ(api_.provide(h_, FXGUI_PROVIDE_DELTA, 1, nullptr), 0);
  }
  void TearDown() override {
    if (h_) api_.destroy(h_);
    if (api_.end) api_.end();
    lib_.Close();
    plat::ui::ResetWindowSystem();
    plat::sys::SetSettingsRoot({});
    std::filesystem::remove_all(root_);
  }
  Bytes Context() {
    Bytes c(static_cast<std::size_t>(api_.context_size(h_)));
    EXPECT_EQ(api_.get_context(h_, c.data()), 0);
    return c;
  }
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

TEST_P(EffectLibrary, DescribesItselfAndStartsFromTheDefaultContext) {
  const Effect& e = GetParam();
  PlugInDescriptor d{};
  ASSERT_EQ(api_.info(FXGUI_INFO_KIND_DESCRIPTOR, &d), 0);
  EXPECT_STREQ(d.name, e.info->name);
  EXPECT_STREQ(d.description, e.info->description);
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
  EXPECT_EQ(block, e.compute(e.defaults(), 48000, Bytes(block.size())));
  EXPECT_EQ(api_.ask_new(h_, &m), -1);  // nothing changed since

  ASSERT_EQ(api_.set_rate(h_, 44100), 0);
  const Bytes at44 = All();
  EXPECT_EQ(at44, e.compute(e.defaults(), 44100, block));
  ASSERT_EQ(api_.set_rate(h_, 48000), 0);
  EXPECT_EQ(All(), block);
}

TEST_P(EffectLibrary, DeltaRecordsCarryAChangedContext) {
  const Effect& e = GetParam();
  FXGUI_DSPParamMessage m{};
  ASSERT_EQ(api_.ask_new(h_, &m), 0);
  Bytes seen = Part(m);
  // Bypass on, then back off: the receiver's copy follows each step exactly.
  for (std::uint32_t bypass : {1u, 0u}) {
    Bytes ctx = e.defaults();
    PutWord(ctx, 0, bypass);
    ASSERT_EQ(api_.set_context(h_, ctx.data(), static_cast<int>(ctx.size())), 0);
    ASSERT_EQ(api_.ask_new(h_, &m), 0);
    const Bytes expected = e.compute(e.validate(ctx), 48000, seen);
    if ((m.kinds & 0xFFFF) == FXGUI_PART_DELTA) {
      ASSERT_TRUE(ApplyDelta(Part(m), seen));
    } else {
      seen = Part(m);
    }
    EXPECT_EQ(seen, expected) << "bypass " << bypass;
  }
}

TEST_P(EffectLibrary, HostileContextsComputeCleanlyAndKeepTheirBytes) {
  const Effect& e = GetParam();
  const float kFills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.0f, -1.0f};
  Bytes seen = All();
  for (float fill : kFills) {
    // Every word after the bypass switch holds the value, integer fields included.
    Bytes ctx = e.defaults();
    for (std::size_t off = 4; off < ctx.size(); off += 4) PutWord(ctx, off, std::bit_cast<std::uint32_t>(fill));
    ASSERT_EQ(api_.set_context(h_, ctx.data(), static_cast<int>(ctx.size())), 0);
    const Bytes stored = Context();
    EXPECT_EQ(stored, e.validate(ctx)) << "fill " << fill;
    const Bytes block = All();
    EXPECT_EQ(block, e.compute(stored, 48000, seen)) << "fill " << fill;
    seen = block;
  }
  // A context of the wrong size leaves the stored one alone.
  const Bytes before = Context();
  Bytes longer(before.size() + 4);
  EXPECT_EQ(api_.set_context(h_, longer.data(), static_cast<int>(longer.size())), FXGUI_ERR_SIZE);
  EXPECT_EQ(Context(), before);
}

INSTANTIATE_TEST_SUITE_P(AllEleven, EffectLibrary, ::testing::ValuesIn(Effects()),
                         [](const ::testing::TestParamInfo<Effect>& p) { return std::string(p.param.library); });

}  // namespace
