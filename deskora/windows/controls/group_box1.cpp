/*
 * Draws a caption and, around it, a frame of two one-pixel lines that stops short of the text on
 * both sides, all worked out from the caption's measured size at each paint.
 */
#include "deskora/windows/controls/group_box1.h"

TGroupBox1::TGroupBox1(plat::ui::WinControl* parent) : plat::ui::GraphicControl(parent) {}

void TGroupBox1::Paint(plat::gfx::Canvas& c) {
  using plat::gfx::Pen;
  using plat::gfx::PenStyle;
  c.SetFont(font());
  const plat::gfx::Size text = c.TextExtent(caption());
  // The text starts at x 15, so the frame resumes 5 pixels after it: a caption 40 wide ends at 55
  // and the line goes on at 60.
  const int w = text.width + 20;
  const int h = text.height;
  const int width = Width(), height = Height();
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  c.SetTextColor(font_color);
  c.TextOut(15, 0, caption());

  // Etched: a white line beside a black one, open at the top where the caption stands.
  const plat::gfx::Point white[] = {{10, h / 2 + 1},         {1, h / 2 + 1},          {1, height - 1},
                                    {width - 1, height - 1}, {width - 1, h / 2 + 1}, {w, h / 2 + 1}};
  const plat::gfx::Point black[] = {{10, h / 2},         {0, h / 2},          {0, height - 2},
                                    {width - 2, height - 2}, {width - 2, h / 2}, {w, h / 2}};
  c.SetPen(Pen{PenStyle::Solid, 1, plat::gfx::kWhite});
  c.Polyline(white);
  c.SetPen(Pen{PenStyle::Solid, 1, plat::gfx::kBlack});
  c.Polyline(black);
}
