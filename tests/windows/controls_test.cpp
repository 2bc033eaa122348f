// The console's own controls: knob, button, frame, meter and resource gauge, sampled pixel
// by pixel on a plain form.

#include <memory>
#include <string>
#include <vector>

#include "deskora/windows/controls/deskora_button.h"
#include "deskora/windows/controls/group_box1.h"
#include "deskora/windows/controls/ressource_bar.h"
#include "deskora/windows/controls/rotatif.h"
#include "deskora/windows/controls/vumeter.h"
#include "tests/windows/windows_fixture.h"

namespace {

using plat::gfx::Rgb;
using plat::ui::Button;
using plat::ui::Point;
// The pointer of a knob, the face of an unlit button and the outlines of frame and meter are
// looked up by this colour.
constexpr Rgb kWhite{255, 255, 255};
// An even colour behind the controls, so a pixel that still has it was left unpainted by the
// control under test.
constexpr Rgb kFormColour{89, 89, 89};

// The controls sit directly on one borderless form, and the tests read the form's window surface
// rather than asking a control to draw itself. A control's Left and Top are therefore also its
// offset on that surface. A control nested in another one would be sampled at the wrong place.
class ControlsTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    form_ = std::make_unique<plat::ui::Form>();
    form_->SetBorderStyle(plat::ui::BorderStyle::None);
    form_->SetBounds(plat::ui::Rect{0, 0, 480, 320});
    form_->SetColor(kFormColour);
    form_->Show();
  }
  void TearDown() override {
    // The form goes before the base class is torn down, the reverse of SetUp, where it was made
    // after the base was ready.
    form_.reset();
    WindowsTest::TearDown();
  }
  // A pixel of a control, once everything is painted.
  Rgb Pixel(const plat::ui::Control& c, int x, int y) {
    // A changed property shows on the surface only after its paint has been handled, so the queue
    // is emptied before each sample and a test can set a value and read the pixel at once.
    plat::ui::ProcessMessages();
    return Rgb::FromPixel(plat::ui::WindowSurface(form_->Handle())->At(c.Left() + x, c.Top() + y));
  }
  // The control's pixels, once everything is painted.
  plat::gfx::Image Pixels(const plat::ui::Control& c) {
    plat::ui::ProcessMessages();
    return plat::ui::WindowSurface(form_->Handle())->Crop(c.bounds());
  }
  std::unique_ptr<plat::ui::Form> form_;
};

// ---- TRotatif ----

TEST_F(ControlsTest, KnobPointsOverItsSweep) {
  TRotatif knob(form_.get());
  // Asks for 180 x 180. The knob keeps its own size from the given corner: 20 + 56 = 76 and 20 +
  // 63 = 83.
  knob.SetBounds(plat::ui::Rect{20, 20, 200, 200});
  EXPECT_EQ(knob.bounds(), (plat::ui::Rect{20, 20, 76, 83})) << "always 56 x 63";
  struct Case {
    int value;
    Point last;     // the pointer's last pixel (a line leaves its end point)
    Point outside;  // beyond its end
  };
  // 120 of 240 points straight up to (29, 17); 0 down-left, 240 down-right.
  for (const Case c : {Case{120, {29, 18}, {29, 16}}, Case{0, {23, 32}, {21, 34}}, Case{240, {35, 32}, {37, 34}}}) {
    knob.SetValue(c.value);
    // This pixel belongs to the pointer at the two ends and the middle of the range. The other two
    // samples bracket its tip: for value 0, (23, 32) is still white and (21, 34) is not, while
    // (22, 33) between them is left unchecked.
    EXPECT_EQ(Pixel(knob, 29, 26), kWhite) << c.value;
    EXPECT_EQ(Pixel(knob, c.last.x, c.last.y), kWhite) << c.value;
    EXPECT_NE(Pixel(knob, c.outside.x, c.outside.y), kWhite) << c.value;
  }
  // Disabled, and without a range: no pointer at all.
  knob.SetValue(120);
  knob.SetEnabled(false);
  EXPECT_NE(Pixel(knob, 29, 18), kWhite);
  knob.SetEnabled(true);
  // The knob is enabled again first, so the missing pointer below is due to the empty range and
  // not to the disabled state. A maximum of 0 also pulls the value from 120 to 0.
  knob.SetMax(0);
  EXPECT_EQ(knob.Value(), 0);
  // The square from (16, 14) to (41, 39) takes in the pointer pixels checked above, so a pointer
  // left at the middle or at either end of the range would be found.
  for (int y = 14; y < 40; ++y)
    for (int x = 16; x < 42; ++x) ASSERT_NE(Pixel(knob, x, y), kWhite) << x << "," << y;
}

