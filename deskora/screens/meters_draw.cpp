// Meter bars, the master and selected-dynamics meters, and the dB scales.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "deskora/engine/meters.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/draw_rows.h"
#include "deskora/windows/playlist.h"
#include "platform/gfx/pictures.h"

namespace {

constexpr int kUnlit = 25;
constexpr int kReduction = 72;
constexpr int kReductionBack = 60;
constexpr int kReductionOverLevel = 214;
constexpr int kLabelColour = 226;

// The master pieces of the meter picture serve every panel meter.
constexpr int kLevelX = 10, kLevelY = 10, kPeakX = 30, kPeakY = 10, kPanelBarW = 9;
constexpr int kLabelHeight = 10;
// The panel meters stand in the two free columns of the panel band, clear of the channel
// panels and of the strip rows and Kavi columns below it.
// Master meters, at the right edge: the selected channel at the left, LEFT and RIGHT at the
// right, a scale of eight labels 31.5 pixels apart between them.
constexpr int kMasterX = 712, kMasterY = 48, kMasterW = 84, kMasterH = 286;
constexpr int kMasterBarH = 252;
constexpr int kMasterBarsY = kMasterY + 30;
constexpr std::array<int, 4> kMasterBarX = {kMasterX + 2, kMasterX + 13, kMasterX + 62, kMasterX + 73};
constexpr int kMasterScaleX = kMasterX + 48;
// Selected dynamics, at the left edge: the level after the compressor and its reduction, a
// scale of nine labels 29 pixels apart at their left.
constexpr int kSelectedX = 4, kSelectedY = 60, kSelectedW = 70, kSelectedH = 264;
constexpr int kSelectedBarH = 232;
constexpr std::array<int, 2> kSelectedBarX = {kSelectedX + 38, kSelectedX + 54};
constexpr int kSelectedScaleX = kSelectedX + 32;

const plat::gfx::Image* MeterPicture() {
  static const auto picture = plat::gfx::LoadPicture(plat::sys::ThisModule(), kPictureMeters);
  return picture.ok() ? &picture.value() : nullptr;
}

struct Codes {
  double level = 0, peak = 0, reduction = 0;
};

void DrawCodes(const Codes& m, int x, int y, int image_x, int image_y, int height, int width, int dx, int dy,
               int style) {
  if (height <= 0 || width <= 0) return;
  const int step = Meter_BarStep(height);
  const plat::gfx::Image* picture = MeterPicture();
  // Drawn with the play list's auto-hide suspended: no painted rectangle to report.
  DrawRows bar(Draw_Canvas().image());
  const int lit = Meter_BarHeight(static_cast<int>(m.level), height, step);
  const int r = Meter_BarHeight(static_cast<int>(m.reduction), height, step);
  if (style == 0 || style == 2) {
    // Each row is drawn once, so that a bar that did not move holds its pixels and is not
    // written again: the reduction band of style 2 covers the rows above `clear`, and the
    // peak mark (above the lit part) stands in the unlit part.
    const int clear = style == 2 ? r : 0;
    const int unlit_end = height - lit;
    const int p = Meter_BarHeight(static_cast<int>(m.peak), height, step);
    const bool peak = picture != nullptr && m.peak >= 1 && p >= lit;
    const int peak_top = height - p - step;
    const int peak_from = peak ? std::max(peak_top, clear) : unlit_end;
    const int peak_end = peak ? std::max(peak_top + step, clear) : unlit_end;
    bar.Fill(dx, dy + clear, dx + width - 1, dy + std::min(unlit_end, peak_from) - 1, kUnlit);
    bar.Fill(dx, dy + std::max(clear, peak_end), dx + width - 1, dy + unlit_end - 1, kUnlit);
    if (picture != nullptr && lit > 0) {
      const int from = std::max(unlit_end, clear);
      bar.Copy({dx, dy + from}, *picture, {x, y + from, x + width, y + height});
    }
    if (peak && peak_from < peak_end)
      bar.Copy({dx, dy + peak_from}, *picture, {image_x, image_y + peak_from, image_x + width, image_y + peak_end});
  }
  if (style == 1) {
    bar.Fill(dx, dy, dx + width - 1, dy + r - 1, kReduction);
    bar.Fill(dx, dy + r, dx + width - 1, dy + height - 1, kReductionBack);
  } else if (style == 2) {
    bar.Fill(dx, dy, dx + width - 1, dy + r - 1, kReductionOverLevel);
  }
}

std::optional<Codes> TableCodes(int table, int index) {
  int first = -1, count = 0;
  switch (table) {
    case kMeterTableStrips: first = kMeterFirstStrip, count = kMeterStrips; break;
    case kMeterTableInputs: first = 0, count = kMeterLinkInputs; break;
    case kMeterTableOutputs: first = kMeterFirstOutput, count = kMeterLinkOutputs; break;
    case kMeterTablePanels: first = kMeterFirstPanel, count = kMeterPanels; break;
    default: return std::nullopt;
  }
  if (index < 0 || index >= count) return std::nullopt;
  const MeterRecord& r = Meter_Tables().meters[static_cast<std::size_t>(first + index)];
  return Codes{r.level, r.peak, r.reduction};
}

void PanelBar(int panel, int dx, int dy, int style) {
  Meter_DrawBar(kLevelX, kLevelY, kPeakX, kPeakY, kMasterBarH, kPanelBarW, dx, dy, kMeterTablePanels, panel, style);
}

}  // namespace

