// Runs under a display (ctest starts it through xvfb-run): the SDL presenter's window shows
// the screen image and feeds the display's input back.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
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
    window_ = TheWindow();
    ASSERT_NE(window_, nullptr);
    g_seen.clear();
  }
  void TearDown() override {
    StopPresenter();
    ResetWindowSystem();
  }

  // What the display shows in the window, as 0xFFRRGGBB.
  gfx::Image ReadBack() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const auto pixels = x11probe::ReadWindow(window_, w, h);
    gfx::Image out(w, h);
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.Set(x, y, 0xFF000000u | pixels[static_cast<std::size_t>(y) * w + x]);
    return out;
  }

  WindowId form_ = kNoWindow, inner_ = kNoWindow;
  SDL_Window* window_ = nullptr;
};

TEST_F(LivePresenter, TheWindowShowsTheHeadlessScreenImageScaled) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // The test display is 1280 x 1024: a 400 x 300 screen is shown three times as large.
  ASSERT_EQ(w, 1200);
  ASSERT_EQ(h, 900);
  const gfx::Image shown = ReadBack();
  const gfx::Image& screen = ComposeScreen();
  const present::Layout l{screen.size(), Size{w, h}, 3, Point{0, 0}};
  gfx::Image want(w, h);
  present::ScaleInto(screen, l, want.data(), w * 4);
  if (const char* snap = std::getenv("DK_PRESENT_SNAPSHOT")) (void)gfx::SavePng(snap, shown);
  EXPECT_TRUE(shown == want);
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += shown.At(x, y) != want.At(x, y);
  EXPECT_EQ(differ, 0);

  // A change reaches the display after the next pass.
  WindowCanvas(inner_).FillRect(Rect{0, 0, 20, 20}, gfx::Rgb{0, 160, 0});
  SDL_Delay(20);  // past one refresh
  ProcessMessages();
  const Point p = ClientToScreen(inner_, Point{5, 5});
  EXPECT_EQ(ReadBack().At(3 * p.x + 1, 3 * p.y + 1), 0xFF00A000u);
}

// A program about to hold the loop in a long call shows the screen at once, even right after
// the last showing, where the loop's own showing waits for the next refresh.
TEST_F(LivePresenter, ShowingNowIsNotHeldBackToTheRefresh) {
  const Point p = ClientToScreen(inner_, Point{5, 5});
  Presenter* presenter = GetPresenter();
  ASSERT_NE(presenter, nullptr);
  WindowCanvas(inner_).FillRect(Rect{0, 0, 20, 20}, gfx::Rgb{0, 160, 0});
  presenter->Present();
  WindowCanvas(inner_).FillRect(Rect{0, 0, 20, 20}, gfx::Rgb{160, 0, 0});
  presenter->PresentNow();
  EXPECT_EQ(ReadBack().At(3 * p.x + 1, 3 * p.y + 1), 0xFFA00000u);
}

TEST_F(LivePresenter, DisplayEventsArriveAsWindowSystemInput) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window_);
  const Point p = ClientToScreen(inner_, Point{10, 10});
  e.motion.x = 3 * p.x + 2;
  e.motion.y = 3 * p.y;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 3 * p.x + 2;
  e.button.y = 3 * p.y;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_b;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "\xC3\xA9", sizeof e.text.text);
  SDL_PushEvent(&e);
  ProcessMessages();
  std::vector<unsigned> got;
  for (const auto& s : g_seen) {
    // The display's own pointer may come in too, elsewhere.
    if (s.message == msg::kMouseMove && ParamPoint(s.l) != (Point{10, 10})) continue;
    got.push_back(s.message);
    if (s.message == msg::kLButtonDown) {
      EXPECT_EQ(ParamPoint(s.l), (Point{10, 10}));
    }
    if (s.message == msg::kKeyDown) {
      EXPECT_EQ(s.w, static_cast<WParam>('B'));
    }
    if (s.message == msg::kChar) {
      EXPECT_EQ(s.w, 0xE9u);
    }
  }
  EXPECT_EQ(got, (std::vector<unsigned>{msg::kMouseMove, msg::kLButtonDown, msg::kKeyDown, msg::kChar}));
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
    ProcessMessages();
    GetPresenter()->PresentNow();
    longest = std::max(longest, std::chrono::steady_clock::now() - before);
    SDL_Delay(25);
  }
  const auto stopped_for = std::chrono::steady_clock::now() - start;
  ::kill(server, SIGCONT);
  resumed = true;
  guard.join();
  // At most the short wait of a showing now for one the server had not yet taken (0.3 s).
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 600);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped_for).count(), 3000);
  // The last pass drew green.
  bool shown = false;
  for (int i = 0; i < 100 && !shown; ++i) {
    SDL_Delay(20);
    ProcessMessages();
    shown = ReadBack().At(3 * p.x + 1, 3 * p.y + 1) == 0xFF00A000u;
  }
  EXPECT_TRUE(shown);
}

TEST_F(LivePresenter, MovingThePointerMovesTheDisplaysPointer) {
  SetCursorPos(Point{200, 150});
  int wx = -1, wy = -1;
  ASSERT_TRUE(x11probe::PointerInWindow(window_, wx, wy));
  EXPECT_EQ(wx, 3 * 200 + 1);
  EXPECT_EQ(wy, 3 * 150 + 1);
  SDL_Delay(20);
  ProcessMessages();
  EXPECT_EQ(GetCursorPos(), (Point{200, 150}));
}

}  // namespace
}  // namespace plat::ui