TEST_F(ControlsTest, KnobPlateShowsTheTitleOrElseTheValue) {
  TRotatif knob(form_.get());
  knob.SetBounds(plat::ui::Rect{20, 20, 76, 83});
  knob.SetValue(120);
  // Rows 46 to 62 over the full width are the plate. With no title set it shows the value, and
  // this picture is the reference for the titles that follow.
  const plat::gfx::Image value = Pixels(knob).Crop(plat::ui::Rect{0, 46, 56, 63});
  knob.SetTitle("120");
  // A title that reads the same as the value must give the same pixels, which shows that both are
  // written in one font, place and colour.
  EXPECT_TRUE(Pixels(knob).Crop(plat::ui::Rect{0, 46, 56, 63}) == value);
  knob.SetTitle("LOW");
  EXPECT_FALSE(Pixels(knob).Crop(plat::ui::Rect{0, 46, 56, 63}) == value);
  // Counts the text pixels of "LOW". The bound is loose on purpose of the check: it asks for
  // yellow writing without depending on the exact glyph shapes.
  int yellow = 0;
  const plat::gfx::Image plate = Pixels(knob).Crop(plat::ui::Rect{0, 46, 56, 63});
  for (int y = 0; y < plate.height(); ++y)
    for (int x = 0; x < plate.width(); ++x) yellow += Rgb::FromPixel(plate.At(x, y)) == Rgb{255, 255, 0};
  EXPECT_GT(yellow, 10);
}

TEST_F(ControlsTest, KnobClampsItsValueAndMaximum) {
  TRotatif knob(form_.get());
  // A new knob already has the maximum 240, so 500 ends there.
  knob.SetValue(500);
  EXPECT_EQ(knob.Value(), 240);
  // 240 is also the ceiling for the maximum itself: 300 is cut to it, while smaller maxima are
  // taken as given.
  knob.SetMax(300);
  EXPECT_EQ(knob.MaxValue(), 240);
  knob.SetValue(50);
  // Lowering the maximum under the current value takes the value down with it, from 50 to 10, so
  // the value stays within 0 and the maximum whichever of the two is set last.
  knob.SetMax(10);
  EXPECT_EQ(knob.MaxValue(), 10);
  EXPECT_EQ(knob.Value(), 10);
  knob.SetValue(-3);
  EXPECT_EQ(knob.Value(), 0);
}

