// What a form's border and icons give the operator: sizing edges, the maximise box, the
// close box and the system menu with its keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/components.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

Point Centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    UseVirtualClock(true);
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }
  void TearDown() override {
    Form::SetMainForm(nullptr);
    ResetWindowSystem();
  }
  static void Drag(Point from, Point to) {
    InjectMouseMove(from);
    InjectMouseDown(from);
    InjectMouseMove(to);
    InjectMouseUp(to);
    ProcessMessages();
  }
  static void AltKey(int k) {
    InjectKeyDown(key::kAlt);
    InjectKey(k);
    InjectKeyUp(key::kAlt);
    ProcessMessages();
  }
  // The caption's boxes, from the right: close, then maximise.
  static Point CloseBox(const Form& f) {
    const Rect r = GetWindowRect(f.Handle());
    const FrameMetrics m = GetFrameMetrics();
    const int border = f.border_style() == BorderStyle::Sizeable ? m.size_border : m.border;
    return Point{r.right - border - 2 - (m.caption - 4) / 2, r.top + border + m.caption / 2};
  }
  static Point MaximizeBox(const Form& f) {
    const Point c = CloseBox(f);
    return Point{c.x - (GetFrameMetrics().caption - 4) - 2, c.y};
  }
};

TEST_F(Frames, TheOperatorSizesASizeableFormByItsEdgesWithinItsConstraints) {
  Form form;
  form.SetBounds(Rect{100, 100, 300, 250});
  form.constraints.max_width = 260;
  std::vector<std::pair<int, int>> asked;
  form.on_can_resize = [&](int& w, int& h, bool& allow) {
    asked.emplace_back(w, h);
    allow = h <= 200;
  };
  form.Show();
  const int b = GetFrameMetrics().size_border;
  // The bottom-right corner: both sizes follow, the width up to its most.
  Drag(Point{300 - 1, 250 - 1}, Point{400, 280});
  EXPECT_EQ(form.bounds(), (Rect{100, 100, 360, 281}));
  // The left edge: the right edge stays.
  Drag(Point{100, 180}, Point{150, 180});
  EXPECT_EQ(form.bounds(), (Rect{150, 100, 360, 281}));
  // The top edge to a height the form refuses: it keeps its size.
  Drag(Point{250, 100}, Point{250, 20});
  EXPECT_EQ(form.bounds(), (Rect{150, 100, 360, 281}));
  EXPECT_FALSE(asked.empty());
  // The size stays through hiding and showing.
  form.Hide();
  form.Show();
  EXPECT_EQ(form.bounds(), (Rect{150, 100, 360, 281}));
  EXPECT_EQ(form.ClientSize().width, 210 - 2 * b);

  // A single border has no sizing edges.
  Form fixed;
  fixed.SetBorderStyle(BorderStyle::Single);
  fixed.SetBounds(Rect{400, 300, 600, 400});
  fixed.Show();
  Drag(Point{599, 399}, Point{700, 500});
  EXPECT_EQ(fixed.bounds(), (Rect{400, 300, 600, 400}));
}

TEST_F(Frames, TheMaximiseBoxMaximisesAndRestores) {
  Form form;
  form.SetBounds(Rect{100, 100, 300, 250});
  form.Show();
  InjectClick(MaximizeBox(form));
  ProcessMessages();
  EXPECT_EQ(form.window_state, WindowState::Maximized);
  EXPECT_EQ(form.bounds(), GetWorkArea());
  EXPECT_TRUE(IsWindowMaximized(form.Handle()));
  // Maximised, the edges do not size.
  Drag(Point{799, 599}, Point{700, 500});
  EXPECT_EQ(form.bounds(), GetWorkArea());
  InjectClick(MaximizeBox(form));
  ProcessMessages();
  EXPECT_EQ(form.window_state, WindowState::Normal);
  EXPECT_EQ(form.bounds(), (Rect{100, 100, 300, 250}));
  EXPECT_FALSE(IsWindowMaximized(form.Handle()));

  // Only a sizeable form has the box: a single border's is caption.
  Form fixed;
  fixed.SetBorderStyle(BorderStyle::Single);
  fixed.SetBounds(Rect{100, 300, 300, 400});
  fixed.Show();
  InjectClick(MaximizeBox(fixed));
  ProcessMessages();
  EXPECT_EQ(fixed.window_state, WindowState::Normal);
}

