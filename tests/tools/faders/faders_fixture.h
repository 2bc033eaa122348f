#pragma once
// The fader form on the headless window system with a virtual clock, a seeded random source
// and the recording surface library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/screen.h"
#include "platform/sys/process.h"
#include "platform/sys/random.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "tests/platform/sys/test_support.h"
#include "tests/tools/faders/fake_desk.h"
#include "tools/faders/desk_binding.h"
#include "tools/faders/fader_test.h"
#include "tools/faders/faders_form.h"

namespace fadertest {

class FadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    fakedesk::Reset();
    Faders_Start();
    // The test folder has no ../desk: the start shows the binding message once.
    start_boxes_ = Boxes();
    plat::sys::SeedRandom(1234);
  }
  void TearDown() override {
    for (const auto& s : stalls_) ADD_FAILURE() << "stall: " << s;
    Faders_DestroyForms();
    Desk_Unbind();
    plat::ui::ResetWindowSystem();
    (void)plat::ui::TakeShownMessageBoxes();
    plat::sys::SetProcessRecording(false);
    plat::ui::SetStallHandler(nullptr);
    plat::ui::UseVirtualClock(false);
  }

  static void BindFake() { ASSERT_EQ(Desk_BindFrom(&fakedesk::Lookup()), 0); }

  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : plat::ui::TakeShownMessageBoxes()) out.push_back(b.text);
    return out;
  }

  // Sets the form up and starts; false when the test did not start.
  static bool Start(int faders, const std::string& n, int margin = 0, int interval = 1000) {
    Form1->cardSel->SetItemIndex(faders == 48 ? 0 : 1);
    Form1->nv->SetText(n);
    Form1->ivErrorSpin->SetValue(margin);
    Form1->TimeSpin->SetValue(interval);
    Form1->confirmbtnClick();
    return Form1->running();
  }
  // Ticks until the test ends (at most N + 1 ticks).
  static void RunToEnd() {
    for (int i = 0; i <= Form1->positions() + 1 && Form1->running(); ++i) plat::ui::AdvanceTime(Form1->interval());
  }

  static int Count(int fader, int result) {
    int n = 0;
    for (int p = 0; p < kPositions; ++p) n += FaderRecords()[static_cast<std::size_t>(fader)].Result(p) == result;
    return n;
  }
  static std::string Percent(int fader) {
    const auto* l = Form1->percent_labels[static_cast<std::size_t>(fader)];
    return l->visible() ? l->caption() : "hidden";
  }

  // The colour on the screen at a control's client point.
  static plat::gfx::Rgb Pixel(const plat::ui::Control* c, plat::ui::Point p) {
    plat::ui::ProcessMessages();
    const plat::gfx::Image screen = plat::ui::ComposeScreen();
    const plat::ui::Point s = c->ClientToScreenPoint(p);
    const std::uint32_t px = screen.At(s.x, s.y);
    return plat::gfx::Rgb{static_cast<std::uint8_t>((px >> 16) & 0xFF), static_cast<std::uint8_t>((px >> 8) & 0xFF),
                          static_cast<std::uint8_t>(px & 0xFF)};
  }
  // The cell of a fader and a pair of positions (row), at its centre.
  static plat::gfx::Rgb Cell(int fader, int row) { return Pixel(Form1->DGrid, {fader * 8 + 4, row * 3 + 1}); }
  static void Save(const std::string& name) {
    plat::ui::ProcessMessages();
    EXPECT_TRUE(plat::ui::SaveScreenPng(std::string(DK_DIST) + "/../faders_" + name + ".png").ok()) << name;
  }

  systest::ScopedSettings settings_;
  std::vector<std::string> stalls_;
  std::vector<std::string> start_boxes_;
};

}  // namespace fadertest