TEST_F(ControlsTest, HoldingAButtonOnAKnobRepeatsItsStep) {
  TRotatif knob(form_.get());
  knob.SetBounds(plat::ui::Rect{20, 20, 76, 83});
  knob.SetValue(100);
  std::vector<std::pair<int, Point>> events;
  // The value is read inside the handler, so the list shows whether the knob had already stepped
  // when it reported.
  knob.on_mouse_down = [&](Button, unsigned, Point p) { events.emplace_back(knob.Value(), p); };
  plat::ui::InjectMouseDown(Centre(knob), Button::Right);
  plat::ui::ProcessMessages();
  // The press gives one step, the delay ends with a second at 400 ms, and (1000 - 400) / 30 = 20
  // more follow. The last one falls exactly on 1000 ms and counts, which makes 22 and takes the
  // value from 100 to 122.
  plat::ui::AdvanceTime(1000);
  // At once, after 400 ms, then every 30 ms: 22 steps in one second.
  ASSERT_EQ(events.size(), 22u);
  EXPECT_EQ(knob.Value(), 122);
  EXPECT_EQ(events.front().first, 101) << "the event sees the new value";
  // Only the real press carries a mouse position. The repeats pass (-1, -1), by which a handler
  // can tell them from it.
  EXPECT_NE(events.front().second, (Point{-1, -1}));
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i].second, (Point{-1, -1}));
  plat::ui::InjectMouseUp(Centre(knob), Button::Right);
  plat::ui::ProcessMessages();
  // 500 ms is longer than the first delay and the repeat interval, so a timer left running would
  // add an event here.
  plat::ui::AdvanceTime(500);
  EXPECT_EQ(events.size(), 22u) << "the release stops the repeat";

  // The left button steps down; a disabled knob still steps and reports.
  knob.SetEnabled(false);
  ClickOn(knob);
  plat::ui::ProcessMessages();
  EXPECT_EQ(knob.Value(), 121);
  EXPECT_EQ(events.size(), 23u);
  // The middle button steps nothing but still reports.
  ClickOn(knob, Button::Middle);
  plat::ui::ProcessMessages();
  EXPECT_EQ(knob.Value(), 121);
  EXPECT_EQ(events.size(), 24u);
  // Neither the middle button nor the earlier left click may leave a repeat running, so the count
  // has to stand still past the 400 ms delay.
  plat::ui::AdvanceTime(500);
  EXPECT_EQ(events.size(), 24u);
}

// ---- DeskoraButton ----

TEST_F(ControlsTest, ButtonSizeIsLimitedAndEven) {
  DeskoraButton b(form_.get());
  struct Case {
    int w, h, want_w, want_h;
  };
  for (const Case c : {Case{151, 33, 150, 32}, Case{300, 90, 150, 40}, Case{57, 23, 56, 22}, Case{0, 0, 0, 0}}) {
    // A size is first held to 150 x 40 and an odd one loses a pixel: 57 x 23 becomes 56 x 22, and
    // 300 x 90 becomes 150 x 40. Zero stays zero, so there is no lower limit.
    b.SetBounds(plat::ui::Rect{10, 10, 10 + c.w, 10 + c.h});
    EXPECT_EQ(b.Width(), c.want_w) << c.w;
    EXPECT_EQ(b.Height(), c.want_h) << c.h;
  }
}

TEST_F(ControlsTest, ButtonTintsItsFaceByState) {
  DeskoraButton b(form_.get());
  b.SetBounds(plat::ui::Rect{10, 10, 110, 40});
  struct Case {
    bool on, enabled;
    Rgb face;
  };
  // Lit: the white face ANDed with amber; disabled: with grey, lit or not.
  for (const Case c : {Case{false, true, kWhite}, Case{true, true, {249, 211, 106}}, Case{false, false, {150, 150, 150}},
                       Case{true, false, {150, 150, 150}}}) {
    b.SetOn(c.on);
    b.SetEnabled(c.enabled);
    // White ANDed with a tint is the tint itself (255 & 249 = 249), so the sample equals the tint
    // directly. The two disabled cases expect the same grey, which means disabled takes precedence
    // over lit.
    EXPECT_EQ(Pixel(b, 20, 10), c.face) << c.on << c.enabled;
    // The last row and column are left untinted.
    EXPECT_EQ(Pixel(b, 99, 29), kFormColour) << c.on << c.enabled;
  }
  // The surround of the face is not drawn.
  b.SetOn(false);
  b.SetEnabled(true);
  // The lower left corner lies outside the face and keeps the form's colour, while (3, 15) near
  // the left edge at half height is already drawn.
  EXPECT_EQ(Pixel(b, 0, 29), kFormColour);
  EXPECT_NE(Pixel(b, 3, 15), kFormColour);
}

TEST_F(ControlsTest, ButtonClicksEvenDisabledAndDoubleClicksInTheClassicOrder) {
  DeskoraButton b(form_.get());
  b.SetBounds(plat::ui::Rect{10, 10, 110, 40});
  std::vector<std::string> events;
  b.on_click = [&] { events.push_back("click"); };
  b.on_dbl_click = [&] { events.push_back("double"); };
  b.SetEnabled(false);
  ClickOn(b);
  plat::ui::ProcessMessages();
  EXPECT_EQ(events, std::vector<std::string>{"click"});
  // Two quick clicks: a click on the first release, a double click on the second press.
  events.clear();
  // Puts time between the click above and the next one. Without it the first of the two quick
  // clicks could pair with the earlier click and count as a double click.
  plat::ui::AdvanceTime(1000);
  ClickOn(b);
  ClickOn(b);
  plat::ui::ProcessMessages();
  // The second release adds no further click, so a handler for both events sees exactly one of
  // each.
  EXPECT_EQ(events, (std::vector<std::string>{"click", "double"}));
}

