/*
 * Checks how the screen gets to a display and how input comes back, with no display needed.
 * Layout, scaling, pacing and the frame slot are called directly with worked values. The input
 * tests build SDL events by hand, pass them through the translator, and let the loop deliver the
 * results to a window procedure that records them in g_seen. The loop tests put a counting
 * presenter in place of a real one. The window system, the presenter and the clock are shared by
 * the whole process, so the fixtures set them up and put them back around each test.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/present/frame_slot.h"
#include "platform/present/layout.h"
#include "platform/present/present.h"
#include "platform/present/sdl_input.h"
#include "platform/sys/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/platform/sys/test_support.h"

namespace plat::ui {
namespace {

using namespace std::chrono_literals;
using present::Layout;

// ---- Layout and scaling ----

TEST(PresentLayout, AWindowTakesTheLargestIntegerScaleThatFits) {
  // The tighter side decides: 2560 / 800 would allow 3, but 1392 / 600 allows only 2. 1600 x 1199
  // is one row short of scale 2, and a space smaller than the image still gets scale 1, never 0.
  struct Case {
    Size usable;
    int scale;
  } cases[] = {
      {{1920, 1032}, 1}, {{2560, 1392}, 2}, {{3840, 2112}, 3}, {{640, 480}, 1}, {{1600, 1199}, 1},
  };
  for (const auto& c : cases) {
    Layout l = present::WindowLayout(Size{800, 600}, c.usable);
    EXPECT_EQ(l.scale, c.scale) << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(l.window, (Size{800 * c.scale, 600 * c.scale}));
    EXPECT_EQ(l.offset, (Point{0, 0}));
  }
}

// The scale is chosen as for a window, and half of what is left over goes on each side. For 2560 x
// 1440 at scale 2 that is (2560 - 1600) / 2 = 480 and (1440 - 1200) / 2 = 120.
TEST(PresentLayout, FullScreenCentresTheScaledImage) {
  Layout a = present::FullScreenLayout(Size{800, 600}, Size{1920, 1080});
  EXPECT_EQ(a.scale, 1);
  EXPECT_EQ(a.offset, (Point{560, 240}));
  Layout b = present::FullScreenLayout(Size{800, 600}, Size{2560, 1440});
  EXPECT_EQ(b.scale, 2);
  EXPECT_EQ(b.offset, (Point{480, 120}));
  // Unlike a window, which shrinks to the image, a full screen keeps the display's size, border
  // included.
  EXPECT_EQ(b.window, (Size{2560, 1440}));
  // The console PC's own 800 x 600 display: the image is the display.
  Layout c = present::FullScreenLayout(Size{800, 600}, Size{800, 600});
  EXPECT_EQ(c.scale, 1);
  EXPECT_EQ(c.offset, (Point{0, 0}));
}

// The mapping takes off the offset and divides by the scale, rounding down. Window x 9 is 9 - 10 =
// -1, which must give -1: rounding towards zero would put a border pixel on column 0 of the image.
TEST(PresentLayout, WindowPixelsMapBackToScreenPixelsOutsideTheImageToo) {
  const Layout l{Size{800, 600}, Size{1620, 1200}, 2, Point{10, 0}};
  struct Case {
    Point window, screen;
  } cases[] = {
      {{10, 0}, {0, 0}},   {{11, 1}, {0, 0}},      {{12, 3}, {1, 1}},     {{9, 0}, {-1, 0}},
      {{0, -1}, {-5, -1}}, {{1609, 1199}, {799, 599}}, {{1610, 1200}, {800, 600}},
  };
  for (const auto& c : cases) EXPECT_EQ(present::WindowToScreen(l, c.window), c.screen) << c.window.x << "," << c.window.y;
  // A warped pointer lands on the pixel it was sent to.
  for (Point p : {Point{0, 0}, Point{400, 300}, Point{799, 599}})
    EXPECT_EQ(present::WindowToScreen(l, present::ScreenToWindow(l, p)), p);
}

TEST(PresentLayout, ScalingRepeatsEachPixelAndBlackensTheBorder) {
  gfx::Image src(3, 2);
  // The pixels start with different values, 0x10 to 0x60, so one copied from the wrong place shows
  // up.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(0x10 * (y * 3 + x + 1)));
  src.Set(2, 1, 0x00123456);  // a transparent pixel shows opaque
  // Whole pixels, a window that cuts the last one, one that starts mid-pixel, and no scaling.
  const Layout layouts[] = {{Size{3, 2}, Size{9, 6}, 2, Point{1, 1}},
                            {Size{3, 2}, Size{8, 6}, 2, Point{1, 1}},
                            {Size{3, 2}, Size{7, 5}, 3, Point{-2, -1}},
                            {Size{3, 2}, Size{4, 3}, 1, Point{2, 0}},
                            {Size{3, 2}, Size{5, 2}, 1, Point{-1, 0}}};
  // The widest window here is 9, so at least two columns at the end of each row must keep the
  // filler.
  const int pitch_px = 11;  // rows wider than the window
  std::vector<std::uint32_t> dst;
  for (const Layout& l : layouts) {
    // The filler's top byte is 0xDE while the scaler writes opaque pixels with 0xFF there, so an
    // untouched pixel cannot pass for a written one.
    dst.assign(static_cast<std::size_t>(pitch_px) * l.window.height, 0xDEADBEEF);
    // The pitch is given in bytes, four to a pixel.
    present::ScaleInto(src, l, dst.data(), pitch_px * 4);
    for (int y = 0; y < l.window.height; ++y)
      for (int x = 0; x < pitch_px; ++x) {
        const std::uint32_t got = dst[static_cast<std::size_t>(y) * pitch_px + x];
        if (x >= l.window.width) {
          EXPECT_EQ(got, 0xDEADBEEFu) << "past the row at " << x << "," << y;
          continue;
        }
        // The pointer's mapping serves as the reference, so the picture and the mouse have to
        // agree on which screen pixel lies under a window pixel.
        const Point s = present::WindowToScreen(l, Point{x, y});
        const std::uint32_t want = src.Inside(s.x, s.y) ? (src.At(s.x, s.y) | 0xFF000000u) : 0xFF000000u;
        EXPECT_EQ(got, want) << x << "," << y << " at scale " << l.scale << ", window width " << l.window.width;
      }
  }
  const Layout l = layouts[0];
  dst.assign(static_cast<std::size_t>(pitch_px) * 6, 0xDEADBEEF);
  present::ScaleInto(src, l, dst.data(), pitch_px * 4);
  // A band of rows leaves the others alone, even one that starts mid-pixel.
  std::vector<std::uint32_t> band(dst.size(), 0xDEADBEEF);
  // Rows 2 and 3; the end row is not included. With offset 1 and scale 2, image row 0 covers
  // window rows 1 and 2, so the band begins with the second half of a scaled pixel.
  present::ScaleInto(src, l, band.data(), pitch_px * 4, 2, 4);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * pitch_px + x;
      EXPECT_EQ(band[i], y >= 2 && y < 4 ? dst[i] : 0xDEADBEEFu) << x << "," << y;
    }
  // A part of the rows, at every scale and offset: the same pixels as the whole, none other.
  for (const Layout& k : layouts) {
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(pitch_px) * k.window.height, 0xDEADBEEF);
    present::ScaleInto(src, k, whole.data(), pitch_px * 4);
    std::vector<std::uint32_t> part(whole.size(), 0xDEADBEEF);
    // Rows 1 and 2, and columns from 1 up to but not including the last. In the window 5 wide that
    // leaves columns 1 to 3.
    present::ScaleInto(src, k, part.data(), pitch_px * 4, 1, 3, 1, k.window.width - 1);
    for (int y = 0; y < k.window.height; ++y)
      for (int x = 0; x < pitch_px; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * pitch_px + x;
        const bool inside = y >= 1 && y < 3 && x >= 1 && x < k.window.width - 1;
        EXPECT_EQ(part[i], inside ? whole[i] : 0xDEADBEEFu) << x << "," << y << " at scale " << k.scale;
      }
  }
}

// ---- Presenting at most once per refresh ----

TEST(PresentPacer, ShowsAChangeAtOnceThenAtMostOncePerRefresh) {
  using Clock = present::PresentPacer::Clock;
  present::PresentPacer p(50);  // 20 ms
  const Clock::time_point t0{};
  EXPECT_FALSE(p.Due(t0));  // nothing changed
  // -1 means there is nothing to show, so a wait need not end for the presenter's sake; 0 means
  // show now.
  EXPECT_EQ(p.WaitMs(t0), -1);
  p.Changed();
  EXPECT_EQ(p.WaitMs(t0), 0);
  // A true answer uses up the change and starts the refresh period, so a caller that gets it has
  // to do the showing.
  EXPECT_TRUE(p.Due(t0));
  p.Changed();
  EXPECT_FALSE(p.Due(t0 + 5ms));
  // Shown at 0 ms, the next showing is allowed at 20 ms, and 15 of those are left at 5 ms.
  EXPECT_EQ(p.WaitMs(t0 + 5ms), 15);
  p.Changed();  // more changes in the same refresh make one showing
  EXPECT_TRUE(p.Due(t0 + 20ms));
  // The showing at 20 ms took the change with it; time passing alone makes nothing due.
  EXPECT_FALSE(p.Due(t0 + 100ms));
  p.Changed();  // long after: at once
  EXPECT_TRUE(p.Due(t0 + 100ms));
}

// ---- The frame on its way to the window's thread ----

// Frames the thread has not taken yet are replaced by the newest, and their changed parts
// add up: the taker gets the newest screen and every part changed since its last take.
TEST(FrameSlot, ANewerFrameReplacesOneNotTakenAndTheirChangesAddUp) {
  present::FrameSlot slot;
  gfx::Image taken;
  std::vector<gfx::Rect> parts;
  bool whole = false;
  EXPECT_FALSE(slot.Take(taken, parts, whole));

  gfx::Image screen(40, 30, 0xFF000000u);
  EXPECT_TRUE(slot.Put(screen, {gfx::Rect{0, 0, 40, 30}}, false));  // the taker was idle: wake it
  ASSERT_TRUE(slot.Take(taken, parts, whole));
  // The caller passed false for the whole frame, but a taker that has had nothing yet needs
  // everything.
  EXPECT_TRUE(whole);  // the first frame: all of it
  EXPECT_TRUE(taken == screen);

  screen.Set(2, 3, 0xFF112233u);
  // The take emptied the slot, so the taker has to be woken again.
  EXPECT_TRUE(slot.Put(screen, {gfx::Rect{2, 3, 3, 4}}, false));
  screen.Set(30, 20, 0xFF445566u);
  screen.Set(2, 3, 0xFF778899u);
  // False tells the caller that a frame was already waiting, and the wake sent for that one serves
  // this one too.
  EXPECT_FALSE(slot.Put(screen, {gfx::Rect{30, 20, 31, 21}, gfx::Rect{2, 3, 3, 4}}, false));  // still waiting
  screen.Set(10, 10, 0xFFABCDEFu);  // drawn, not yet put: not sent
  ASSERT_TRUE(slot.Take(taken, parts, whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ(taken.At(2, 3), 0xFF778899u);
  EXPECT_EQ(taken.At(30, 20), 0xFF445566u);
  // The slot holds its own copy of the pixels, so drawing after a put does not leak into the frame
  // on its way.
  EXPECT_EQ(taken.At(10, 10), 0xFF000000u);
  // The bound alone would also be right if the slot had merged everything into one box of 29 x 18
  // = 522 pixels. The check on each part's area rules that out.
  gfx::AreaParts sent;
  for (const gfx::Rect& r : parts) sent.Add(r);
  EXPECT_EQ(sent.bound(), (gfx::Rect{2, 3, 31, 21}));
  for (const gfx::Rect& r : parts) EXPECT_TRUE(r.Width() * r.Height() <= 2) << "parts stay apart";
  EXPECT_FALSE(slot.Take(taken, parts, whole));

  // A frame that says so, or of a new size, is sent whole, and a part put after it keeps it whole.
  slot.Put(screen, {}, true);
  slot.Put(screen, {gfx::Rect{0, 0, 1, 1}}, false);
  ASSERT_TRUE(slot.Take(taken, parts, whole));
  EXPECT_TRUE(whole);
  EXPECT_TRUE(taken == screen);
  // Only one pixel is named as changed, but a picture of another size cannot be patched in, so the
  // far corner has to arrive as well.
  slot.Put(gfx::Image(20, 10, 0xFF00FF00u), {gfx::Rect{0, 0, 1, 1}}, false);
  ASSERT_TRUE(slot.Take(taken, parts, whole));
  EXPECT_TRUE(whole);
  EXPECT_EQ(taken.size(), (Size{20, 10}));
  EXPECT_EQ(taken.At(19, 9), 0xFF00FF00u);
}

TEST(PresenterChoice, TheEnvironmentThenTheSettingForceEitherElseTheDisplayDecides) {
  // A forced kind wins even against the display: SDL is chosen with no display when the
  // environment or the setting says so. Capitals do not matter, and an unknown word such as bogus
  // counts as no choice.
  struct Case {
    const char* env;
    const char* setting;
    bool display;
    PresenterKind kind;
  } cases[] = {
      {"", "auto", true, PresenterKind::Sdl},           {"", "auto", false, PresenterKind::Headless},
      {"", "", true, PresenterKind::Sdl},               {"", "headless", true, PresenterKind::Headless},
      {"", "SDL", false, PresenterKind::Sdl},           {"headless", "sdl", true, PresenterKind::Headless},
      {"Sdl", "headless", false, PresenterKind::Sdl},   {"bogus", "", false, PresenterKind::Headless},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChoosePresenter(c.env, c.setting, c.display), c.kind) << c.env << "/" << c.setting << "/" << c.display;
}

TEST(PresenterChoice, OptionsComeFromTheSettingsWithinTheirRange) {
  systest::ScopedSettings settings;
  // Nothing has been written yet, so these are the defaults.
  PresenterOptions d = PresenterOptionsFromSettings();
  EXPECT_EQ(d.screen, (Size{800, 600}));
  EXPECT_FALSE(d.full_screen);
  EXPECT_FALSE(d.hold_f1);
  ASSERT_TRUE(sys::WriteDwordSetting(sys::kPlatformKey, "Screen width", 1024).ok());
  // Below the permitted range: it comes back as 320 and not as the default of 600, so a bad value
  // is moved to the limit instead of being dropped.
  ASSERT_TRUE(sys::WriteDwordSetting(sys::kPlatformKey, "Screen height", 5).ok());
  ASSERT_TRUE(sys::WriteDwordSetting(sys::kPlatformKey, "Full screen", 1).ok());
  ASSERT_TRUE(sys::WriteDwordSetting(sys::kPlatformKey, "F1 held at start", 1).ok());
  PresenterOptions o = PresenterOptionsFromSettings();
  EXPECT_EQ(o.screen, (Size{1024, 320}));
  EXPECT_TRUE(o.full_screen);
  EXPECT_TRUE(o.hold_f1);
}

// ---- Input from the display ----

struct Seen {
  WindowId window;
  unsigned message;
  WParam w;
  LParam l;
};
// Filled by Recorder while the loop runs. It outlives a test, so SetUp clears it twice: before the
// windows are made and after their first messages.
std::vector<Seen> g_seen;

// Records the input and then still hands each message to the default handler, because the tests
// rely on what that does next, such as passing a wheel on to the parent. The range from
// kLButtonDown to kMouseWheel takes in the double click as well.
LResult Recorder(WindowId w, unsigned m, WParam wp, LParam lp) {
  if (m == msg::kMouseMove || (m >= msg::kLButtonDown && m <= msg::kMouseWheel) || m == msg::kKeyDown ||
      m == msg::kKeyUp || m == msg::kChar || m == msg::kSysKeyDown)
    g_seen.push_back(Seen{w, m, wp, lp});
  return DefaultWindowProc(w, m, wp, lp);
}

class DisplayInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    g_seen.clear();
    // The loop's time now stands still until a test calls AdvanceTime, so a slow machine cannot
    // change the timing.
    UseVirtualClock(true);
    // A loop that gets stuck becomes a test failure with a reason.
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    ASSERT_TRUE(RegisterWindowClass(WindowClass{"Rec", Recorder, 0}));
    top_ = CreateWindow(CreateParams{"Rec", "top", style::kVisible, Rect{100, 50, 500, 350}, kNoWindow, 0});
    // The child's place is relative to its parent: its corner is at screen (100 + 10, 50 + 20) =
    // (110, 70), which the coordinates in the tests build on.
    child_ = CreateWindow(CreateParams{"Rec", "child", style::kChild | style::kVisible, Rect{10, 20, 110, 120}, top_, 0});
    // Keys go to the window with the focus, so key tests expect the child as receiver.
    SetFocus(child_);
    ProcessMessages();
    g_seen.clear();
  }
  void TearDown() override { ResetWindowSystem(); }

  // Translated events reach the windows only when the loop runs, so this runs it first. It returns
  // the messages asked for in order of arrival and throws the rest away too, so a second call sees
  // only newer ones.
  std::vector<Seen> Take(std::initializer_list<unsigned> only) {
    ProcessMessages();
    std::vector<Seen> out;
    for (const auto& s : g_seen)
      if (std::find(only.begin(), only.end(), s.message) != only.end()) out.push_back(s);
    g_seen.clear();
    return out;
  }

  // x and y are in window pixels, not screen pixels; xrel and yrel matter in relative mode, where
  // x and y are ignored.
  static SDL_Event Motion(int x, int y, int xrel = 0, int yrel = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
  }
  // The time stamp stays 0; the double-click test fills it in itself.
  static SDL_Event ButtonEvent(bool down, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event KeyEvent(bool down, SDL_Keycode k, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    return e;
  }
  // The text is copied into the event's fixed array, where anything longer is cut but still ends
  // in a zero.
  static SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
  }

  WindowId top_ = kNoWindow, child_ = kNoWindow;
  // Each test gets a new fixture and so a new translator, with no layout, mode or held key left
  // from the test before.
  present::InputTranslator in_;
};

TEST_F(DisplayInput, MouseEventsArriveInClientCoordinatesOfAScaledWindow) {
  in_.SetLayout(Layout{Size{800, 600}, Size{2560, 1440}, 2, Point{480, 120}});
  // Screen (115, 75) is the child's client (5, 5); in the window that is 480 + 2 * 115.
  in_.Translate(Motion(480 + 230, 120 + 150));
  // Shift is pressed through a key event, and the button press after it must carry the shift flag.
  in_.Translate(KeyEvent(true, SDLK_LSHIFT, KMOD_LSHIFT));
  // One window pixel further on is still the same screen pixel, as 231 / 2 rounds down to 115. The
  // release at 232 is the next one, 116, hence client (6, 6).
  in_.Translate(ButtonEvent(true, SDL_BUTTON_LEFT, 480 + 231, 120 + 151));
  in_.Translate(ButtonEvent(false, SDL_BUTTON_LEFT, 480 + 232, 120 + 152));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  in_.Translate(wheel);
  auto seen = Take({msg::kMouseMove, msg::kLButtonDown, msg::kLButtonUp, msg::kMouseWheel});
  // The child leaves the wheel to the default handler, which passes it on to its parent.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[3].window, child_);
  EXPECT_EQ(seen[4].window, top_);
  EXPECT_EQ(seen[0].message, msg::kMouseMove);
  EXPECT_EQ(ParamPoint(seen[0].l), (Point{5, 5}));
  EXPECT_EQ(seen[1].message, msg::kLButtonDown);
  EXPECT_EQ(ParamPoint(seen[1].l), (Point{5, 5}));
  EXPECT_EQ(seen[1].w, mouse_flags::kLeft | mouse_flags::kShift);
  EXPECT_EQ(seen[2].message, msg::kLButtonUp);
  EXPECT_EQ(ParamPoint(seen[2].l), (Point{6, 6}));
  EXPECT_EQ(seen[3].message, msg::kMouseWheel);
  // The upper half of the word is a signed amount, 120 for each notch: -2 notches make -240.
  // Without the cast to 16 signed bits it would read as 65296.
  EXPECT_EQ(static_cast<std::int16_t>(seen[3].w >> 16), -240);
  EXPECT_EQ(GetCursorPos(), (Point{116, 76}));
}

// A double click is timed by when the display took its presses: a pass that comes late to
// the second does not split it, and two presses taken in one pass are two clicks when the
// operator made them far apart.
TEST_F(DisplayInput, ADoubleClickIsTimedByTheDisplayNotByThePass) {
  // A class of its own, because the fixture's class is registered without the double-click flag.
  ASSERT_TRUE(RegisterWindowClass(WindowClass{"RecD", Recorder, class_style::kDoubleClicks}));
  const WindowId target =
      CreateWindow(CreateParams{"RecD", "d", style::kChild | style::kVisible, Rect{200, 20, 300, 120}, top_, 0});
  ProcessMessages();
  g_seen.clear();
  // Scale 1 and no offset, so screen positions can be put into the events as they are.
  in_.SetLayout(Layout{Size{800, 600}, Size{800, 600}, 1, Point{0, 0}});
  const Point at = ClientToScreen(target, Point{5, 5});
  // A click `age` ms before the translator takes it, as the display's thread stamps it.
  const auto click = [&](Uint32 age) {
    for (const bool down : {true, false}) {
      SDL_Event e = ButtonEvent(down, SDL_BUTTON_LEFT, at.x, at.y);
      // The stamp is in SDL's ticks, which follow real time, while the loop's clock is virtual and
      // moves only through AdvanceTime.
      e.button.timestamp = SDL_GetTicks() - age;
      in_.Translate(e);
    }
  };
  struct Case {
    Uint32 first_age, second_age;  // when each click came, before the pass that takes it
    int pass_ms;                   // the pass between them; -1: both taken by one pass
    bool is_double;
  } cases[] = {
      {700, 620, 1000, true},  // 80 ms apart, the second taken a second after the first
      {600, 0, -1, false},     // 600 ms apart, both taken at once
      {80, 0, -1, true},
  };
  for (const Case& c : cases) {
    click(c.first_age);
    if (c.pass_ms >= 0) {
      // In the first case the first click lies 700 ms before now. After the pass and 1000 ms more,
      // the second gets the age 1000 + 700 - 80 = 1620, which puts it 620 ms before the old now
      // and so 80 ms after the first.
      ProcessMessages();
      AdvanceTime(c.pass_ms);
      // The second came 80 ms after the first, though the loop comes to it only now.
      click(c.first_age + static_cast<Uint32>(c.pass_ms) - (c.first_age - c.second_age));
    } else {
      // Both ages count back from the same moment, so the clicks are 600 - 0 = 600 ms apart in the
      // second case and 80 in the third.
      click(c.second_age);
    }
    const auto seen = Take({msg::kLButtonDown, msg::kLButtonDblClk});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].window, target);
    EXPECT_EQ(seen[1].message, c.is_double ? msg::kLButtonDblClk : msg::kLButtonDown) << c.first_age;
    AdvanceTime(2000);  // the next case starts apart from this one
  }
}

TEST_F(DisplayInput, KeysGiveVirtualCodesAndTextGivesOneCharacterEach) {
  in_.Translate(KeyEvent(true, SDLK_a));
  in_.Translate(Text("a"));
  in_.Translate(KeyEvent(false, SDLK_a));
  // No text event follows for Return, yet a '\r' character is expected after its key message; F1
  // gives no character.
  in_.Translate(KeyEvent(true, SDLK_RETURN));
  in_.Translate(KeyEvent(true, SDLK_F1));
  // One text event may carry several characters, and each becomes a message of its own: here 0x80
  // and 0xE9.
  in_.Translate(Text("\xE2\x82\xAC\xC3\xA9"));  // euro sign, e acute
  in_.Translate(Text("\xE6\x97\xA5"));          // outside the code page: dropped
  auto seen = Take({msg::kKeyDown, msg::kKeyUp, msg::kChar});
  std::vector<std::pair<unsigned, WParam>> got;
  for (const auto& s : seen) {
    EXPECT_EQ(s.window, child_);
    got.emplace_back(s.message, s.w);
  }
  EXPECT_EQ(got, (std::vector<std::pair<unsigned, WParam>>{{msg::kKeyDown, 'A'},
                                                          {msg::kChar, 'a'},
                                                          {msg::kKeyUp, 'A'},
                                                          {msg::kKeyDown, key::kReturn},
                                                          {msg::kChar, '\r'},
                                                          {msg::kKeyDown, key::kF1},
                                                          {msg::kChar, 0x80},
                                                          {msg::kChar, 0xE9}}));
}

TEST_F(DisplayInput, ShortcutsTypeNothingButAltGrDoes) {
  in_.Translate(KeyEvent(true, SDLK_LCTRL, KMOD_LCTRL));
  in_.Translate(KeyEvent(true, SDLK_c, KMOD_LCTRL));
  in_.Translate(Text("c"));  // some displays send it anyway
  in_.Translate(KeyEvent(false, SDLK_c, KMOD_LCTRL));
  in_.Translate(KeyEvent(false, SDLK_LCTRL, 0));
  in_.Translate(KeyEvent(true, SDLK_LALT, KMOD_LALT));
  in_.Translate(KeyEvent(true, SDLK_x, KMOD_LALT));
  in_.Translate(Text("x"));
  in_.Translate(KeyEvent(false, SDLK_x, KMOD_LALT));
  in_.Translate(KeyEvent(false, SDLK_LALT, 0));
  // AltGr comes as right Alt with Ctrl held as well. It looks like a shortcut by its modifiers,
  // but its text has to get through. The keys used before were released, so nothing is left held
  // from them.
  in_.Translate(KeyEvent(true, SDLK_RALT, KMOD_RALT | KMOD_LCTRL));
  in_.Translate(Text("@"));
  auto chars = Take({msg::kChar});
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].w, static_cast<WParam>('@'));
}

// Num lock decides what a keypad key means: KP_8 is the digit code 0x68 with it and the Up arrow
// without it. A key with no code, such as the volume key, gives 0.
TEST(DisplayKeys, VirtualKeyCodes) {
  struct Case {
    SDL_Keycode k;
    bool numlock;
    int vk;
  } cases[] = {
      {SDLK_z, false, 'Z'},         {SDLK_7, false, '7'},         {SDLK_F12, false, key::kF12},
      {SDLK_PAGEUP, false, key::kPageUp}, {SDLK_ESCAPE, false, key::kEscape}, {SDLK_RCTRL, false, key::kControl},
      {SDLK_KP_PLUS, false, key::kAdd}, {SDLK_KP_MINUS, true, key::kSubtract}, {SDLK_KP_8, true, 0x68},
      {SDLK_KP_8, false, key::kUp}, {SDLK_KP_ENTER, false, key::kReturn}, {SDLK_KP_0, true, 0x60},
      {SDLK_KP_PERIOD, false, key::kDelete}, {SDLK_COMMA, false, 0xBC}, {SDLK_VOLUMEUP, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(present::VirtualKey(c.k, c.numlock), c.vk) << SDL_Keycode(c.k);
}

// After a sequence that is broken or has no place in the code page, decoding goes on with the next
// character, so the y after the overlong form survives. The literal with the A macron is split in
// two because a hex escape would otherwise swallow the b as another digit.
TEST(DisplayKeys, Utf8BecomesTheCodePageAndWhatItLacksIsDropped) {
  struct Case {
    const char* utf8;
    const char* cp;
  } cases[] = {
      {"abc", "abc"},
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
      {"\xE2\x80\x9C\xC5\xA1\xE2\x84\xA2", "\x93\x9A\x99"},  // quotes, s caron, trade mark
      {"a\xC4\x80" "b", "ab"},                               // A macron
      {"\xF0\x9F\x8E\xB5!", "!"},                            // a four-byte character
      {"x\xC3", "x"},                                        // cut short
      {"\xC0\xA1y", "y"},                                    // overlong
      {"\xC2\x81", ""},                                      // a control character of no use
  };
  for (const auto& c : cases) EXPECT_EQ(present::Utf8ToCodePage(c.utf8), std::string(c.cp)) << c.utf8;
}

TEST_F(DisplayInput, RelativeModeKeepsThePointerFromMovementsAndWarps) {
  in_.SetLayout(Layout{Size{800, 600}, Size{1600, 1200}, 2, Point{0, 0}});
  in_.SetRelative(true);
  in_.Warp(Point{400, 300});
  // Movements are scaled down like positions: -4 window pixels at scale 2 move the pointer 2 up,
  // from 300 to 298, and the 6 below moves it 3 right, to 403.
  in_.Translate(Motion(3, 3, 0, -4));  // the absolute position means nothing now
  in_.Translate(Motion(3, 3, 6, 0));
  ProcessMessages();
  EXPECT_EQ(GetCursorPos(), (Point{403, 298}));
  // A warp sets the point that later movements count from, so the 2 that follows gives 301 and not
  // 299.
  in_.Warp(Point{400, 300});
  in_.Translate(Motion(0, 0, 0, 2));
  // The press says (0, 0), but in relative mode it must not drag the pointer there.
  in_.Translate(ButtonEvent(true, SDL_BUTTON_MIDDLE, 0, 0));
  ProcessMessages();
  EXPECT_EQ(GetCursorPos(), (Point{400, 301}));
  EXPECT_EQ(MouseButtonsDown(), mouse_flags::kMiddle);
}

TEST(DisplayCursor, ShapesMapToSystemCursorsAndNoneHidesIt) {
  EXPECT_EQ(present::SystemCursor(Cursor::SizeNS), SDL_SYSTEM_CURSOR_SIZENS);
  EXPECT_EQ(present::SystemCursor(Cursor::Hourglass), SDL_SYSTEM_CURSOR_WAIT);
  EXPECT_EQ(present::SystemCursor(Cursor::None), std::nullopt);
}

// ---- The loop with a presenter ----

class FakePresenter : public Presenter {
 public:
  void Pump() override { ++pumps; }
  // Composes first, so that pending drawing is in the version number before it is compared. Only a
  // new version counts as a showing, which lets the tests tell passes from changes.
  void Present() override {
    ComposeScreen();
    if (ScreenVersion() != version) {
      version = ScreenVersion();
      ++shown;
    }
  }
  void Wait(int timeout_ms) override {
    waits.push_back(timeout_ms);
    if (waits.size() > 10000) {  // a loop that would wait for ever
      ADD_FAILURE() << "the loop keeps waiting";
      Terminate(1);
    }
    // Sleeps 5 ms at most whatever was asked, and not at all for -1, so the loop comes back to
    // wait again until its timer is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeout_ms, 0, 5)));
  }
  void Wake() override { ++wakes; }
  void WarpPointer(Point p) override { warps.push_back(p); }

  int pumps = 0, shown = 0;
  // A start value the screen is not expected to have, so that the first Present counts as a
  // showing.
  std::uint64_t version = ~0ull;
  // Atomic because Wake is called on the posting thread, while the other counters belong to the
  // loop's thread.
  std::atomic<int> wakes{0};
  std::vector<int> waits;
  std::vector<Point> warps;
};

// The timer stops itself, asks for a repaint and ends the loop in one go, so the repaint may still
// be due when Run returns; the test runs another pass before it counts.
LResult Painter(WindowId w, unsigned m, WParam wp, LParam lp) {
  if (m == msg::kTimer) {
    KillTimer(w, 1);
    Invalidate(w);
    Terminate(0);
    return 0;
  }
  if (m == msg::kUser) {
    Terminate(0);
    return 0;
  }
  if (m == msg::kPaint) {
    PaintSession ps = BeginPaint(w);
    ps.canvas->FillRect(ps.rect, gfx::Rgb{200, 10, 10});
    EndPaint(w);
    return 0;
  }
  return DefaultWindowProc(w, m, wp, lp);
}

class PresenterLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    SetPresenter(&fake_);
    SetHeadless(false);
  }
  void TearDown() override {
    // The window system holds a plain pointer to fake_, which goes away with the fixture, so it is
    // taken back first.
    SetPresenter(nullptr);
    ResetWindowSystem();
  }
  FakePresenter fake_;
};

TEST_F(PresenterLoop, TheLoopPumpsWaitsOnThePresenterAndShowsOnlyChanges) {
  ASSERT_TRUE(RegisterWindowClass(WindowClass{"Painter", Painter, 0}));
  WindowId w = CreateWindow(CreateParams{"Painter", "", style::kVisible, Rect{0, 0, 50, 50}, kNoWindow, 0});
  ProcessMessages();  // first paint
  EXPECT_EQ(fake_.shown, 1);
  ProcessMessages();  // nothing changed
  EXPECT_EQ(fake_.shown, 1);
  ASSERT_TRUE(SetTimer(w, 1, 20));
  EXPECT_EQ(plat::ui::Run(), 0);  // waits for the timer, which asks for a repaint and ends the loop
  ProcessMessages();
  EXPECT_EQ(fake_.shown, 2);
  EXPECT_GT(fake_.pumps, 0);
  ASSERT_FALSE(fake_.waits.empty());
  // The first wait is bounded by the 20 ms timer: -1 here would mean the loop had overlooked it.
  EXPECT_GE(fake_.waits.front(), 0);
  EXPECT_LE(fake_.waits.front(), 20);
  // The program moving the pointer moves it on the display.
  SetCursorPos(Point{400, 300});
  EXPECT_EQ(fake_.warps, (std::vector<Point>{{400, 300}}));
  // Drawing straight on the screen is a change too.
  ScreenCanvas().FillRect(Rect{0, 0, 5, 5}, gfx::Rgb{0, 0, 0});
  ProcessMessages();
  EXPECT_EQ(fake_.shown, 3);
}

TEST_F(PresenterLoop, APostFromAnotherThreadWakesTheDisplaysWait) {
  ASSERT_TRUE(RegisterWindowClass(WindowClass{"Painter", Painter, 0}));
  WindowId w = CreateWindow(CreateParams{"Painter", "", 0, Rect{0, 0, 50, 50}, kNoWindow, 0});
  std::thread t([&] { PostMessage(w, msg::kUser); });
  // With the thread finished before Run starts, the wake must already be counted, and the message
  // is in the queue to end the loop.
  t.join();
  EXPECT_GE(fake_.wakes.load(), 1);
  EXPECT_EQ(plat::ui::Run(), 0);
}

// ---- Start, the beep ----

class VirtualTime : public ::testing::Test {
 protected:
  void SetUp() override { sys::SetTime(&clock_); }
  void TearDown() override {
    // The real clock comes back before anything else, since clock_ is destroyed with the fixture.
    sys::SetTime(nullptr);
    StopPresenter();
    ResetWindowSystem();
  }
  sys::VirtualClock clock_;
};

TEST_F(VirtualTime, HeadlessBeepsAreCountedAndTakeTheirLength) {
  (void)TakeBeeps();
  const auto t0 = sys::SteadyNow();
  Beep(1000, 50);
  Beep(1000, 0);
  // The beep moved the virtual clock by its length, 50 + 0 ms; the one of no length takes no time
  // but is still counted.
  EXPECT_EQ(sys::SteadyNow() - t0, 50ms);
  auto beeps = TakeBeeps();
  ASSERT_EQ(beeps.size(), 2u);
  EXPECT_EQ(beeps[0].hz, 1000);
  EXPECT_EQ(beeps[0].ms, 50);
  // Taking the beeps empties the list, which is also why the test takes once before it begins.
  EXPECT_TRUE(TakeBeeps().empty());
}

TEST_F(VirtualTime, AHeadlessStartSetsTheScreenAndTheHeldF1) {
  PresenterOptions o;
  o.screen = Size{640, 480};
  o.hold_f1 = true;
  EXPECT_EQ(StartPresenter(PresenterKind::Headless, o), PresenterKind::Headless);
  EXPECT_EQ(CurrentPresenterKind(), PresenterKind::Headless);
  EXPECT_EQ(GetScreenSize(), (Size{640, 480}));
  EXPECT_TRUE(IsKeyDown(key::kF1));
  // Running headless means there is no presenter object at all, so callers have to be ready for a
  // null pointer.
  EXPECT_EQ(GetPresenter(), nullptr);
}

}  // namespace
}  // namespace plat::ui