int Meter_BarStep(int height) { return height <= 100 ? 3 : 4; }

int Meter_BarHeight(int code, int height, int step) {
  if (step <= 0) return 0;
  const int scaled = code * height / 255;
  return std::max(0, std::min(step * (scaled / step), height - step));
}

void Meter_DrawBar(int x, int y, int image_x, int image_y, int height, int width, int dest_x, int dest_y, int table,
                   int index, int style) {
  const PlaylistAutoHideSuspended meters_do_not_hide_the_play_list;
  // A meter without a source shows dark.
  const Codes codes = TableCodes(table, index).value_or(Codes{});
  DrawCodes(codes, x, y, image_x, image_y, height, width, dest_x, dest_y, style);
}

void Meter_DrawMaster() {
  const PlaylistAutoHideSuspended meters_do_not_hide_the_play_list;
  if (Meter_Tables().redraw != 0) {
    Draw_FillRect(kMasterX, kMasterY, kMasterX + kMasterW - 1, kMasterY + kMasterH - 1, 0, kUnlit);
    Draw_Rect(kMasterX, kMasterY, kMasterX + kMasterW, kMasterY + kMasterH, 22);
    const int channel = Sel_GetProcChannel();
    Draw_Text(kMasterX + 4, kMasterY + 2, kAlignLeft, 0, kLabelColour, kTransparent,
              PageObj_GetText(-2, 0, channel, objfield::kShortName));
    Draw_Text(kMasterX + 4, kMasterY + 14, kAlignLeft, 0, kLabelColour, kTransparent, "PEAK");
    Draw_Text(kMasterBarX[2] - 4, kMasterY + 2, kAlignLeft, 0, kLabelColour, kTransparent, "LEFT");
    Draw_Text(kMasterX + kMasterW - 2, kMasterY + 14, kAlignRight, 0, kLabelColour, kTransparent, "RIGHT");
    Meter_DrawScale(kMasterScaleX, kMasterBarsY, kLabelColour, kLabelHeight);
  }
  PanelBar(kPanelSelected, kMasterBarX[0], kMasterBarsY, 0);
  PanelBar(kPanelSelected2, kMasterBarX[1], kMasterBarsY, 0);
  PanelBar(kPanelLeft, kMasterBarX[2], kMasterBarsY, 0);
  PanelBar(kPanelRight, kMasterBarX[3], kMasterBarsY, 0);
}

double Meter_GrDisplayScale(double x, double a) {
  if (x <= 0 || a == 0) return 0;
  return 51 * (std::log2(x * 63 / a * 48 / 765) + 1);
}

int Meter_GrDisplayCode(double x) {
  const double s = Meter_GrDisplayScale(255 - x, 67);
  if (s > 250) return 0;
  return static_cast<int>(std::clamp((255 - s) * 67 / 63 + 20, 0.0, 255.0));
}

void Meter_DrawSelected() {
  const PlaylistAutoHideSuspended meters_do_not_hide_the_play_list;
  if (Meter_Tables().redraw != 0) {
    Draw_FillRect(kSelectedX, kSelectedY, kSelectedX + kSelectedW - 1, kSelectedY + kSelectedH - 1, 0, kUnlit);
    Draw_Rect(kSelectedX, kSelectedY, kSelectedX + kSelectedW, kSelectedY + kSelectedH, 22);
    Draw_Text(kSelectedX + 4, kSelectedY + 2, kAlignLeft, 0, kLabelColour, kTransparent, "DYN");
    Meter_DrawScale(kSelectedScaleX, kMasterBarsY, kLabelColour, kLabelHeight);
    // The panel drawing is done with the static parts until the next request.
    Meter_RedrawDone();
  }
  const auto& t = Meter_Tables().meters;
  const MeterRecord& level = t[static_cast<std::size_t>(kMeterFirstPanel + kPanelDynamicsB)];
  const MeterRecord& gr = t[static_cast<std::size_t>(kMeterFirstPanel + kPanelDynamicsA)];
  DrawCodes({level.level, level.peak, 0}, kLevelX, kLevelY, kPeakX, kPeakY, kSelectedBarH, kPanelBarW, kSelectedBarX[0],
            kMasterBarsY, 0);
  DrawCodes({0, 0, static_cast<double>(Meter_GrDisplayCode(gr.reduction))}, kLevelX, kLevelY, kPeakX, kPeakY,
            kSelectedBarH, kPanelBarW, kSelectedBarX[1], kMasterBarsY, 1);
}

void Meter_DrawScale(int x, int y, int colour, int height) {
  static constexpr const char* kLabels[9] = {"0", "-6", "-12", "-18", "-24", "-30", "-36", "-42", "-48"};
  const bool wide = x >= 300;
  const int count = wide ? 8 : 9;
  const double spacing = wide ? 31.5 : 29.0;
  // Labels centred on their marks; height is the label height.
  for (int i = 0; i < count; ++i) {
    const int at = y + static_cast<int>(i * spacing) - height / 2;
    Draw_Text(x, at, kAlignRight, 0, colour, kTransparent, kLabels[i]);
  }
}
