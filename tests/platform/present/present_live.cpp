// Runs under a display (ctest starts it through xvfb-run): the SDL presenter's window shows
// the screen image and feeds the display's input back.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/gfx/image_file.h"
#include "platform/present/layout.h"
#include "platform/present/present.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/platform/present/x11_probe.h"

namespace plat::ui {
namespace {

struct Seen {
  unsigned message;
  WParam w;
  LParam l;
};
std::vector<Seen> g_seen;

LResult Form(WindowId w, unsigned m, WParam wp, LParam lp) {
  if (m == msg::kPaint) {
    PaintSession ps = BeginPaint(w);
    gfx::Canvas& c = *ps.canvas;
    const Rect r = GetClientRect(w);
    c.FillRect(r, gfx::Rgb{236, 233, 216});
    c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::Rgb{0, 0, 160}});
    c.SetBrush(gfx::Brush::Solid(gfx::Rgb{250, 200, 40}));
    c.Ellipse(Rect{10, 10, 90, 60});
    c.SetFont(gfx::MakeFont("Arial", 10, 400));
    c.SetTextColor(gfx::kBlack);
    c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
    Rect line{100, 10, r.right - 4, 40};
    c.DrawText(line, "Input 1 - Lead vocal", gfx::text_flags::kSingleLine);
    EndPaint(w);
    return 0;
  }
  if (m == msg::kMouseMove || m == msg::kLButtonDown || m == msg::kLButtonUp || m == msg::kKeyDown || m == msg::kChar)
    g_seen.push_back(Seen{m, wp, lp});
  return DefaultWindowProc(w, m, wp, lp);
}

SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// Runs the loop until `done` holds, at most `ms`: the window's thread shows frames and
// forwards input on its own time.
bool Await(const std::function<bool()>& done, int ms = 3000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    ProcessMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    SDL_Delay(10);
  }
}

class LivePresenter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ResetWindowSystem();
    g_seen.clear();
    ASSERT_TRUE(RegisterWindowClass(WindowClass{"LiveForm", Form, 0}));
    PresenterOptions o;
    o.title = "live";
    o.screen = Size{400, 300};
    ASSERT_EQ(StartPresenter(PresenterKind::Sdl, o), PresenterKind::Sdl);
    form_ = CreateWindow(CreateParams{"LiveForm", "Channel", style::kCaption | style::kVisible, Rect{20, 30, 320, 230}, kNoWindow, 0});
    inner_ = CreateWindow(CreateParams{"LiveForm", "", style::kChild | style::kBorder | style::kVisible, Rect{40, 80, 200, 180}, form_, 0});
    SetActiveWindow(form_);
    SetFocus(inner_);
    ProcessMessages();
    // Made on the presenter's thread, before the start returned; only its X window is
    // asked for here, and the display is read on a connection of the probe's own.
    SDL_Window* sdl = TheWindow();
    ASSERT_NE(sdl, nullptr);
    window_ = x11probe::XWindowOf(sdl);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(x11probe::WindowSize(window_, width_, height_));
    g_seen.clear();
  }
  void TearDown() override {
    StopPresenter();
    ResetWindowSystem();
  }

  // What the display shows in the window, as 0xFFRRGGBB.
  gfx::Image ReadBack() {
    const auto pixels = x11probe::ReadWindow(window_, width_, height_);
    gfx::Image out(width_, height_);
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) return out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.Set(x, y, 0xFF000000u | pixels[static_cast<std::size_t>(y) * width_ + x]);
    return out;
  }
  // The window's pixel at the middle of a screen pixel, scaled three times.
  std::uint32_t ShownAt(Point screen) { return ReadBack().At(3 * screen.x + 1, 3 * screen.y + 1); }

  WindowId form_ = kNoWindow, inner_ = kNoWindow;
  unsigned long window_ = 0;
  int width_ = 0, height_ = 0;
};

TEST_F(LivePresenter, TheWindowShowsTheHeadlessScreenImageScaled) {
  // The test display is 1280 x 1024: a 400 x 300 screen is shown three times as large.
  ASSERT_EQ(width_, 1200);
  ASSERT_EQ(height_, 900);
  const gfx::Image& screen = ComposeScreen();
  const present::Layout l{screen.size(), Size{width_, height_}, 3, Point{0, 0}};
  gfx::Image want(width_, height_);
  present::ScaleInto(screen, l, want.data(), width_ * 4);
  gfx::Image shown;
  EXPECT_TRUE(Await([&] { return (shown = ReadBack()) == want; }));
  if (const char* snap = std::getenv("DK_PRESENT_SNAPSHOT")) (void)gfx::SavePng(snap, shown);
  int differ = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) differ += shown.At(x, y) != want.At(x, y);
  EXPECT_EQ(differ, 0);

  // A change reaches the display after the next pass.
  WindowCanvas(inner_).FillRect(Rect{0, 0, 20, 20}, gfx::Rgb{0, 160, 0});
  const Point p = ClientToScreen(inner_, Point{5, 5});
  EXPECT_TRUE(Await([&] { return ShownAt(p) == 0xFF00A000u; }));
}

