// A sheet of every primitive, font and widget on the generated skin, written as a PNG to
// look at (build/shell_demo.png).
#include <gtest/gtest.h>

#include <string>

#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/screens/widgets.h"
#include "platform/gfx/image_file.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace {

class DemoSheet : public ToolkitTest {};

// Nothing here compares pixels: the sheet is judged by eye, and the one assertion is that the PNG
// was written. Later calls paint over earlier ones, so the frame comes first.
TEST_F(DemoSheet, EveryPrimitiveFontAndWidget) {
  // With the widget state reset and no event pending, the Run calls below draw their controls at
  // rest, with no click or step to answer.
  Widgets_ResetState();
  Input_ResetState();
  InputEvent_Clear();
  // The frame of a settings screen, from the skin's bands.
  Draw_Blit(0, 21, 800, 89, 0, 45, kImageSkin);
  for (int i = 0; i < 7; ++i) Draw_Blit(0, 24, 800, 89, 0, 89 + 65 * i, kImageSkin);
  Draw_Blit(0, 24, 800, 92, 0, 532, kImageSkin);
  Draw_Blit(0, 0, 800, 44, 0, 0, kImageBackground);
  Draw_Blit(0, 0, 299, 20, 0, 0, kImageSkin);
  Draw_Text(10, 8, kAlignLeft, 1, 226, kTransparent, "DESKORA 12.0J       DEMO SHOW");
  Draw_Blit(234, 566, 590, 577, 309, 4, kImageSkin);
  Draw_Text(319, 7, kAlignLeft, 1, 226, kTransparent, "OFFSET +00:00:00:00    --:--:--:--");

  // Fonts, each plain and bold.
  int y = 52;
  for (int f = -1; f <= 5; ++f) {
    Draw_Text(12, y, kAlignLeft, f, 25, kTransparent, "Font " + std::to_string(f) + " Aux 12 -6.5dB");
    // Adding 128 to a font number asks for its bold form, so the 129 of the panel headings below
    // is bold font 1.
    Draw_Text(250, y, kAlignLeft, f + 128, 25, kTransparent, "Bold " + std::to_string(f) + " &Save");
    // Font 4 takes a taller row: the rows start at 52, 68, 84, 100, 116 and 132, and font 5 then
    // starts at 158.
    y += f == 4 ? 26 : 16;
  }
  Draw_TextVertical(480, 200, kAlignLeft, 2, 25, kTransparent, "VERTICAL");
  Draw_TextBold14(500, 52, kAlignLeft, 3, plat::gfx::Rgb::FromHex(0x1C397D), kTransparent, "LARGE TEXT 14");
  Draw_Text(700, 60, kAlignRight, 3, 25, 37, "right");
  Draw_Text(700, 80, kAlignCentre, 3, 226, 1, "centred");

  // Primitives.
  Draw_PanelBox(500, 80, 790, 200, 1, 31);
  Draw_Text(510, 81, kAlignLeft, 129, 25, kTransparent, "PANEL BOX");
  Draw_FramedLabel(515, 110, 120, 75, 7, 226, "FRAMED");
  for (int r = 0; r <= 12; r += 3) Draw_Circle(530 + 4 * r, 160, r, 65);
  Draw_FilledCircle(700, 140, 12, 12, 29, 226);
  Draw_FilledCircle(740, 140, 6, 6, 66, 25);
  Draw_Marker(660, 165, 20, 10, 37);
  Draw_FillRect(700, 165, 780, 190, 2, 4);
  Draw_PanelBox(500, 205, 790, 290, -1, 2);
  Draw_Text(510, 206, kAlignLeft, 129, 226, kTransparent, "NOISE PANEL");
  Draw_Rect(520, 230, 600, 280, 31);
  Draw_FillRectLines(610, 230, 700, 250, 217);
  Draw_FillRectRgb(610, 255, 700, 280, plat::gfx::Rgb::FromHex(0x2785A9));
  Draw_MoveTo(710, 230);
  // Each line starts where the one before ended, so MoveTo must set the first point. Odd steps end
  // at y 280 and even ones at 230, and the last x is 782.
  for (int i = 1; i <= 8; ++i) Draw_LineTo(710 + i * 9, i % 2 ? 280 : 230, 31);
  Draw_ShadeRect(12, 200, 60, 215, 2);
  Draw_ShadeRect(62, 200, 110, 215, 31);
  Draw_ShadeRect(112, 200, 160, 215, 5);
  for (int c = 0; c <= 5; ++c) {
    const std::uint32_t ref = Draw_KindSwatchColour(c);
    Draw_FillRectRgb(170 + c * 20, 200, 186 + c * 20, 216, plat::gfx::Rgb::FromColorRef(ref));
  }
  // Colours 0 to 254 fill five rows of 51 cells, 7 pixels wide on a pitch of 9. Colour 100, for
  // example, is column 49 of row 1, at (453, 231).
  for (int i = 0; i < 255; ++i) Draw_FillRect(12 + (i % 51) * 9, 222 + (i / 51) * 9, 19 + (i % 51) * 9, 229 + (i / 51) * 9, 0, i);

  // Buttons of every style, one pressed, with icons and the symbol.
  Button_InvalidateAll();
  Button_Run(1, 12, 280, 100, 25, 0, "OK", 125, 0, 0);
  Button_Run(2, 120, 280, 100, 25, 1, "CANCEL", 124, 0, 0);
  Button_Run(3, 228, 280, 100, 25, 2, "STYLE 2", 0, 0, 0);
  Button_Run(4, 336, 280, 100, 25, 3, "STYLE 3", 0, 0, 0);
  Button_Run(5, 12, 312, 100, 25, kButtonInactive, "INACTIVE", 0, 0, 0);
  // A pressed face through Button_Run would need a press event, so this one is drawn directly,
  // with no id and no stored state.
  Button_Draw(120, 312, 100, 25, 0, true, "PRESSED", -1);
  Button_Run(6, 228, 312, 40, 25, 0, std::string(1, kButtonSymbolChar), 0, 0, 0);
  Button_Run(7, 276, 312, 160, 25, 3, "&Load show", 0, 0, 0);

  // Check boxes.
  CheckBox_InvalidateAll();
  CheckBox_Run(0, 12, 348, 1, "Ticked", 2, 0, 0, 0);
  CheckBox_Run(1, 120, 348, 0, "Clear", 2, 0, 0, 0);
  CheckBox_Run(2, 228, 348, 255, "Disabled", 2, 0, 0, 0);

  // A list, focused, with columns, marks and short texts.
  List_Setup(0, 12, 372, 2, 14, 8, 16, 300, 2, 0, 110);
  const char* names[] = {"INTRO|Page 1", "VERSE|Page 2", "CHORUS|Page 3", "BRIDGE|Page 4", "SOLO|Page 5",
                         "OUTRO|Page 6", "ENCORE|Page 7", "SPARE|Page 8", "A|9", "B|10", "C|11", "D|12", "E|13", "F|14"};
  for (int i = 0; i < 14; ++i) {
    List_SetItemText(kListItemText, 0, i, names[i]);
    List_SetItemText(kListShortText, 0, i, "PGE");
  }
  List_SetMark(0, 4, 1);
  List_SetMark(0, 5, 2);
  List_Run(0, true, 0);
  // And one not focused, in marks mode.
  List_Setup(1, 330, 372, 1, 4, 5, 16, 140, 2, 1, 60);
  for (int i = 0; i < 4; ++i) List_SetItemText(kListItemText, 1, i, "Slot " + std::to_string(i + 1));
  List_SetMark(1, 2, 1);
  List_Run(1, false, 0);

  // Knobs of each colour kind, one disabled, one with its name strip.
  const int kinds[] = {31, 180, 217, 66, 0};
  for (int k = 0; k < 5; ++k) {
    // Knob_Draw skips a knob that is not dirty and lowers the flag once it has drawn, so each knob
    // needs the flag raised afresh.
    bool dirty = true;
    Knob_Draw(530 + k * 60, 340, 40 * k, std::to_string(k * 3) + ".0", 227, kinds[k], true, "K" + std::to_string(k), &dirty, 1);
  }
  bool dirty = true;
  // Positions above 192 draw the disabled knob, so 200 gives the OFF look.
  Knob_Draw(530, 430, 200, "OFF", 227, 31, true, "OFF", &dirty, 1);
  dirty = true;
  Knob_Draw(600, 430, 96, "0.0", 208, 180, true, "NAME", &dirty, 1);
  // Step boxes keep their redraw state in the buttons' slots, so slot 30 is invalidated here or
  // StepBox_Run would draw nothing.
  Button_Invalidate(30);
  StepBox_Run(30, 660, 440, 120, 24, "STEP 1.5", 2, 226);
  StepBox_Draw(500, 500, 170, 28, "1/4 NOTE", 3, 37);

  ASSERT_TRUE(plat::gfx::SavePng(OutPath("shell_demo.png"), Back()).ok());
}

}  // namespace
