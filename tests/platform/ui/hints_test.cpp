// Hints: the tooltip after the mouse rests on a control, and the status bar that shows them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/components.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

class Hints : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    UseVirtualClock(true);
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    form_ = std::make_unique<Form>();
    form_->SetBorderStyle(BorderStyle::None);
    form_->SetBounds(Rect{0, 0, 400, 300});
    save_ = std::make_unique<PushButton>(form_.get());
    save_->SetBounds(Rect{10, 10, 90, 35});
    save_->hint = "Saves the show";
    panel_ = std::make_unique<Panel>(form_.get());
    panel_->SetBounds(Rect{100, 10, 300, 100});
    panel_->hint = "Keep pressed to \r\napply preset in all pages";
    label_ = std::make_unique<Label>(panel_.get());  // no hint of its own
    label_->SetBounds(Rect{10, 10, 60, 30});
    bare_ = std::make_unique<Panel>(form_.get());
    bare_->SetBounds(Rect{10, 120, 90, 160});
    status_ = std::make_unique<StatusBar>(form_.get());
    status_->auto_hint = true;
    form_->Show();
    ProcessMessages();
  }
  void TearDown() override {
    status_.reset();
    bare_.reset();
    label_.reset();
    panel_.reset();
    save_.reset();
    form_.reset();
    Form::SetMainForm(nullptr);
    ResetWindowSystem();
  }
  static void MoveTo(const Control& c, Point p = Point{5, 5}) {
    InjectMouseMove(c.ClientToScreenPoint(p));
    ProcessMessages();
  }
  // The tooltip on the screen; kNoWindow while none shows.
  static WindowId TipWindow() {
    for (WindowId w : GetTopLevelWindows())
      if (GetClassName(w) == kHintWindowClass && IsWindowVisible(w)) return w;
    return kNoWindow;
  }
  static std::string Tip() { return GetWindowText(TipWindow()); }
  std::unique_ptr<Form> form_;
  std::unique_ptr<PushButton> save_;
  std::unique_ptr<Panel> panel_;
  std::unique_ptr<Label> label_;
  std::unique_ptr<Panel> bare_;
  std::unique_ptr<StatusBar> status_;
};

TEST_F(Hints, ATooltipShowsAfterThePauseAndTheStatusBarAtOnce) {
  MoveTo(*save_);
  EXPECT_EQ(status_->simple_text, "Saves the show");
  AdvanceTime(kHintPauseMs - 10);
  EXPECT_EQ(Tip(), "");
  AdvanceTime(20);
  EXPECT_EQ(Tip(), "Saves the show");
  // Below the cursor, on top of the form.
  const Rect tip = GetWindowRect(TipWindow());
  EXPECT_EQ(GetTopLevelWindows().front(), TipWindow());
  EXPECT_GT(tip.top, save_->ClientToScreenPoint(Point{5, 5}).y);
  // From one tip to the next without the pause; a child without a hint shows its parent's.
  MoveTo(*label_);
  EXPECT_EQ(Tip(), panel_->hint);
  EXPECT_EQ(status_->simple_text, "Keep pressed to apply preset in all pages") << "on one line";
  // A control without a hint: no tooltip, and the status bar shows its panels again.
  MoveTo(*bare_);
  EXPECT_EQ(Tip(), "");
  EXPECT_FALSE(status_->simple_panel);
  AdvanceTime(kHintPauseMs * 2);
  EXPECT_EQ(Tip(), "");
}

TEST_F(Hints, ATooltipGoesOnAPressWhenTheMouseLeavesAndAfterAWhile) {
  MoveTo(*save_);
  AdvanceTime(kHintPauseMs + 10);
  ASSERT_EQ(Tip(), "Saves the show");
  AdvanceTime(kHintHideMs);
  EXPECT_EQ(Tip(), "") << "hidden after a while";

  MoveTo(*panel_, Point{150, 50});
  AdvanceTime(kHintPauseMs + 10);
  ASSERT_NE(Tip(), "");
  InjectMouseDown(panel_->ClientToScreenPoint(Point{150, 50}));
  InjectMouseUp(panel_->ClientToScreenPoint(Point{150, 50}));
  ProcessMessages();
  EXPECT_EQ(Tip(), "") << "a press";
  AdvanceTime(kHintPauseMs * 2);
  EXPECT_EQ(Tip(), "") << "not again on the same control";

  MoveTo(*save_);
  AdvanceTime(kHintPauseMs + 10);
  ASSERT_EQ(Tip(), "Saves the show");
  InjectMouseMove(Point{600, 500});  // off the form, onto the desktop
  ProcessMessages();
  AdvanceTime(200);
  EXPECT_EQ(Tip(), "") << "the mouse left";
}

TEST_F(Hints, WithoutShowHintOnlyTheStatusBarShowsIt) {
  save_->show_hint = false;
  MoveTo(*save_);
  AdvanceTime(kHintPauseMs * 2);
  EXPECT_EQ(Tip(), "");
  EXPECT_EQ(status_->simple_text, "Saves the show");
  // A control that goes takes its tooltip with it.
  MoveTo(*panel_, Point{150, 50});
  AdvanceTime(kHintPauseMs + 10);
  ASSERT_NE(Tip(), "");
  label_.reset();
  panel_.reset();
  EXPECT_EQ(Tip(), "");
}

// A disabled toolbar button takes no click, yet its hint shows as an enabled one's does.
TEST_F(Hints, ADisabledToolButtonStillShowsItsHint) {
  ToolBar bar(form_.get());
  bar.SetBounds(Rect{10, 200, 300, 226});
  ToolButton& scan = bar.AddButton("Scan", "Scans the network");
  scan.SetEnabled(false);
  int clicks = 0;
  scan.on_click = [&] { ++clicks; };
  std::string bar_hint;
  bar.on_hint = [&](const std::string& h) { bar_hint = h; };
  ProcessMessages();
  MoveTo(scan);
  EXPECT_EQ(status_->simple_text, "Scans the network");
  EXPECT_EQ(bar_hint, "Scans the network");
  AdvanceTime(kHintPauseMs + 10);
  EXPECT_EQ(Tip(), "Scans the network");
  AdvanceTime(300);
  EXPECT_EQ(Tip(), "Scans the network") << "still under the mouse";
  InjectClick(scan.ClientToScreenPoint(Point{5, 5}));
  ProcessMessages();
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace plat::ui