// A program about to hold the loop in a long call shows the screen at once, even right after
// the last showing, where the loop's own showing waits for the next refresh; the display gets
// it while the loop is held.
TEST_F(LivePresenter, ShowingNowIsNotHeldBackToTheRefresh) {
  const Point p = ClientToScreen(inner_, Point{5, 5});
  Presenter* presenter = GetPresenter();
  ASSERT_NE(presenter, nullptr);
  WindowCanvas(inner_).FillRect(Rect{0, 0, 20, 20}, gfx::Rgb{0, 160, 0});
  presenter->Present();
  WindowCanvas(inner_).FillRect(Rect{0, 0, 20, 20}, gfx::Rgb{160, 0, 0});
  presenter->PresentNow();
  bool shown = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    SDL_Delay(10);  // no pass runs meanwhile
    shown = ShownAt(p) == 0xFFA00000u;
  }
  EXPECT_TRUE(shown);
}

TEST_F(LivePresenter, DisplayEventsArriveAsWindowSystemInput) {
  const Point p = ClientToScreen(inner_, Point{10, 10});
  // The pointer goes there, then a press and a key come to the window through the display.
  SetCursorPos(p);
  int wx = -1, wy = -1;
  ASSERT_TRUE(Await([&] { return x11probe::PointerInWindow(window_, wx, wy) && wx == 3 * p.x + 1; }));
  ProcessMessages();
  g_seen.clear();
  ASSERT_TRUE(x11probe::SendButton(window_, 3 * p.x + 2, 3 * p.y, true));
  ASSERT_TRUE(x11probe::SendKey(window_, "b", true));
  std::vector<unsigned> got;
  Await([&] {
    got.clear();
    for (const auto& s : g_seen) {
      if (s.message == msg::kMouseMove) continue;  // the display's own pointer may come in too
      got.push_back(s.message);
      if (s.message == msg::kLButtonDown) {
        EXPECT_EQ(ParamPoint(s.l), (Point{10, 10}));
      }
      if (s.message == msg::kKeyDown) {
        EXPECT_EQ(s.w, static_cast<WParam>('B'));
      }
      if (s.message == msg::kChar) {
        EXPECT_EQ(s.w, static_cast<WParam>('b'));
      }
    }
    return got.size() >= 3;
  });
  EXPECT_EQ(got, (std::vector<unsigned>{msg::kLButtonDown, msg::kKeyDown, msg::kChar}));
  ASSERT_TRUE(x11probe::SendKey(window_, "b", false));
  ASSERT_TRUE(x11probe::SendButton(window_, 3 * p.x + 2, 3 * p.y, false));
  EXPECT_TRUE(Await([&] { return !g_seen.empty() && g_seen.back().message == msg::kLButtonUp; }));
}

// A server that stops answering (stopped, its window still there) holds nothing of the loop:
// passes go on drawing and moving the pointer without a call that waits on it, and once it
// answers again the window shows what was drawn meanwhile.
TEST_F(LivePresenter, AStoppedServerHoldsNoPassAndGetsTheScreenWholeOnceBack) {
  const int server = x11probe::ServerPid();
  if (server <= 0) GTEST_SKIP() << "the display's server is not an Xvfb of ours";
  // Whatever happens here, the server goes on again: a pass held on it fails the test
  // instead of hanging it.
  std::atomic<bool> resumed{false};
  std::thread guard([&] {
    for (int i = 0; i < 100 && !resumed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(server, SIGCONT);
  });
  ASSERT_EQ(::kill(server, SIGSTOP), 0);
  const auto start = std::chrono::steady_clock::now();
  auto longest = std::chrono::steady_clock::duration::zero();
  const Point p = ClientToScreen(inner_, Point{5, 5});
  for (int pass = 0; pass < 40; ++pass) {
    const auto before = std::chrono::steady_clock::now();
    WindowCanvas(inner_).FillRect(Rect{0, 0, 20, 20}, pass % 2 ? gfx::Rgb{0, 160, 0} : gfx::Rgb{160, 0, 0});
    SetCursorPos(Point{100 + pass, 100});
    // Taking the mouse is a round trip to the server on the window's thread.
    if (pass % 2) SetCapture(inner_);
    else ReleaseCapture();
    ProcessMessages();
    GetPresenter()->PresentNow();
    longest = std::max(longest, std::chrono::steady_clock::now() - before);
    SDL_Delay(25);
  }
  ReleaseCapture();
  const auto stopped_for = std::chrono::steady_clock::now() - start;
  ::kill(server, SIGCONT);
  resumed = true;
  guard.join();
  // No pass waits on the server, whatever the window's thread does meanwhile.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 200);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped_for).count(), 3000);
  // The last pass drew green.
  EXPECT_TRUE(Await([&] { return ShownAt(p) == 0xFF00A000u; }, 2000));
}

TEST_F(LivePresenter, MovingThePointerMovesTheDisplaysPointer) {
  SetCursorPos(Point{200, 150});
  int wx = -1, wy = -1;
  EXPECT_TRUE(Await([&] { return x11probe::PointerInWindow(window_, wx, wy) && wx == 3 * 200 + 1; }));
  EXPECT_EQ(wx, 3 * 200 + 1);
  EXPECT_EQ(wy, 3 * 150 + 1);
  SDL_Delay(20);
  ProcessMessages();
  EXPECT_EQ(GetCursorPos(), (Point{200, 150}));
}

}  // namespace
}  // namespace plat::ui