TEST_F(ControlsTest, ButtonMovesWhilePressedAndAModalBoxCancelsThePress) {
  DeskoraButton b(form_.get());
  b.SetBounds(plat::ui::Rect{10, 10, 110, 40});
  b.SetCaption("SAVE");
  // The picture at rest, needed twice: to see the shift while pressed and to see that the
  // cancelled press restores it fully.
  const plat::gfx::Image up = Pixels(b);
  int clicks = 0;
  b.on_click = [&] { ++clicks; };
  plat::ui::InjectMouseDown(Centre(b));
  plat::ui::ProcessMessages();
  EXPECT_TRUE(b.Pressed());
  const plat::gfx::Image down = Pixels(b);
  EXPECT_FALSE(down == up);
  // The face moved one pixel down: its dark top border now lies on row 2.
  ASSERT_NE(up.At(20, 1), up.At(20, 2));
  // Row 2 of the pressed picture has to equal row 1 of the one at rest. The assertion before it
  // makes sure that those two rows differ, as otherwise a face that did not move would pass too.
  EXPECT_EQ(down.At(20, 2), up.At(20, 1));

  // An answer is queued before the box opens so that it closes without an operator. The box comes
  // up while the mouse button is still down, and that alone must end the press.
  msgbox_seam::QueueAnswers({1});
  MsgBox_Ok("Notice", 2);
  EXPECT_FALSE(b.Pressed());
  EXPECT_TRUE(Pixels(b) == up);
  plat::ui::InjectMouseUp(Centre(b));
  plat::ui::ProcessMessages();
  EXPECT_EQ(clicks, 0) << "a cancelled press is no click";
}

// ---- TGroupBox1 ----

TEST_F(ControlsTest, FrameIsEtchedAndOpenWhereTheCaptionStands) {
  TGroupBox1 box(form_.get());
  box.SetBounds(plat::ui::Rect{10, 10, 210, 110});
  box.SetCaption("INPUT");
  // The caption is measured with the box's own font, so the expected gap follows the font in use
  // instead of fixed numbers. The top edge runs at half the text height, level with the middle of
  // the caption.
  plat::gfx::Canvas probe(Draw_Image(kImageBackBuffer));
  probe.SetFont(box.font());
  const int h = probe.TextHeight("INPUT");
  const int w = probe.TextWidth("INPUT") + 20;
  // Black on the outside, white just inside, around the sides and the bottom.
  EXPECT_EQ(Pixel(box, 0, 60), (Rgb{0, 0, 0}));
  // Each side is two pixels thick with the white one to the right of or below the black one. In
  // this 200 x 100 box that gives columns 0 and 1, columns 198 and 199, and rows 98 and 99.
  EXPECT_EQ(Pixel(box, 1, 60), kWhite);
  EXPECT_EQ(Pixel(box, 100, 98), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(box, 100, 99), kWhite);
  EXPECT_EQ(Pixel(box, 198, 60), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(box, 199, 60), kWhite);
  // The top edge stops at x = 10 and starts again at the caption's width + 20.
  EXPECT_EQ(Pixel(box, 5, h / 2), (Rgb{0, 0, 0}));
  EXPECT_NE(Pixel(box, 12, h / 2), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(box, w + 5, h / 2), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(box, w + 5, h / 2 + 1), kWhite);
}

// ---- TVumeter ----

