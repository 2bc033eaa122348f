/*
 * Paints screen and popup backgrounds by copying bands of shared pictures, then writes the caption
 * over them. Tall areas repeat the same few skin rows, and the last band is placed from the bottom
 * edge, so it overlaps the one before instead of leaving a gap. Nothing is kept between calls.
 */
#include "deskora/screens/frames.h"

#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/show_file.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/windows/patch_window.h"

namespace {

constexpr int kCaptionFont = 1;
constexpr int kCaptionColour = 226;
// Where the screens start below the status bar.
constexpr int kBodyTop = 45;

void BlitSkin(int x1, int y1, int x2, int y2, int dx, int dy) { Draw_Blit(x1, y1, x2, y2, dx, dy, kImageSkin); }

// One band of a popup frame, then the skin's right border of the same rows at its right.
void PopupBand(int x, int y, int w, int top, int bottom) {
  BlitSkin(0, top, w - 1, bottom, x, y);
  BlitSkin(skin::kRightBorder.x1, top, skin::kRightBorder.x2, bottom, x + w - 5, y);
}

}  // namespace

void Screen_DrawCaption(std::string_view a, std::string_view b) {
  const skin::Region& c = skin::kCaption;
  BlitSkin(c.x1, c.y1, c.x2, c.y2, 0, 0);
  std::string text(a);
  text += "       ";
  text += b;
  Draw_Text(10, 8, kAlignLeft, kCaptionFont, kCaptionColour, kTransparent, text);
}

void Screen_DrawMainFrame() {
  Draw_Blit(0, kBodyTop, kScreenWidth, kScreenHeight, 0, kBodyTop, kImageBackground);
  Screen_DrawCaption(Show_VersionText(), State_GetName(StateKey::ShowName, 0));
}

void Screen_DrawFrame(std::string_view title) {
  // Seven bands 65 rows apart start at 89, 154 and so on up to 479. The last one starts at 532,
  // covers the tail of the seventh and ends at 600.
  BlitSkin(0, 21, kScreenWidth, 89, 0, kBodyTop);
  for (int i = 0; i < 7; ++i) BlitSkin(0, 24, kScreenWidth, 89, 0, 89 + 65 * i);
  BlitSkin(0, 24, kScreenWidth, 92, 0, 532);
  Screen_DrawCaption(title, "");
}

void Screen_DrawPatchFrame(std::string_view title) {
  Draw_BlitObjects(0, kBodyTop, kScreenWidth, kScreenHeight, 0, kBodyTop);
  PatchWindow_MovePanelV(3, 165);
  Screen_DrawCaption(title, "");
}

void Popup_DrawFrame(int x, int y, int w, int h, std::string_view title) {
  if (h == kScreenHeight) {
    PopupBand(x, y, w, 0, 60);
  } else {
    PopupBand(x, y, w, 21, 81);
  }
  // The integer division can leave up to 59 rows over, which the 67-row bottom band covers: with h
  // 200, two bands reach y + 180 and the bottom one starts at y + 133.
  for (int i = 0; i < h / 60 - 1; ++i) PopupBand(x, y + 60 + 60 * i, w, 25, 85);
  PopupBand(x, y + h - 67, w, 25, 92);
  if (h == kScreenHeight) Popup_DrawTitleBar(x, y, w, title);
}

void Popup_DrawTitleBar(int x, int y, int w, std::string_view title) {
  BlitSkin(0, 0, w - 20, 20, x, y);
  Draw_Text(x + 10, y + 8, kAlignLeft, kCaptionFont, kCaptionColour, kTransparent, title);
}
