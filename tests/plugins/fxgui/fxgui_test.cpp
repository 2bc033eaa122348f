/*
 * Drives the exported FXGUI functions of a test effect linked into this program, in a headless
 * window system with injected input and a settable clock. Make initialises the library, creates a
 * two-channel object and registers it for destruction; the tests then call exports on it and read
 * both the returned codes and the object's fields directly. The callback given to the object
 * appends to g_calls, which is how pushed blocks, automation and mouse messages are checked. Init
 * has to come before Create, and TearDown destroys objects before it ends the library. The last
 * test instead loads the effect as a shared library and works through functions looked up by name.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <unistd.h>
#include <vector>

#include "platform/sys/dynlib.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/zr2ctl.h"
#include "testplug.h"
#include "tests/plugins/test_env.h"

namespace {

namespace ui = plat::ui;

// One callback as the host received it. The fields kinds and data are filled for FXCB_DSPPARAM
// alone; for other codes they stay 0 and empty.
struct Call {
  int code;
  int index;
  std::uint32_t kinds = 0;
  std::vector<std::uint8_t> data;
};
// Shared by the tests because the callback is a plain function; SetUp empties it so that counts
// start at zero.
std::vector<Call> g_calls;

// Copies the block out of the message, so a test can inspect the bytes after the callback has
// returned, whatever later happens to the buffer behind them.
int Host(void*, int code, int index, void* data) {
  Call c{code, index, 0, {}};
  if (code == FXCB_DSPPARAM && data) {
    auto* m = static_cast<FXGUI_DSPParamMessage*>(data);
    c.kinds = m->kinds;
    auto* p = static_cast<const std::uint8_t*>(m->a);
    c.data.assign(p, p + m->a_length);
  }
  g_calls.push_back(c);
  return 0;
}

ui::LResult HostWindowProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return ui::DefaultWindowProc(w, m, wp, lp);
}

class Fxgui : public ::testing::Test {
 protected:
  // Starts the headless system first, since the window class and the host window depend on it.
  void SetUp() override {
    root_ = plugtest::StartHeadless("fxgui_");
    g_calls.clear();
    ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{"Host", HostWindowProc, 0}));
    // The host window sits at the screen origin, so a view's position inside it is also its screen
    // position. Tests that click at fixed points rely on this.
    host_ = ui::CreateWindow(ui::CreateParams{"Host", "host", ui::style::kVisible, ui::Rect{0, 0, 640, 480}, ui::kNoWindow, 0});
  }
  // Objects go before the library and the library before the window system, the reverse of how
  // they were set up.
  void TearDown() override {
    for (void* h : made_) FXGUI_Destroy(h);
    FXGUI_End();
    plugtest::StopHeadless(root_);
  }
  // Each call runs FXGUI_Init and expects 0, and a second init without an end answers -1, so a
  // test can use Make once. Further objects come from FXGUI_Create directly.
  FxObject* Make(bool delta = true, bool polled = true, FXGUI_HostCallback cb = Host) {
    EXPECT_EQ(FXGUI_Init(nullptr), 0);
    void* h = FXGUI_Create(2, cb, this);
    EXPECT_NE(h, nullptr);
    made_.push_back(h);
    // With polled off, the object hands its blocks to the callback instead of waiting to be asked.
    FXGUI_ProvideInformations(h, FXGUI_PROVIDE_POLLED, polled, nullptr);
    FXGUI_ProvideInformations(h, FXGUI_PROVIDE_DELTA, delta, nullptr);
    return static_cast<FxObject*>(h);
  }
  // Takes a copy, so that a block can still be compared after a later ask has refilled the
  // message.
  static std::vector<std::uint8_t> Bytes(const FXGUI_DSPParamMessage& m) {
    auto* p = static_cast<const std::uint8_t*>(m.a);
    return std::vector<std::uint8_t>(p, p + m.a_length);
  }
  // The view exports take the parent as a pointer, so the window id is widened to pointer size
  // before the cast.
  void* Parent() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(host_)); }
  std::filesystem::path root_;
  ui::WindowId host_ = ui::kNoWindow;
  std::vector<void*> made_;
};

TEST_F(Fxgui, InformationRecords) {
  std::uint8_t out[400];
  // The fill value shows which bytes a call wrote: a byte that still reads 0xAA was left alone.
  std::memset(out, 0xAA, sizeof out);
  ASSERT_EQ(FXGUI_GetPlugInformation(0, out), 0);
  EXPECT_EQ(std::memcmp(out, "Halvicor/Calvorine Plug-in DLL Architecture ", 44), 0);
  EXPECT_EQ(out[44], 0);
  EXPECT_EQ(out[45], 0xAA);  // exactly 45 bytes
  ASSERT_EQ(FXGUI_GetPlugInformation(1, out), 0);
  const auto& d = *reinterpret_cast<const PlugInDescriptor*>(out);
  EXPECT_STREQ(d.name, "Testplug");
  EXPECT_STREQ(d.description, "Framework Test Effect");
  EXPECT_EQ(std::memcmp(out + 320, "Testplug", 8), 0);  // 8 characters, no terminator
  // The id is stored low byte first in bytes 328 to 331, so 0x78 is its lowest byte and 0x12 its
  // highest.
  EXPECT_EQ(out[328], 0x78);                          // the type id follows at once
  EXPECT_EQ(out[331], 0x12);
  // The version numbers {4, 2, 0, 1} of the test effect lie one per byte from 344 to 347.
  EXPECT_EQ(out[344], 4);
  EXPECT_EQ(out[347], 1);
  EXPECT_EQ(d.always_256, 256u);
  EXPECT_EQ(d.main_width, 200u);
  EXPECT_EQ(d.mini_width, 297u);
  EXPECT_EQ(d.mini_height, 59u);
  std::uint32_t token = 0;
  EXPECT_EQ(FXGUI_GetPlugInformation(3, &token), 0);
  // A null buffer gives -1, while a record number that does not exist gives -2.
  EXPECT_EQ(FXGUI_GetPlugInformation(0, nullptr), -1);
  EXPECT_EQ(FXGUI_GetPlugInformation(2, out), -2);
  EXPECT_EQ(FXGUI_GetPlugInformation(4, out), -2);
}

TEST_F(Fxgui, LifecycleAndHandles) {
  EXPECT_EQ(FXGUI_Create(1, nullptr, nullptr), nullptr);
  EXPECT_STREQ(FXGUI_GetLastErrorString(), "Library is not initialized");
  FxObject* o = Make();
  EXPECT_EQ(FXGUI_Init(nullptr), -1);  // the classes exist already
  EXPECT_EQ(o->sample_rate, 48000);
  // A new object already owes the host a block, which is why the first ask succeeds without any
  // change.
  EXPECT_EQ(o->pending, 1);
  EXPECT_FLOAT_EQ(o->release, 0.9f);
  EXPECT_EQ(o->type_id, testplug::kTypeId);
  EXPECT_EQ(o->channels, 2);
  // A handle that is not a live object of this library is refused without being read.
  FxObject other;
  EXPECT_EQ(FXGUI_Destroy(&other), -1);
  EXPECT_EQ(FXGUI_GetContextSize(nullptr), -1);
  // Created without Make and kept out of made_, because the test destroys it itself.
  void* h = FXGUI_Create(1, nullptr, nullptr);
  ASSERT_EQ(FXGUI_Destroy(h), 0);
  EXPECT_EQ(FXGUI_Destroy(h), -1);  // stale: never read, never freed twice
  EXPECT_EQ(FXGUI_GetContextSize(h), -1);
  // The answer is -2 here because -1 from this export already means that nothing has changed.
  EXPECT_EQ(FXGUI_GenericRemoteAskForNew(h), -2);
  // The end leaves the library uninitialised; a new init works.
  EXPECT_EQ(FXGUI_End(), 0);
  EXPECT_EQ(FXGUI_Create(1, nullptr, nullptr), nullptr);
  EXPECT_EQ(FXGUI_Init(nullptr), 0);
}

TEST_F(Fxgui, HostInformationAndSampleRate) {
  // Delta is off, so both asks below return whole blocks and their bytes can be compared directly.
  FxObject* o = Make(false, true);
  float v = 1.5f;
  // Kind 20 sets the release factor and limits it: 1.5 becomes 0.999 and -0.2 becomes 0.
  EXPECT_EQ(FXGUI_ProvideInformations(o, 20, 1, &v), 0);
  EXPECT_FLOAT_EQ(o->release, 0.999f);
  v = -0.2f;
  EXPECT_EQ(FXGUI_ProvideInformations(o, 20, 1, &v), 0);
  EXPECT_EQ(o->release, 0.0f);
  EXPECT_EQ(FXGUI_ProvideInformations(o, 20, 1, nullptr), 0);
  EXPECT_EQ(o->release, 0.0f);
  // NaN compares false with both limits, so a clamp would let it through; it is refused with -2
  // and the stored factor stays.
  v = NAN;
  EXPECT_EQ(FXGUI_ProvideInformations(o, 20, 1, &v), -2);
  EXPECT_EQ(o->release, 0.0f);
  EXPECT_EQ(FXGUI_ProvideInformations(o, 10, 1, &v), -1);  // no tempo in this plug-in
  EXPECT_EQ(FXGUI_ProvideInformations(o, 3, 1, nullptr), 0);
  EXPECT_TRUE(o->flags & FXOBJ_MINI_MOUSE);
  EXPECT_EQ(FXGUI_ProvideInformations(o, 3, 0, nullptr), 0);
  EXPECT_FALSE(o->flags & FXOBJ_MINI_MOUSE);
  FXGUI_DSPParamMessage m;
  ASSERT_EQ(FXGUI_AskForNewDSPParam(o, &m), 0);
  const auto before = Bytes(m);
  // The ask above cleared the pending flag, and setting the rate already in use does not raise it
  // again.
  EXPECT_EQ(FXGUI_Config_SetCurrentSampleRate(o, 48000), 0);
  EXPECT_EQ(o->pending, 0);
  // The two ends have their own codes: -2 for a rate that is too low, -3 for one that is too high.
  EXPECT_EQ(FXGUI_Config_SetCurrentSampleRate(o, 42999), -2);
  EXPECT_EQ(FXGUI_Config_SetCurrentSampleRate(o, 50001), -3);
  EXPECT_EQ(FXGUI_Config_SetCurrentSampleRate(o, 44100), 0);
  EXPECT_EQ(o->pending, 1);
  ASSERT_EQ(FXGUI_AskForNewDSPParam(o, &m), 0);
  // The test effect divides words 3 and up by the sample rate, so the same context gives other
  // bytes at 44100.
  EXPECT_NE(Bytes(m), before);
}

TEST_F(Fxgui, WholeAndDeltaBlocks) {
  FxObject* o = Make(true);
  FXGUI_DSPParamMessage m;
  ASSERT_EQ(FXGUI_AskForNewDSPParam(o, &m), 0);
  // The first block goes whole even with delta on, as there is no earlier block to compare it
  // with.
  EXPECT_EQ(m.kinds, 0u);
  EXPECT_EQ(m.a_length, testplug::kBlockSize);
  EXPECT_EQ(m.b, nullptr);
  // A successful ask uses up the pending flag, so a second one without a change answers -1.
  EXPECT_EQ(FXGUI_AskForNewDSPParam(o, &m), -1);
  // One parameter: one record per changed word, offsets ascending in bytes.
  ASSERT_EQ(FXGUI_SetAutoParameterValue(o, 1, 1.5f), 0);
  EXPECT_EQ(FXGUI_AskForNewDSPParam(o, &m), -1);  // nothing until the commit
  ASSERT_EQ(FXGUI_CommitAutoParameters(o), 0);
  ASSERT_EQ(FXGUI_AskForNewDSPParam(o, &m), 0);
  EXPECT_EQ(m.kinds, 1u);
  const auto d = Bytes(m);
  // Gain 1.5 changes word 0 to 1.5 and word 1 to 3.0, and no other word uses the gain: two records
  // of six bytes make 12.
  ASSERT_EQ(d.size(), 12u);  // words 0 and 1
  EXPECT_EQ(d[0] | d[1] << 8, 0);
  // A record is a two-byte offset, low byte first, followed by the four bytes of the new word. The
  // second record starts at byte 6, so its value starts at byte 8.
  EXPECT_EQ(d[6] | d[7] << 8, 4);
  float f;
  std::memcpy(&f, d.data() + 8, 4);
  EXPECT_EQ(f, 3.0f);
  // The same context fed back: kind 1 with nothing in it.
  std::uint8_t ctx[testplug::kContextSize];
  ASSERT_EQ(FXGUI_GetContext(o, ctx), 0);
  ASSERT_EQ(FXGUI_SetContext(o, ctx, sizeof ctx), 0);
  ASSERT_EQ(FXGUI_AskForNewDSPParam(o, &m), 0);
  EXPECT_EQ(m.kinds, 1u);
  // Setting a context marks a block as pending even if no word differs, so the ask answers 0 with
  // a length of 0 and not -1.
  EXPECT_EQ(m.a_length, 0);
  // AskForAll leaves the pending flag and the previous block alone.
  const auto previous = o->previous;
  ASSERT_EQ(FXGUI_AskForAllDSPParam(o, &m), 0);
  EXPECT_EQ(m.kinds, 0u);
  EXPECT_EQ(o->pending, 0);
  EXPECT_EQ(o->previous, previous);
  // Without delta every ask is whole.
  FXGUI_ProvideInformations(o, 2, 0, nullptr);
  // The reset marks a block as pending; without it the next ask would answer -1.
  FXGUI_ResetContext(o, 0);
  ASSERT_EQ(FXGUI_AskForNewDSPParam(o, &m), 0);
  EXPECT_EQ(m.kinds, 0u);
}

TEST_F(Fxgui, ContextExportsCheckTheirArguments) {
  FxObject* o = Make();
  std::uint8_t ctx[testplug::kContextSize];
  EXPECT_EQ(FXGUI_GetContextSize(o), testplug::kContextSize);
  EXPECT_EQ(FXGUI_GetContext(o, nullptr), -2);
  EXPECT_EQ(FXGUI_SetContext(o, nullptr, testplug::kContextSize), -2);
  ASSERT_EQ(FXGUI_GetContext(o, ctx), 0);
  const std::vector<std::uint8_t> before = o->context;
  // Alters the lowest byte of the gain word, enough to tell this context from the default one.
  ctx[4] = 0x55;
  EXPECT_EQ(FXGUI_SetContext(o, ctx, testplug::kContextSize + 4), -3);
  // A context of the wrong size is turned down before anything is stored.
  EXPECT_EQ(o->context, before);
  EXPECT_EQ(FXGUI_SetContext(o, ctx, testplug::kContextSize), 0);
  EXPECT_EQ(o->context[4], 0x55);
  // Reset 0 keeps the context but marks the block; reset 1 loads the default.
  FXGUI_DSPParamMessage m;
  // Clears the pending flag, so that the 1 checked below can come from nothing but the reset.
  FXGUI_AskForNewDSPParam(o, &m);
  ASSERT_EQ(FXGUI_ResetContext(o, 0), 0);
  EXPECT_EQ(o->context[4], 0x55);
  EXPECT_EQ(o->pending, 1);
  ASSERT_EQ(FXGUI_ResetContext(o, 1), 0);
  // The copy in before was taken from a fresh object, so it holds the default context.
  EXPECT_EQ(o->context, before);
}

TEST_F(Fxgui, PushModeCallsTheHost) {
  FxObject* o = Make(true, false);
  ASSERT_EQ(FXGUI_SetAutoParameterValue(o, 0, 1.0f), 0);
  ASSERT_EQ(FXGUI_CommitAutoParameters(o), 0);
  // Exactly one call: creating the object, providing the information and setting the value sent
  // nothing, the commit did.
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].code, FXCB_DSPPARAM);
  EXPECT_EQ(g_calls[0].index, 0);
  EXPECT_EQ(g_calls[0].kinds, 0u);  // the first goes whole
  // Pushing a block does not clear the pending flag; in the polled tests it is
  // FXGUI_AskForNewDSPParam that does.
  EXPECT_EQ(o->pending, 1);
  ASSERT_EQ(FXGUI_SetAutoParameterValue(o, 0, 0.0f), 0);
  FXGUI_CommitAutoParameters(o);
  EXPECT_EQ(g_calls.back().kinds, 1u);
  // Leaving bypass brings word 0 back from 0 to the gain of 1.0 and touches no other word, hence
  // one record of six bytes.
  EXPECT_EQ(g_calls.back().data.size(), 6u);
  FXGUI_ResetContext(o, 0);
  EXPECT_EQ(g_calls.back().kinds, 0u);  // a reset is always whole
}

TEST_F(Fxgui, DeltaEncodingAndDenormals) {
  std::uint8_t a[8] = {}, b[8] = {}, out[8];
  // With a length of 4 the answer is -1 although the blocks are equal; with 8, equal blocks give
  // an empty list.
  EXPECT_EQ(FXPLUG_EncodeDelta(a, b, out, 4), -1);
  EXPECT_EQ(FXPLUG_EncodeDelta(a, b, out, 8), 0);
  // Applying the records to the previous block always gives the new one, or the list does
  // not fit and a whole block goes.
  std::mt19937 rng(7);
  // The generator has a fixed seed, so a failing round comes back on the next run.
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> prev(96), now, buf(96);
    for (auto& x : prev) x = static_cast<std::uint8_t>(rng());
    now = prev;
    const int changes = static_cast<int>(rng() % 24);
    // The mask runs from 1 to 255 and is never 0, so each step really alters its byte. Two steps
    // can still hit the same byte and cancel out, so the changed words are counted by comparison
    // below.
    for (int c = 0; c < changes; ++c) now[(rng() % 24) * 4 + rng() % 4] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    int changed = 0;
    for (int w = 0; w < 24; ++w) changed += std::memcmp(&prev[4 * w], &now[4 * w], 4) != 0;
    const int n = FXPLUG_EncodeDelta(now.data(), prev.data(), buf.data(), 96);
    // The list may not be longer than the block itself: 96 bytes hold 16 records of six, and a
    // 17th would need 102.
    if (changed > 96 / 6) {
      EXPECT_EQ(n, -1);
      continue;
    }
    ASSERT_EQ(n, changed * 6);
    std::vector<std::uint8_t> applied = prev;
    // Starting at -1 lets the first record have offset 0 while offsets still have to rise
    // strictly.
    int last = -1;
    for (int r = 0; r < n; r += 6) {
      const int off = buf[r] | buf[r + 1] << 8;
      EXPECT_EQ(off % 4, 0);
      EXPECT_GT(off, last);
      last = off;
      std::memcpy(&applied[off], &buf[r + 2], 4);
    }
    EXPECT_EQ(applied, now);
  }
  // Magnitudes below 1e-30 become 0, with either sign; 1e-30 itself is kept.
  EXPECT_EQ(FXPLUG_FlushDenormal(1e-31f), 0.0f);
  EXPECT_EQ(FXPLUG_FlushDenormal(-1e-31f), 0.0f);
  EXPECT_EQ(FXPLUG_FlushDenormal(1e-30f), 1e-30f);
}

TEST_F(Fxgui, Automation) {
  FxObject* o = Make();
  AutoParameterDesc row;
  // Each bad argument has its own code: -3 for an index past the last row, -2 for a negative one,
  // -4 for a null output.
  EXPECT_EQ(FXGUI_GetAutoParameterDesc(o, 2, &row), -3);
  EXPECT_EQ(FXGUI_GetAutoParameterDesc(o, -1, &row), -2);
  EXPECT_EQ(FXGUI_GetAutoParameterDesc(o, 0, nullptr), -4);
  ASSERT_EQ(FXGUI_GetAutoParameterDesc(o, 0, &row), 0);
  EXPECT_STREQ(row.name, "Bypass");
  FXGUI_DSPParamMessage m;
  FXGUI_AskForNewDSPParam(o, &m);
  // Bypass is not rounded to the nearest end: 0.4 switches it on and reads back as 1.0, and -5
  // switches it off.
  EXPECT_EQ(FXGUI_SetAutoParameterValue(o, 0, 0.4f), 0);
  EXPECT_TRUE(o->bypass());
  float v = -1;
  EXPECT_EQ(FXGUI_GetAutoParameterValue(o, 0, &v), 0);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(FXGUI_SetAutoParameterValue(o, 0, -5.0f), 0);
  EXPECT_FALSE(o->bypass());
  // Setting values without a commit leaves no block pending.
  EXPECT_EQ(o->pending, 0);
  EXPECT_EQ(FXGUI_SetAutoParameterValue(o, 1, NAN), -4);
  EXPECT_EQ(FXGUI_GetAutoParameterValue(o, 1, &v), 0);
  EXPECT_EQ(v, 1.0f);  // unchanged
  // The effect's own setter stores whatever it is given, so the limit of 2.0 from the row is
  // applied before the setter runs.
  EXPECT_EQ(FXGUI_SetAutoParameterValue(o, 1, 9.0f), 0);
  FXGUI_GetAutoParameterValue(o, 1, &v);
  EXPECT_EQ(v, 2.0f);  // clamped
  EXPECT_EQ(FXGUI_GetAutoParameterValue(o, 1, nullptr), -4);
}

TEST_F(Fxgui, ConsoleRemote) {
  FxObject* o = Make();
  GenericRemoteDesc row;
  ASSERT_EQ(FXGUI_GenericRemoteGetDesc(o, 1, &row), 0);
  EXPECT_EQ(row.index, 1u);
  EXPECT_STREQ(row.name, "Gain");
  EXPECT_EQ(FXGUI_GenericRemoteGetDesc(o, 3, &row), -1);
  EXPECT_EQ(FXGUI_GenericRemoteGetDesc(o, 0, nullptr), -2);
  EXPECT_EQ(FXGUI_GenericRemoteGetLastTouched(o, &row), -3);
  EXPECT_EQ(FXGUI_GenericRemoteAskForNew(o), -1);
  // The value counts steps of 0.1, so five steps take the gain from 1.0 to 1.5. That reads as the
  // text 1.5 and, on a range of 0 to 2, as position 0.75.
  ASSERT_EQ(FXGUI_GenericRemoteSendValue(o, 1, 0, 5.0f), 0);
  GenericRemoteValue val;
  ASSERT_EQ(FXGUI_GenericRemoteGetValue(o, 1, 0, &val), 0);
  EXPECT_STREQ(val.text, "1.5");
  EXPECT_FLOAT_EQ(val.position, 0.75f);
  // A change is reported once: the first ask answers 0 and clears it, the second answers -1.
  EXPECT_EQ(FXGUI_GenericRemoteAskForNew(o), 0);
  EXPECT_EQ(FXGUI_GenericRemoteAskForNew(o), -1);
  // RemoteSend never returns -4, so NaN is stopped before it. Its std::clamp would have passed NaN
  // on into the gain.
  EXPECT_EQ(FXGUI_GenericRemoteSendValue(o, 1, 0, NAN), -4);
  FXGUI_GenericRemoteGetValue(o, 1, 0, &val);
  EXPECT_STREQ(val.text, "1.5");
  EXPECT_EQ(FXGUI_GenericRemoteSendValue(o, 1, 9, 1.0f), -1);
  EXPECT_EQ(FXGUI_GenericRemoteGetValue(o, 3, 0, &val), -1);
  EXPECT_EQ(FXGUI_GenericRemoteGetValue(o, 1, 0, nullptr), -4);
  // The bypass key toggles the bypass word.
  ASSERT_EQ(FXGUI_GenericRemoteSendValue(o, 2, 0, 0.0f), 0);
  EXPECT_TRUE(o->bypass());
  FXGUI_GenericRemoteGetValue(o, 2, 0, &val);
  EXPECT_STREQ(val.text, "On");
  EXPECT_EQ(val.position, 1.0f);
  EXPECT_EQ(FXGUI_GenericRemoteSendValue(nullptr, 2, 0, 0.0f), -2);
}

TEST_F(Fxgui, RealTimeDataAndMeters) {
  FxObject* o = Make();
  EXPECT_EQ(FXGUI_GetNbRTData(o), 8);  // bytes: two values
  // As a float this constant rounds to 2 to the power of 31, which counts as full scale, or 0 dB.
  const float full[2] = {2147483647.0f, 0.0f};
  EXPECT_EQ(FXGUI_SendRTData(o, 7, full), -1);
  EXPECT_EQ(o->peaks[0], 0.0f);
  EXPECT_EQ(FXGUI_SendRTData(o, 8, nullptr), -2);
  ASSERT_EQ(FXGUI_SendRTData(o, 8, full), 0);
  ASSERT_EQ(testplug::g_levels.size(), 2u);
  // The level is taken before the decay: it shows 0 dB although the stored peak has already
  // dropped to 0.9 when the call returns. The next silent call takes that to 0.81.
  EXPECT_NEAR(testplug::g_levels[0], 0.0f, 1e-3f);
  EXPECT_EQ(testplug::g_levels[1], -100.0f);
  EXPECT_FALSE(o->overload);
  EXPECT_NEAR(o->peaks[0], 0.9f, 1e-6f);  // decayed by the release factor
  const float none[2] = {0.0f, 0.0f};
  ASSERT_EQ(FXGUI_SendRTData(o, 8, none), 0);
  EXPECT_NEAR(o->peaks[0], 0.81f, 1e-6f);
  // About 1.86 times full scale, so the overload flag is set.
  const float over[2] = {4.0e9f, 0.0f};
  ASSERT_EQ(FXGUI_SendRTData(o, 8, over), 0);
  EXPECT_TRUE(o->overload);
}

TEST_F(Fxgui, NonFiniteRealTimeValuesAreDropped) {
  FxObject* o = Make();
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // If an infinity entered the peak hold, no multiplication by the release factor could ever bring
  // it down again.
  const float garbage[2] = {inf, nan};
  ASSERT_EQ(FXGUI_SendRTData(o, 8, garbage), 0);
  EXPECT_EQ(testplug::g_levels, (std::vector<float>{-100.0f, -100.0f}));
  EXPECT_FALSE(o->overload);
  // An overload followed by nothing but infinities lets the lamp go out as the hold decays.
  const float over[2] = {4.0e9f, -inf};
  ASSERT_EQ(FXGUI_SendRTData(o, 8, over), 0);
  EXPECT_TRUE(o->overload);
  // The hold starts near 1.86 and loses a tenth per call, so it falls below 1 at the sixth call
  // and is about 0.65 at the tenth.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(FXGUI_SendRTData(o, 8, garbage), 0);
  EXPECT_FALSE(o->overload);
  ASSERT_EQ(testplug::g_levels.size(), 2u);
  EXPECT_TRUE(std::isfinite(testplug::g_levels[0]));
  EXPECT_LT(testplug::g_levels[0], 0.0f);
  EXPECT_EQ(testplug::g_levels[1], -100.0f);
}

TEST_F(Fxgui, ViewsOpenCloseAndTheBypassButtons) {
  FxObject* o = Make();
  EXPECT_EQ(FXGUI_OpenMainView(o, Parent(), 0, 50, 200, 120), 0);
  EXPECT_EQ(FXGUI_OpenMiniView(o, Parent(), 0, 300, 297, 59), 0);
  ASSERT_TRUE(ui::IsWindowVisible(o->main_view));
  // Opening a view that is already open moves it to the new place and answers 1 instead of 0.
  EXPECT_EQ(FXGUI_OpenMainView(o, Parent(), 10, 60, 200, 120), 1);
  EXPECT_EQ(ui::GetWindowRect(o->main_view).left, 10);
  ui::ProcessMessages();
  // A click on the mini view's bypass button: bypass on, block pending, automation value,
  // the main view's button follows, the remote hears of it.
  FXGUI_DSPParamMessage m;
  // Takes the first block, so the pending flag checked below is due to the click.
  FXGUI_AskForNewDSPParam(o, &m);
  const ui::Point b = ui::ClientToScreen(o->mini_bypass, ui::Point{3, 3});
  ui::InjectClick(b);
  ui::ProcessMessages();
  EXPECT_TRUE(o->bypass());
  EXPECT_EQ(o->pending, 1);
  EXPECT_EQ(ZR2CTL_SendCommand(o->main_bypass, ZR2CTL_CMD_GETVALUE, 0), 1.0f);
  std::vector<int> codes;
  for (const auto& c : g_calls) codes.push_back(c.code);
  EXPECT_EQ(codes, (std::vector<int>{FXCB_AUTO_TOUCH, FXCB_AUTO_VALUE, FXCB_AUTO_RELEASE}));
  EXPECT_EQ(FXGUI_GenericRemoteAskForNew(o), 0);
  GenericRemoteDesc row;
  ASSERT_EQ(FXGUI_GenericRemoteGetLastTouched(o, &row), 0);
  EXPECT_EQ(row.index, 0u);
  // Closing keeps the context; closing again answers 1; destroying closes what is open.
  EXPECT_EQ(FXGUI_CloseMainView(o), 0);
  EXPECT_EQ(FXGUI_CloseMainView(o), 1);
  EXPECT_TRUE(o->bypass());
  // The id is saved first because the object cannot be read after it is destroyed.
  const ui::WindowId mini = o->mini_view;
  FXGUI_Destroy(o);
  // The handle is spent, so it is taken off the list that TearDown works through.
  made_.clear();
  EXPECT_FALSE(ui::IsWindow(mini));
}

TEST_F(Fxgui, MiniViewMouseReachesTheHostOnlyWhenAsked) {
  FxObject* o = Make();
  ASSERT_EQ(FXGUI_OpenMiniView(o, Parent(), 0, 300, 297, 59), 0);
  ui::ProcessMessages();
  // With the mini view at (0, 300), this screen point is (50, 10) inside it.
  ui::InjectClick(ui::Point{50, 310});
  ui::ProcessMessages();
  EXPECT_TRUE(g_calls.empty());
  FXGUI_ProvideInformations(o, 3, 1, nullptr);
  ui::AdvanceTime(1000);  // the earlier click is no first half of a double
  ui::InjectClick(ui::Point{50, 310});
  ui::InjectClick(ui::Point{50, 310});
  ui::ProcessMessages();
  std::vector<int> codes;
  for (const auto& c : g_calls) codes.push_back(c.code);
  // The first click gives 300 and 301 for press and release. The second follows without a pause,
  // so its press counts as a double click and arrives as 302.
  EXPECT_EQ(codes, (std::vector<int>{300, 301, 302, 301}));
  // The position is packed into one integer, x in the low 16 bits and y above them.
  EXPECT_EQ(g_calls[0].index, 50 | 10 << 16);
  // The display area passes its clicks on in the mini view's coordinates.
  g_calls.clear();
  ui::AdvanceTime(1000);
  // This is (120, 20) in the mini view, inside the display rectangle that starts at (112, 4).
  ui::InjectClick(ui::Point{120, 320});
  ui::ProcessMessages();
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls[0].code, 300);
  EXPECT_EQ(g_calls[0].index, 120 | 20 << 16);
}

TEST_F(Fxgui, MiniViewKeysReachTheParentOnlyWhenAsked) {
  // Static, because the window procedure is a lambda without captures and could not reach an
  // ordinary local. It is cleared in case the test runs again in the same process.
  static std::vector<unsigned> keys;
  keys.clear();
  ui::SetWindowProc(host_, [](ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) -> ui::LResult {
    if (m == ui::msg::kKeyDown) keys.push_back(static_cast<unsigned>(wp));
    return ui::DefaultWindowProc(w, m, wp, lp);
  });
  FxObject* o = Make();
  ASSERT_EQ(FXGUI_OpenMiniView(o, Parent(), 0, 300, 297, 59), 0);
  ui::SetFocus(o->mini_bypass);  // the bypass button passes its keys to the mini view
  ui::InjectKey('Q');
  ui::ProcessMessages();
  EXPECT_TRUE(keys.empty());
  FXGUI_ProvideInformations(o, FXGUI_PROVIDE_MINI_KEYS, 1, nullptr);
  ui::InjectKey('Q');
  ui::ProcessMessages();
  EXPECT_EQ(keys, (std::vector<unsigned>{'Q'}));
  EXPECT_FALSE(o->bypass());  // a key never presses the bypass
}

TEST_F(Fxgui, AboutBoxSwitchesConsoleModeAndCloses) {
  FxObject* o = Make();
  ASSERT_EQ(FXGUI_OpenMainView(o, Parent(), 0, 50, 200, 120), 0);
  ui::ProcessMessages();
  // The script has to be queued before the click, since the box runs its own modal loop and the
  // lines after the click wait until it closes.
  ui::PushModalScript([&](ui::ModalContext& m) {
    const ui::Rect r = ui::GetWindowRect(m.window());
    EXPECT_EQ(r.Width(), 304);
    ui::InjectClick(ui::Point{r.left + 40, r.top + 340});  // console mode on, stays open
    ui::InjectKey(ui::key::kEscape);
  });
  // With the main view at (0, 50) this is (170, 10) inside it, within the logo rectangle of (150,
  // 0) to (200, 30).
  ui::InjectClick(ui::Point{170, 60});  // the logo
  ui::ProcessMessages();
  EXPECT_EQ(ZR2CTL_GetConsoleMode(), 1);
  EXPECT_EQ(FXPLUG_AboutBox(), ui::kNoWindow);
  // Shows that the script was really used; if the box had not opened, the checks inside the script
  // would have been skipped unnoticed.
  EXPECT_EQ(ui::PendingModalScripts(), 0u);
}

// The host's main loop runs behind a menu of the plug-in: closing the view it stands over
// ends it with 0, and nothing is posted to the control that is gone.
TEST_F(Fxgui, AMenuEndsWithTheViewTheHostClosesBehindIt) {
  FxObject* o = Make();
  ASSERT_EQ(FXGUI_OpenMainView(o, Parent(), 0, 50, 200, 120), 0);
  ui::ProcessMessages();
  ZR2CTL_Menu* menu = ZR2CTL_MenuCreate();
  ZR2CTL_MenuAdd(menu, 0, 10, "Ten", nullptr, nullptr, 0);
  int passes = 0;
  ui::SetIdleHandler([&] {
    // Closes the view on the second pass, while ZR2CTL_MenuTrack below has not yet returned.
    if (++passes == 2) FXGUI_CloseMainView(o);
    return false;
  });
  ui::PushModalScript([](ui::ModalContext&) {});
  EXPECT_EQ(ZR2CTL_MenuTrack(o->main_view, ZR2CTL_MENU_POST_COMMAND, 150, 150, menu), 0);
  // The handler refers to locals of this test, so it must be gone before they are.
  ui::ClearIdleHandler();
  ui::ProcessMessages();
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(ZR2CTL_MenuWindow(), ui::kNoWindow);
  ZR2CTL_MenuFree(menu);
}

TEST_F(Fxgui, AHostBindsTheLibraryByName) {
  // The loaded library has its own state, separate from the copy linked into this program, so it
  // needs its own init and end.
  auto opened = plat::sys::Library::Open(TESTPLUG);
  ASSERT_TRUE(opened) << opened.error();
  plat::sys::Library lib = std::move(opened).value();
  const char* required[] = {"FXGUI_GetPlugInformation", "FXGUI_Init", "FXGUI_Create", "FXGUI_End",
                            "FXGUI_OpenMainView", "FXGUI_CloseMainView", "FXGUI_GetNbRTData", "FXGUI_SendRTData",
                            "FXGUI_ProvideInformations", "FXGUI_AskForNewDSPParam", "FXGUI_AskForAllDSPParam",
                            "FXGUI_OpenMiniView", "FXGUI_CloseMiniView", "FXGUI_GetContextSize", "FXGUI_GetContext",
                            "FXGUI_SetContext", "FXGUI_ResetContext", "FXGUI_Destroy",
                            "FXGUI_Config_SetCurrentSampleRate"};
  for (const char* name : required) EXPECT_NE(lib.Find(name), nullptr) << name;
  for (const char* name : {"FXGUI_GenericRemoteSendValue", "FXGUI_GenericRemoteGetValue", "FXGUI_GenericRemoteAskForNew"})
    EXPECT_NE(lib.Find(name), nullptr) << name;
  // Nothing of the framework or the control library is visible.
  for (const char* name : {"ZR2CTL_Init", "FXPLUG_Definition", "FXPLUG_ParametersChanged", "plat_module_anchor"})
    EXPECT_EQ(lib.Find(name), nullptr) << name;
  auto info = lib.FindFunction<FXGUI_GetPlugInformation_Fn>("FXGUI_GetPlugInformation");
  auto init = lib.FindFunction<FXGUI_Init_Fn>("FXGUI_Init");
  auto create = lib.FindFunction<FXGUI_Create_Fn>("FXGUI_Create");
  auto provide = lib.FindFunction<FXGUI_ProvideInformations_Fn>("FXGUI_ProvideInformations");
  auto ask_all = lib.FindFunction<FXGUI_AskForDSPParam_Fn>("FXGUI_AskForAllDSPParam");
  auto ask_new = lib.FindFunction<FXGUI_AskForDSPParam_Fn>("FXGUI_AskForNewDSPParam");
  auto nb_rt = lib.FindFunction<FXGUI_Handle_Fn>("FXGUI_GetNbRTData");
  auto send_rt = lib.FindFunction<FXGUI_SendRTData_Fn>("FXGUI_SendRTData");
  auto destroy = lib.FindFunction<FXGUI_Handle_Fn>("FXGUI_Destroy");
  auto end = lib.FindFunction<FXGUI_End_Fn>("FXGUI_End");
  std::uint8_t arch[FXGUI_ARCH_SIZE];
  ASSERT_EQ(info(0, arch), 0);
  ASSERT_EQ(init(nullptr), 0);
  PlugInDescriptor desc;
  ASSERT_EQ(info(1, &desc), 0);
  EXPECT_STREQ(desc.name, "Testplug");
  void* h = create(1, Host, nullptr);
  ASSERT_NE(h, nullptr);
  // Kinds 1 to 4 must all be accepted by the effect, whether or not it makes use of them.
  for (int kind = 1; kind <= 4; ++kind) EXPECT_EQ(provide(h, kind, 1, nullptr), 0);
  FXGUI_DSPParamMessage m;
  ASSERT_EQ(ask_all(h, &m), 0);
  EXPECT_EQ(m.a_length, testplug::kBlockSize);
  // Asking for the whole block first did not use up the pending flag, so this ask still succeeds
  // and the next one answers -1.
  EXPECT_EQ(ask_new(h, &m), 0);
  EXPECT_EQ(ask_new(h, &m), -1);
  const int n = nb_rt(h);
  // The count is in bytes, hence the division by four to get the number of floats.
  std::vector<float> values(static_cast<std::size_t>(n / 4), 1000.0f);
  EXPECT_EQ(send_rt(h, n, values.data()), 0);
  // The library's objects are its own: this program's copy does not know them.
  EXPECT_EQ(FXGUI_Destroy(h), -1);
  EXPECT_EQ(destroy(h), 0);
  EXPECT_EQ(destroy(h), -1);
  EXPECT_EQ(end(), 0);
}

}  // namespace
