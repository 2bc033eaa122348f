#pragma once

// Inside the control library only: its state, one per plug-in library.

#include <array>
#include <map>
#include <string>

#include "platform/gfx/canvas.h"
#include "platform/gfx/image.h"
#include "plugins/framework/zr2ctl_core.h"

struct ZR2CTL_AdjustPopup;

namespace zr2ctl {

// The library's own pictures.
inline constexpr int kFirstBitmap = 1500, kLastBitmap = 1518;
inline constexpr int kFirstIcon = 1600, kLastIcon = 1621;
inline constexpr int kBitmapButtonOff = 1500, kBitmapButtonOn = 1501, kBitmapNotes = 1503,
                     kBitmapTile = 1512;
inline constexpr int kIconExit = 1612, kIconSequential = 1617, kIconByPosition = 1618,
                     kIconGrabMove = 1619;

// Timers of the library's windows.
inline constexpr unsigned kTimerInfo = 107;
inline constexpr unsigned kTimerI2p = 108;

struct Library {
  int references = 0;
  bool active = false;
  plat::sys::ModuleId module;
  std::string root = ZR2CTL_kRootHalvicor;
  std::string application;
  std::string key;
  ZR2CTL_Options options;
  Dial_tCtx dial;
  std::uint16_t error = ZR2CTL_ERR_NONE;
  bool classes_registered = false;

  // The popups that can be open at one time.
  ZR2CTL_Window info_box = plat::ui::kNoWindow;
  ZR2CTL_Window knob_menu = plat::ui::kNoWindow;
  ZR2CTL_Window edit_popup = plat::ui::kNoWindow;
  ZR2CTL_Window list_popup = plat::ui::kNoWindow;
  ZR2CTL_Window time_entry = plat::ui::kNoWindow;
  ZR2CTL_AdjustPopup* adjust = nullptr;  // the precision popup, while open

  std::array<plat::gfx::Rgb, 16> colors{};
  std::array<plat::gfx::Brush, 16> brushes{};
  std::array<plat::gfx::Pen, 16> pens{};
  std::array<plat::gfx::Font, 16> fonts{};
  plat::gfx::Pen dash_dot;
  plat::gfx::Brush pattern;
  std::map<int, plat::gfx::Image> bitmaps;
  std::map<int, plat::gfx::Image> icons;

  // Round masks of the bitmap buttons by width.
  std::map<int, plat::gfx::Image> round_masks;
};

Library& Lib();

// Resources that do not depend on init (palette, pens, brushes, fonts).
void BuildResources(Library& lib);

// The controls' parts of init and end.
bool RegisterButtonClass();
bool RegisterFreeClasses();
bool RegisterInfoClass();
void CreateInfoBox();
void DestroyInfoBox();
void EndMenu();
void ForgetRoundMasks();

// Keeps a canvas's drawing state for the scope of a drawing function.
class SavedCanvas {
 public:
  explicit SavedCanvas(plat::gfx::Canvas& c)
      : c_(c), pen_(c.pen()), brush_(c.brush()), rop_(c.raster_op()), font_(c.font()),
        text_(c.text_color()), back_(c.background_color()), mode_(c.background_mode()) {}
  ~SavedCanvas() {
    c_.SetPen(pen_);
    c_.SetBrush(brush_);
    c_.SetRasterOp(rop_);
    c_.SetFont(font_);
    c_.SetTextColor(text_);
    c_.SetBackgroundColor(back_);
    c_.SetBackgroundMode(mode_);
  }
  SavedCanvas(const SavedCanvas&) = delete;
  SavedCanvas& operator=(const SavedCanvas&) = delete;

 private:
  plat::gfx::Canvas& c_;
  plat::gfx::Pen pen_;
  plat::gfx::Brush brush_;
  plat::gfx::RasterOp rop_;
  plat::gfx::Font font_;
  plat::gfx::Rgb text_, back_;
  plat::gfx::BackgroundMode mode_;
};

}  // namespace zr2ctl