TEST_F(ControlsTest, MeterLightsItsSegmentsByZone) {
  TVumeter meter(form_.get());
  meter.SetBounds(plat::ui::Rect{10, 10, 60, 110});
  EXPECT_EQ(meter.Height(), 100);
  const Rgb green{0, 255, 0}, yellow{255, 255, 0}, red{255, 0, 0};
  const Rgb dark_green{0, 100, 0}, dark_yellow{100, 100, 0}, dark_red{100, 0, 0};
  struct Case {
    int level;
    int lit;  // segments lit from the bottom
  };
  for (const Case c : {Case{255, 24}, Case{0, 0}, Case{128, 12}}) {
    // Level 128 of 255 over 24 segments is 12.05, and 12 are lit. The ends of the range light none
    // and all 24.
    meter.SetVal(c.level);
    EXPECT_EQ(meter.GetVal(), c.level);
    for (int i = 0; i < 24; ++i) {
      const bool lit = i < c.lit;
      const Rgb want = i < 18 ? (lit ? green : dark_green) : i < 23 ? (lit ? yellow : dark_yellow) : (lit ? red : dark_red);
      // A segment takes four rows, counted up from the bottom: segment 0 is sampled at row 96 and
      // segment 23 at row 4. The lowest 18 are green, the next 5 yellow and the top one red, and
      // an unlit segment keeps a dark shade of its zone.
      EXPECT_EQ(Pixel(meter, 25, 96 - 4 * i), want) << "level " << c.level << " segment " << i;
      EXPECT_EQ(Pixel(meter, 25, 98 - 4 * i), (Rgb{0, 0, 0})) << "segment edge " << i;
    }
  }
  // The white frame around the 24 segments.
  EXPECT_EQ(Pixel(meter, 0, 50), kWhite);
  EXPECT_EQ(Pixel(meter, 49, 50), kWhite);
  EXPECT_EQ(Pixel(meter, 25, 1), kWhite);
}

// ---- TRessourceBar ----

TEST_F(ControlsTest, GaugeShowsTheFreePartAndItsText) {
  TRessourceBar bar(form_.get());
  bar.SetBounds(plat::ui::Rect{10, 10, 110, 30});
  const Rgb grey{128, 128, 128}, yellow{255, 255, 0}, red{255, 0, 0};
  // The text as the gauge should write it, on the gauge's own fill.
  auto expected_text = [&](const std::string& text, bool over) {
    // Works on a picture of the gauge as it stands and writes the text over it. If the gauge
    // already wrote the same text with the same font, place and colour, nothing changes; a
    // different text would add pixels of its own.
    plat::gfx::Image img = Pixels(bar);
    plat::gfx::Canvas c(img);
    c.SetFont(bar.font());
    c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
    c.SetTextColor(over ? red : Rgb{0, 0, 0});
    plat::ui::Rect r{0, 0, 100, 20};
    c.DrawText(r, text, plat::gfx::text_flags::kCenter | plat::gfx::text_flags::kVCenter |
                            plat::gfx::text_flags::kSingleLine | plat::gfx::text_flags::kNoPrefix);
    return img;
  };
  struct Case {
    int max, progress;
    const char* text;
    int free_width;
    bool over;
  };
  for (const Case c : {Case{0, 0, "Free 00/00", 0, false}, Case{16, 20, "Free -4/16", 0, true},
                       Case{16, 4, "Free 12/16", 75, false}}) {
    // The free part is the maximum less the progress: 16 - 4 = 12, and 12 / 16 of the 100 pixels
    // is 75. With 20 in use it is -4, which is written in red with no yellow at all, so the
    // progress isn't cut to the maximum. A maximum of 0 must not be divided by.
    bar.SetMax(c.max);
    bar.SetProgress(c.progress);
    // Column 1 is the first inside the black frame, and row 2 is above the text, so the sample
    // shows the fill alone.
    EXPECT_EQ(Pixel(bar, 1, 2), c.free_width > 0 ? yellow : grey) << c.text;
    EXPECT_EQ(Pixel(bar, 98, 17), grey) << c.text;
    if (c.free_width > 0) {
      // The border between the two colours is exact: column 74 is still yellow and column 75 is
      // grey.
      EXPECT_EQ(Pixel(bar, c.free_width - 1, 2), yellow);
      EXPECT_EQ(Pixel(bar, c.free_width, 2), grey);
    }
    EXPECT_EQ(Pixel(bar, 0, 10), (Rgb{0, 0, 0})) << "frame";
    // Drawing the expected text again over the gauge changes nothing.
    bar.Repaint();
    const plat::gfx::Image drawn = Pixels(bar);
    EXPECT_TRUE(drawn == expected_text(c.text, c.over)) << c.text;
  }
  bar.SetMax(-5);
  EXPECT_EQ(bar.GetMax(), 0);
  bar.SetColor(Rgb{0, 0, 255});
  EXPECT_EQ(bar.GetColor(), (Rgb{0, 0, 255}));
}

