#pragma once
// The EQ panel and the graphic-EQ window on the 84-strip console. AUX strip 64 is current;
// its mix 0 feeds processing channel 224, core 2's output 16 on a QB8 board, an output with
// the graphic equaliser (kind 6). MATRIX strip 68's mix 4 feeds channel 225 on the same
// board. INPUT strip 0 edits processing object 7 (a 4-band target of section 5).
#include "deskora/model/io_names.h"
#include "deskora/toolkit/palette.h"
#include "deskora/windows/eq_curve.h"
#include "deskora/windows/graphic_eq.h"
#include "tests/screens/mix/mix_screen_fixture.h"

class EqTest : public MixScreenTest {
 public:
  static constexpr int kGeq = 224;
  static constexpr int kGeqMatrix = 225;
  static constexpr int kAux = 64;
  static constexpr int kMatrix = 68;

 protected:
  void SetUp() override {
    MixScreenTest::SetUp();
    EqCurve_ResetForTests();
    EqPanel_SetGraphic(0);
    State_SetAt(StateKey::BoardTable, 2, 3, 0, 6);
    Page_Set(kPage, PageSection::Mixes, 0, PageField::MixChannel, 0, 0, kGeq);
    Page_Set(kPage, PageSection::Mixes, 4, PageField::MixChannel, 0, 0, kGeqMatrix);
    Page_Set(kPage, PageSection::Buses, 0, PageField::Patch, 0, 0, 7);
    State_Set(StateKey::CurrentStrip, kAux);
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    Equ_CreateForm();
  }
  void TearDown() override {
    Equ_DestroyForm();
    EqCurve_ResetForTests();
    EqPanel_SetGraphic(0);
    MixScreenTest::TearDown();
  }
  static int Eq(int channel, int sub1, int sub2) {
    return Page_Get(kPage, PageSection::ProcChannels, channel, PageField::Eq, sub1, sub2);
  }
  static void SetEq(int channel, int sub1, int sub2, int v) {
    Page_Set(kPage, PageSection::ProcChannels, channel, PageField::Eq, sub1, sub2, v);
  }
  // Whether the back buffer shows palette colour `colour` at (x, y).
  static bool Shows(int x, int y, int colour) {
    return plat::gfx::Rgb::FromPixel(Draw_Image(kImageBackBuffer).At(x, y)) == *Palette_Colour(colour);
  }
  // One pass of the panel with an event at (x, y).
  static void RunWith(int code, int x = 0, int y = 0) {
    At(code, x, y);
    EqCurve_Run(0);
    InputEvent_Clear();
  }
};
