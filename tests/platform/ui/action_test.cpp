// Actions refreshed when idle, and the scroll bar as a control of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/action.h"
#include "platform/ui/application.h"
#include "platform/ui/components.h"
#include "platform/ui/form.h"
#include "platform/ui/pie_chart.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_bar_control.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

// Gives a test a fresh window system on virtual time and a borderless 300 by 200 form at the
// origin. A reported stall fails the test.
class Actions : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    UseVirtualClock(true);
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    form_ = std::make_unique<Form>();
    form_->SetBorderStyle(BorderStyle::None);
    form_->SetBounds(Rect{0, 0, 300, 200});
  }
  void TearDown() override {
    // The form goes first, while the window system it belongs to is still there; the reset comes
    // last.
    form_.reset();
    Form::SetMainForm(nullptr);
    ResetWindowSystem();
  }
  std::unique_ptr<Form> form_;
};

// Two idle passes drive this test. In the first, on_update has already run with selected false, so
// the button is disabled; the handler then sets selected and posts a message to bring about a
// second pass. There the update enables the action and its button before Terminate ends Run.
TEST_F(Actions, UpdatedWhenIdleAndBoundControlsFollow) {
  PushButton button(form_.get());
  bool selected = false;
  Action configure;
  configure.Bind(&button);
  configure.on_update = [&](Action& a) { a.SetEnabled(selected); };
  int runs = 0;
  configure.on_execute = [&] { ++runs; };
  int idle_calls = 0;
  SetIdleHandler([&] {
    ++idle_calls;
    if (idle_calls == 1) {
      EXPECT_FALSE(button.enabled());  // updated before the idle handler
      selected = true;
      PostMessage(form_->Handle(), msg::kUser, 0, 0);  // one more pass through the loop
      return true;
    }
    Terminate();
    return true;
  });
  ui::Run();
  EXPECT_TRUE(configure.enabled());
  EXPECT_TRUE(button.enabled());
  EXPECT_TRUE(configure.Execute());
  // A disabled action refuses to execute, so runs stays at 1.
  configure.SetEnabled(false);
  EXPECT_FALSE(configure.Execute());
  EXPECT_EQ(runs, 1);
}

TEST_F(Actions, ScrollBarControlMovesWithinItsRangeAndLetsTheHandlerDecide) {
  ScrollBarControl bar(form_.get(), ScrollBarKind::Vertical);
  bar.SetBounds(Rect{284, 0, 300, 200});
  bar.SetRange(1, 10);
  EXPECT_EQ(bar.position(), 1);
  form_->Show();
  ProcessMessages();
  std::vector<int> codes;
  // The handler gets the proposed position by reference, before the bar takes it. The second line
  // down proposes 3 and the handler makes it 4, so the bar goes from 2 to 4.
  bar.on_scroll = [&](int code, int& pos) {
    codes.push_back(code);
    if (pos == 3) pos = 4;  // the handler may change where it goes
  };
  SendMessage(bar.Handle(), msg::kVScroll, scroll::kLineDown, 0);
  EXPECT_EQ(bar.position(), 2);
  SendMessage(bar.Handle(), msg::kVScroll, scroll::kLineDown, 0);
  EXPECT_EQ(bar.position(), 4);
  SendMessage(bar.Handle(), msg::kVScroll, scroll::kBottom, 0);
  EXPECT_EQ(bar.position(), 10);
  // Already at the top of the range, a further line down must leave it at 10.
  SendMessage(bar.Handle(), msg::kVScroll, scroll::kLineDown, 0);
  EXPECT_EQ(bar.position(), 10);
  // A press on the lower arrow, injected at the bar's bottom.
  bar.SetPosition(5);
  const Rect wr = GetWindowRect(bar.Handle());
  // Four pixels above the bottom edge lies within the lower arrow, so the click acts as one line
  // down, from 5 to 6.
  InjectClick(Point{wr.left + 5, wr.bottom - 4});
  ProcessMessages();
  EXPECT_EQ(bar.position(), 6);
  EXPECT_EQ(codes.front(), scroll::kLineDown);
}

TEST_F(Actions, PieSlicesGoClockwiseFromTwelveInProportion) {
  PieChart pie(form_.get());
  pie.SetBounds(Rect{0, 0, 101, 101});
  // The negative value takes no share: the total is 1 + 3 = 4, so red gets a quarter of the circle
  // and blue the other three.
  pie.SetSlices({{1, gfx::Rgb{255, 0, 0}}, {3, gfx::Rgb{0, 0, 255}}, {-2, gfx::Rgb{0, 255, 0}}});
  form_->Show();
  ProcessMessages();
  const gfx::Image& screen = ComposeScreen();
  const Point origin = ClientToScreen(form_->Handle(), Point{0, 0});
  struct Probe {
    Point p;
    int slice;
  };
  // The first quarter (twelve to three o'clock) is red; the rest blue.
  for (const Probe& probe : {Probe{{70, 30}, 0}, Probe{{30, 30}, 1}, Probe{{70, 70}, 1}, Probe{{30, 70}, 1}}) {
    // Hit testing and painting must agree at the same point. The pie sits at the form's client
    // origin, so adding that origin turns a probe into a screen position.
    EXPECT_EQ(pie.SliceAt(probe.p), probe.slice);
    const gfx::Rgb want = probe.slice == 0 ? gfx::Rgb{255, 0, 0} : gfx::Rgb{0, 0, 255};
    EXPECT_EQ(screen.At(origin.x + probe.p.x, origin.y + probe.p.y), want.ToPixel());
  }
  // The centre is near (50, 50) and the radius at most about 50, while this point is some 68
  // pixels away.
  EXPECT_EQ(pie.SliceAt(Point{2, 2}), -1);  // a corner, outside the circle
}

}  // namespace
}  // namespace plat::ui