// ---- Screenshot (build/windows_shots) ----

TEST_F(ControlsTest, Screenshot) {
  // Larger than the form of the other tests, since the meters reach x = 520 and the group frame x
  // = 590. The sheet is for looking at and checks no pixel.
  form_->SetBounds(plat::ui::Rect{0, 0, 640, 400});
  std::vector<std::unique_ptr<TRotatif>> knobs;
  const Rgb colours[] = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {255, 255, 0}, {128, 128, 128}};
  const char* names[] = {"RED", "GREEN", "BLUE", "YELLOW", "GRAY"};
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 5; ++i) {
      auto k = std::make_unique<TRotatif>(form_.get());
      // Only the corner is given because a knob fixes its own 56 x 63. Steps of 64 and 70 leave 8
      // pixels between columns and 7 between rows.
      k->SetLeft(10 + 64 * i);
      k->SetTop(10 + 70 * row);
      k->SetColor(colours[i]);
      k->SetCaption(names[i]);
      k->SetValue(60 * i);
      if (i == 4) k->SetTitle("-12dB");
      k->SetEnabled(row == 0);
      // The vector keeps the controls alive until the picture is taken. They are destroyed at the
      // end of the test body, before TearDown drops the form they were given.
      knobs.push_back(std::move(k));
    }
  struct ButtonShot {
    const char* caption;
    bool on, enabled;
  };
  std::vector<std::unique_ptr<DeskoraButton>> buttons;
  const ButtonShot shots[] = {{"OFF", false, true}, {"LIT", true, true}, {"DISABLED", false, false},
                              {"LIT OFF", true, false}, {"PRESSED", false, true}};
  for (int i = 0; i < 5; ++i) {
    auto b = std::make_unique<DeskoraButton>(form_.get());
    b->SetBounds(plat::ui::Rect{10 + 72 * i, 160, 10 + 72 * i + 66, 160 + 22});
    b->SetCaption(shots[i].caption);
    plat::gfx::Font bold = b->font();
    bold.weight = 700;
    b->SetFont(bold);
    b->SetOn(shots[i].on);
    b->SetEnabled(shots[i].enabled);
    buttons.push_back(std::move(b));
  }
  std::vector<std::unique_ptr<TVumeter>> meters;
  for (int i = 0; i < 3; ++i) {
    auto m = std::make_unique<TVumeter>(form_.get());
    m->SetBounds(plat::ui::Rect{350 + 60 * i, 10, 400 + 60 * i, 110});
    m->SetVal(i == 0 ? 0 : i == 1 ? 128 : 255);
    meters.push_back(std::move(m));
  }
  std::vector<std::unique_ptr<TRessourceBar>> gauges;
  const int uses[][2] = {{16, 4}, {16, 20}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    auto g = std::make_unique<TRessourceBar>(form_.get());
    g->SetBounds(plat::ui::Rect{10 + 150 * i, 210, 150 + 150 * i, 230});
    g->SetMax(uses[i][0]);
    g->SetProgress(uses[i][1]);
    gauges.push_back(std::move(g));
  }
  TGroupBox1 frame(form_.get());
  frame.SetBounds(plat::ui::Rect{390, 130, 590, 200});
  frame.SetCaption("GROUP");
  // The button is held down across the picture, since the pressed look is gone once it is
  // released.
  plat::ui::InjectMouseDown(Centre(*buttons[4]));
  plat::ui::ProcessMessages();
  Kept("controls_sheet");
  plat::ui::InjectMouseUp(Centre(*buttons[4]));
  plat::ui::ProcessMessages();
}

}  // namespace
