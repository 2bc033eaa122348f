// lattice's main view (band faders with their band and scale labels, switches, link
// selector, output fader), its mini band display and its meters.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/window.h"
#include "plugins/common/fx_dsp_math.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/lattice/lattice_view.h"

namespace lattice {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// Ordered by column from the left, as DrawBandLabels draws them, and not by the context's band
// index, for which the remote rows put 20 Hz at 30.
const char* const kBandLabels[kBands] = {"20Hz", "25Hz", "31.5", "40",   "50",    "63",   "80",   "100",
                                         "125",  "160",  "200",  "250",  "315",   "400",  "500",  "630",
                                         "800",  "1k",   "1.25k", "1.6k", "2k",    "2.5k", "3.15k", "4k",
                                         "5k",   "6.3k", "8k",   "10k",  "12.5k", "16kHz", "20kHz"};

// Bit 0 is the 15 dB option and bit 1 the 24 dB bottom. The mask keeps other bits of the word from
// affecting the choice.
int TrackPicture(std::uint32_t options) {
  switch (options & 3u) {
    case 0: return bmp::kTrack6;
    case 1: return bmp::kTrack15;
    case 2: return bmp::kTrack24To6;
    default: return bmp::kTrack24To15;
  }
}

}  // namespace

// Builds the controls, keeps their handles in the ViewState and gives each callback the object as
// its user data. The values given at creation are only starting points, replaced by the push at
// the end.
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  st.flat = FXPLUG_CreateButton(o, view, kFlat);
  // The order of the pictures has to agree with SelectorState and LinkModeOf: 0 is channel 1 only,
  // 1 both, 2 channel 2 only.
  const ZR2CTL_Bitmap states[3] = {FXPLUG_Bitmap(bmp::kLinkLeft), FXPLUG_Bitmap(bmp::kLinkBoth),
                                   FXPLUG_Bitmap(bmp::kLinkRight)};
  st.link = ZR2CTL_CreateI2pSized(view, id::kLink, kLinkX, kLinkY, kLinkStyle, states, 3, 0, FXPLUG_ControlCallback, &o);
  st.scale15 = FXPLUG_CreateButton(o, view, kScale15);
  st.bottom24 = FXPLUG_CreateButton(o, view, kBottom24);
  st.output = ZR2CTL_CreateSlide(view, id::kOutput, kOutputX, kOutputY, kOutputStyle, FXPLUG_Bitmap(bmp::kOutputTrack),
                                 FXPLUG_Bitmap(bmp::kOutputThumb), -18.0f, 18.0f, 0.0f, 0.1f, 2, 0, 0, 0,
                                 FXPLUG_ControlCallback, &o);
  for (int b = 0; b < kBands; ++b) {
    // Starts with the 6 dB track and range whatever the context's scale is; SetBandRanges corrects
    // both. The id carries the band index, which BandCallback recovers by subtracting id::kBand.
    const ZR2CTL_Window w = ZR2CTL_CreateSlide(view, id::kBand + unsigned(b), BandX(b), kBandY, kBandStyle,
                                               FXPLUG_Bitmap(bmp::kTrack6), FXPLUG_Bitmap(bmp::kThumb), -6.0f, 6.0f,
                                               0.0f, 0.1f, 2, 0, 0, 1, FXPLUG_ControlCallbackB, &o);
    ZR2CTL_Slide_SetExtraBitmap(w, FXPLUG_Bitmap(bmp::kThumb2));
    st.bands[std::size_t(b)] = w;
  }
  // Has to come last, since it writes into the handles stored above.
  PushContextToMainView(o);
}

// Resets the handles once the view goes, so that ShowBand and SetBandRanges skip them instead of
// addressing closed windows. The link mode is left alone and still holds when the view is opened
// again.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  for (ZR2CTL_Window* w : {&st.flat, &st.link, &st.scale15, &st.bottom24, &st.output}) *w = ui::kNoWindow;
  st.bands.fill(ui::kNoWindow);
}

// Hands the fader the displayed channel's gain first and the other channel's second. In link mode
// 2 that is channel 2, then channel 1.
void ShowBand(FxObject& o, int b) {
  ViewState& st = State(o);
  const Context c = Ctx(o);
  const int d = st.Displayed();
  if (st.bands[std::size_t(b)] != ui::kNoWindow)
    ZR2CTL_Slide_SetValues(st.bands[std::size_t(b)], BandOf(c, d, b), BandOf(c, 1 - d, b));
}

void PushBandFaders(FxObject& o) {
  for (int b = 0; b < kBands; ++b) ShowBand(o, b);
}

// Track picture and range are derived from the same option bits and set in one call, so the drawn
// scale and the fader's travel agree.
void SetBandRanges(FxObject& o) {
  ViewState& st = State(o);
  const std::uint32_t options = fxplug::U32(o, ctx::kScale);
  const BandRange r = ScaleRange(options);
  const ZR2CTL_Bitmap track = FXPLUG_Bitmap(TrackPicture(options));
  for (ZR2CTL_Window w : st.bands)
    if (w != ui::kNoWindow) ZR2CTL_Slide_SetRange(w, track, r.bottom, r.top);
}

bool ClampBands(FxObject& o) {
  const BandRange r = RangeOf(o);
  bool changed = false;
  for (int ch = 0; ch < 2; ++ch)
    for (int b = 0; b < kBands; ++b) {
      const float g = fxplug::F32(o, ctx::Band(ch, b));
      const float clamped = std::clamp(g, r.bottom, r.top);  // NaN stays: the block takes it as 0 dB
      // NaN compares unequal to itself, so without the second test a NaN band would count as a
      // change on every call. A gain of 10 against a top of 6 is stored as 6 and reported.
      if (clamped != g && !std::isnan(g)) {
        fxplug::SetF32(o, ctx::Band(ch, b), clamped);
        changed = true;
      }
    }
  return changed;
}