TEST_F(Frames, BorderIconsBringTheCloseBoxAndTheSystemKeys) {
  struct Case {
    const char* name;
    bool icons;
    bool handler_takes_f4;
    bool closes;
  } cases[] = {
      {"with icons", true, false, true},
      {"with icons, the handler takes Alt+F4", true, true, false},
      {"without icons", false, false, false},
  };
  for (const auto& c : cases) {
    Form form;
    form.SetBorderStyle(BorderStyle::Single);
    form.SetBorderIcons(c.icons);
    form.SetBounds(Rect{100, 100, 300, 250});
    int closes = 0;
    std::vector<std::pair<int, unsigned>> keys;
    form.on_close = [&](bool&) { ++closes; };
    form.on_key_down = [&](int& k, unsigned s) {
      if (k != key::kAlt) keys.emplace_back(k, s);
      if (c.handler_takes_f4 && k == key::kF4) k = 0;
    };
    form.Show();
    AltKey('A');
    AltKey(key::kF4);
    // The handler sees the system keys, Alt in their shift state.
    ASSERT_GE(keys.size(), 2u) << c.name;
    EXPECT_EQ(keys[0], (std::pair<int, unsigned>{'A', shift::kAlt})) << c.name;
    EXPECT_EQ(keys[1].first, key::kF4) << c.name;
    EXPECT_EQ(closes, c.closes ? 1 : 0) << c.name;
    form.Show();
    closes = 0;
    InjectClick(CloseBox(form));
    ProcessMessages();
    EXPECT_EQ(closes, c.icons ? 1 : 0) << c.name;
  }
}

TEST_F(Frames, AltSpaceOpensTheSystemMenu) {
  Form form;
  form.SetBounds(Rect{100, 100, 300, 250});
  form.Show();
  std::vector<std::string> offered;
  PushModalScript([&](ModalContext& ctx) {
    for (const char* item : {"Restore", "Maximize", "Close"})
      if (!PopupMenuItemRect(ctx.window(), item).Empty()) offered.emplace_back(item);
    InjectClick(Centre(PopupMenuItemRect(ctx.window(), "Maximize")));
  });
  AltKey(key::kSpace);
  EXPECT_EQ(offered, (std::vector<std::string>{"Restore", "Maximize", "Close"}));
  EXPECT_EQ(form.window_state, WindowState::Maximized);

  form.SetBorderIcons(false);
  AltKey(key::kSpace);  // no menu: an unscripted one would fail the test
  EXPECT_EQ(PendingModalScripts(), 0u);
}

// The picture: a sizeable form with its sizing edges and maximise box, a maximised one, a
// dialog without border icons with a coloured label, and a tooltip with the status bar
// showing the same hint.
TEST_F(Frames, FramesDemoPicture) {
  SetScreenSize(Size{640, 480});
  Form sizeable;
  sizeable.SetCaption("Sizeable");
  sizeable.SetBounds(Rect{20, 20, 300, 200});
  StatusBar status(&sizeable);
  status.auto_hint = true;
  status.panels = {{"Ready", 80}, {"", 0}};
  PushButton save(&sizeable);
  save.SetCaption("Save");
  save.SetBounds(Rect{20, 20, 100, 45});
  save.hint = "Saves the show\r\nto the data folder";
  Form maximised;
  maximised.SetCaption("Maximised");
  maximised.SetBounds(Rect{0, 0, 200, 100});
  maximised.window_state = WindowState::Maximized;
  Form bare;
  bare.SetCaption("WARNING");
  bare.SetBorderStyle(BorderStyle::Single);
  bare.SetBorderIcons(false);
  bare.SetBounds(Rect{330, 260, 620, 380});
  Label warning(&bare);
  warning.SetBounds(Rect{10, 10, 270, 50});
  warning.SetColor(gfx::Rgb{21, 111, 28});
  warning.text_color = gfx::kWhite;
  warning.alignment = TextAlign::Center;
  warning.layout = TextLayout::Center;
  warning.SetCaption("A label on its own colour");
  Label plain(&bare);
  plain.SetBounds(Rect{10, 60, 270, 80});
  plain.SetCaption("A label on its parent's colour");
  maximised.Show();
  sizeable.Show();
  bare.Show();
  InjectMouseMove(save.ClientToScreenPoint(Point{40, 12}));
  ProcessMessages();
  AdvanceTime(kHintPauseMs + 10);
  ProcessMessages();
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_TRUE(SaveScreenPng((dir / "ui_frames_demo.png").string()));
}

}  // namespace
}  // namespace plat::ui