void DrawScaleLabels(FxObject& o, Canvas& dc) {
  // Restores the skin under the column first; otherwise the new numbers would be drawn over the
  // old ones.
  ZR2CTL_BlitPart(dc, FXPLUG_Bitmap(bmp::kMain), kScaleColumnX, kScaleColumnY, kScaleColumnX, kScaleColumnY,
                  kScaleColumnW, kScaleColumnH);
  const ScaleColumn& column = kScaleColumns[fxplug::U32(o, ctx::kScale) & 3u];
  for (int i = 0; i < column.count; ++i) {
    const int y = ScaleMarkRow(column, column.marks[i]);
    // The text box reaches 7 pixels above and below the mark's row, which centres it on the mark.
    FXPLUG_DrawTextIn(dc, Rect{4, y - 7, 24, y + 7}, 4, 15, FXPLUG_Format("%0.0f", column.marks[i]),
                      tf::kRight | tf::kSingleLine);
  }
}

// For changes that happen outside painting: it takes its own canvas of the main view and does
// nothing while that view is closed.
void DrawScaleLabelsNow(FxObject& o) {
  if (o.main_view != ui::kNoWindow) DrawScaleLabels(o, ui::WindowCanvas(o.main_view));
}

void DrawBandLabels(FxObject&, Canvas& dc) {
  for (int k = 0; k < kBands; ++k) {
    // Columns are 16 pixels apart but each text box is 48 wide, so neighbouring boxes overlap.
    // Alternating between two rows keeps adjacent labels apart.
    const int row = k % 2;
    FXPLUG_DrawTextIn(dc, Rect{12 + 16 * k, kBandLabelTop[row], 60 + 16 * k, kBandLabelBottom[row]}, 2, 13,
                      kBandLabels[k], tf::kCenter | tf::kSingleLine);
  }
}

void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const std::uint32_t options = fxplug::U32(o, ctx::kScale);
  FXPLUG_SyncMainBypass(o);
  FXPLUG_SetControl(st.link, float(SelectorState(st.link_mode)));
  FXPLUG_SetSwitch(st.scale15, options & 1u);
  FXPLUG_SetSwitch(st.bottom24, options & 2u);
  DrawScaleLabelsNow(o);
  // Ranges go in before values, so the faders receive their gains against the current scale.
  SetBandRanges(o);
  PushBandFaders(o);
  FXPLUG_SetControl(st.output, OutputOf(Ctx(o), st.Displayed()));
}

void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window area) {
  const Rect client = ui::GetClientRect(area);
  const int h = client.Height();
  const BandRange r = RangeOf(o);
  const Context c = Ctx(o);
  auto line = [&](unsigned pen, int x0, int x1, int y) {
    dc.SetPen(ZR2CTL_GetPen(pen));
    dc.MoveTo(x0, y);
    dc.LineTo(x1, y);
  };
  // The zero line is drawn first so that the band marks lie over it.
  line(11, 2, client.Width() - 2, MiniZeroRow(h, r));
  for (int b = 0; b < kBands; ++b) {
    const float g1 = BandOf(c, 0, b), g2 = BandOf(c, 1, b);
    const int x0 = MiniMarkX(b), x1 = x0 + 4;
    auto mark = [&](float g, unsigned middle) {
      // A mark is three lines high with y as its top row; the middle line carries the channel's
      // own pen.
      const int y = MiniMarkRow(h, r, g);
      line(0, x0, x1, y);
      line(middle, x0, x1, y + 1);
      line(0, x0, x1, y + 2);
    };
    // Channel 2 is drawn only where it differs, and channel 1 after it, so channel 1 stays on top
    // where the two marks overlap.
    if (g1 != g2) mark(g2, 2);
    mark(g1, 13);
  }
}

void DrawMeters(FxObject& o, const float* levels_db, int count) {
  // Both channels' levels are read below, so fewer than two entries cannot be drawn.
  if (count < 2) return;
  FxViewPainter view(o.main_view);
  if (view.open()) {
    for (int ch = 0; ch < 2; ++ch) {
      const int n = FXPLUG_PeakPixels(levels_db[ch], 72, 2.5128205, -80, 2, kMeterH);
      view.VerticalMeter(kMeterX[ch], kMeterY, kMeterW, kMeterH, FXPLUG_Bitmap(bmp::kMeterLit),
                         FXPLUG_Bitmap(bmp::kMeterDark), n, FxViewPainter::Grow::FromBottom);
    }
  }
  FxViewPainter mini(o.mini_view);
  if (mini.open()) {
    const int span = kMiniBarBottom - kMiniBarTop;
    // The mini view has a single bar, which follows the louder channel.
    const int g = FXPLUG_PeakPixels(std::max(levels_db[0], levels_db[1]), 48, 0.7083333, -80, 2, span);
    // The two fills meet at kMiniBarBottom - g and together cover the whole bar, so nothing has to
    // be erased between updates.
    mini.Fill(Rect{kMiniBarX0, kMiniBarTop, kMiniBarX1, kMiniBarBottom - g}, ZR2CTL_GetColor(13));
    mini.Fill(Rect{kMiniBarX0, kMiniBarBottom - g, kMiniBarX1, kMiniBarBottom}, ZR2CTL_GetColor(8));
  }
}

}  // namespace lattice
