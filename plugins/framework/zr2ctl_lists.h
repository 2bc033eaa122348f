#pragma once

// The owner-drawn data controls: the panel stack ("3DList"), the scrolling list ("2DList")
// and the zoomable object canvas ("Vgrid"). Each is made with plat::ui::CreateWindowFor of
// its class name (ZR2CTL_GetModule()), the creation parameter pointing to its record, which
// the control copies at creation. Every cell, row and object is drawn by the owner's
// callback. GUI thread only.

#include <cstdint>

#include "platform/gfx/canvas.h"
#include "platform/ui/menu.h"
#include "plugins/framework/zr2ctl_array.h"
#include "plugins/framework/zr2ctl_core.h"

// What a list tells its owner. The 3DList fills the head and its own part, the 2DList the
// head and the other part.
struct ZR2CTL_ListItemInfo {
  std::uint32_t id = 0;
  ZR2CTL_Window window = plat::ui::kNoWindow;
  int row = 0;  // 3DList: 0 is a panel's header row
  // 3DList
  int panel = 0;  // the panel number; 0 for the label column
  int left = 0, top = 0, right = 0, bottom = 0;  // the cell
  plat::gfx::Canvas* dc = nullptr;               // both lists: where to draw
  int layer = 0;                                 // the panel's layer position, 1 = back
  int current_row = 0;
  // 2DList
  int selection_first = 0, selection_last = 0;
  int y = 0;       // the row's top when drawing, the mouse y for clicks
  int x = 0;       // 0 when drawing, the mouse x for clicks
  int width = 0;   // the cell width: the client without the vertical scroll bar
  int height = 0;  // the row's cell, clipped to the window
  int selected = 0;
  // The key code, command id or click kind of the code; for code 8 the menu
  // (plat::ui::PopupMenu*) that the owner may add items 100-999 to.
  std::intptr_t extra = 0;
};

// The owner callback of both lists; what the answer means depends on the code.
using ZR2CTL_ListCallback = int (*)(void* user, unsigned code, ZR2CTL_ListItemInfo* info);

// A rectangle outline dragged with the mouse inside bounds, drawn in XOR.
struct ZR2CTL_RectDrag {
  ZR2CTL_Window window = plat::ui::kNoWindow;
  int active = 0;
  int drawn = 0;  // the outline is on the screen
  int left = 0, top = 0;
  int grab_x = 0, grab_y = 0;  // the mouse from the outline's top-left
  int final_left = 0, final_top = 0;
  int width = 0, height = 0;
  int min_left = 0, min_top = 0, max_right = 0, max_bottom = 0;
};

inline constexpr int ZR2CTL_kMaxPanels = 16;

// ---- 3DList ----

// Callback codes.
inline constexpr unsigned ZR2CTL_3D_OTHER_CTRL = 0;  // a character typed with Ctrl
inline constexpr unsigned ZR2CTL_3D_DRAW = 1;
inline constexpr unsigned ZR2CTL_3D_CLICK = 2;  // on the current row; 1 repaints
inline constexpr unsigned ZR2CTL_3D_COPY = 3;
inline constexpr unsigned ZR2CTL_3D_CUT = 4;
inline constexpr unsigned ZR2CTL_3D_PASTE = 5;
inline constexpr unsigned ZR2CTL_3D_PAINTED = 6;
// Commands (WM_COMMAND): 5 makes the row in the l parameter's float bits current, 6 one
// row down, 7 one row up; the menu's three entries. Other ids reach the owner as codes.
inline constexpr unsigned ZR2CTL_3D_CMD_ROW = 5;
inline constexpr unsigned ZR2CTL_3D_CMD_DOWN = 6;
inline constexpr unsigned ZR2CTL_3D_CMD_UP = 7;
inline constexpr unsigned ZR2CTL_3D_CMD_DEFAULT_POSITIONS = 1000;
inline constexpr unsigned ZR2CTL_LIST_CMD_FIRST_LINE = 1001;
inline constexpr unsigned ZR2CTL_LIST_CMD_LAST_LINE = 1002;

struct ZR2CTL_3DPanel {
  int x_offset = 0;  // pixels right of the label column
  int number = 0;
};

// Creation and window record.
struct ZR2CTL_3DListRecord {
  ZR2CTL_Window parent = plat::ui::kNoWindow;
  ZR2CTL_Window self = plat::ui::kNoWindow;
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t id = 0;  // 16 bits
  std::uint32_t word = 0;
  std::int32_t focus = 0;
  ZR2CTL_ListItemInfo info;
  int row_count = 0;
  int label_width = 0;  // the panels start right of it
  int header_height = 0;
  int panel_width = 0;
  int row_height = 0;
  int panel_count = 0;  // at most 16
  int panel_offset = 0;  // vertical offset between panels
  int visible_rows = 0;  // computed
  int first_row = 1, current_row = 1;
  ZR2CTL_3DPanel panels[ZR2CTL_kMaxPanels] = {};  // by layer position, 0 = back
  ZR2CTL_ListCallback callback = nullptr;
  void* user = nullptr;
  ZR2CTL_RectDrag drag;
  // The control's own; what a creation record holds here is ignored.
  plat::gfx::Image* view = nullptr;
  plat::gfx::Image* background = nullptr;
  plat::ui::PopupMenu* menu = nullptr;
  // The part of this picture at (source_x, source_y) is the background; without it, what
  // the screen shows under the control at its creation.
  ZR2CTL_Bitmap background_picture = nullptr;
  int source_x = 0, source_y = 0;
};

// ---- 2DList ----

inline constexpr unsigned ZR2CTL_2D_OTHER_CTRL = 0;
inline constexpr unsigned ZR2CTL_2D_DRAW = 1;
inline constexpr unsigned ZR2CTL_2D_PAINTED = 6;
inline constexpr unsigned ZR2CTL_2D_CLICK = 7;  // extra: 0 left, 1 right, + 0x1000 with Ctrl
inline constexpr unsigned ZR2CTL_2D_MENU = 8;   // 0 keeps the menu closed
inline constexpr unsigned ZR2CTL_2D_MENU_COMMAND = 9;
inline constexpr unsigned ZR2CTL_2D_KEY = 10;
inline constexpr unsigned ZR2CTL_2D_SELECT_ALL = 11;
inline constexpr unsigned ZR2CTL_2D_MOVED = 12;
inline constexpr unsigned ZR2CTL_2D_COPY = 4096;
inline constexpr unsigned ZR2CTL_2D_PASTE = 4097;
inline constexpr unsigned ZR2CTL_2D_CUT = 4098;
inline constexpr std::intptr_t ZR2CTL_2D_CLICK_CTRL = 0x1000;
inline constexpr unsigned ZR2CTL_2D_OPTION_SHIFT_RANGE = 1;  // a Shift click extends the selection
// Owner items of the context menu.
inline constexpr unsigned ZR2CTL_2D_FIRST_OWNER_ITEM = 100, ZR2CTL_2D_LAST_OWNER_ITEM = 999;
// Commands: 6 one row down, 7 one row up, the menu's two entries, owner items.
inline constexpr unsigned ZR2CTL_2D_CMD_DOWN = 6;
inline constexpr unsigned ZR2CTL_2D_CMD_UP = 7;
inline constexpr int ZR2CTL_2D_SCROLL_RANGE = 1000;

struct ZR2CTL_2DListRecord {
  ZR2CTL_Window parent = plat::ui::kNoWindow;
  ZR2CTL_Window self = plat::ui::kNoWindow;
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t id = 0;  // 16 bits
  std::uint32_t options = 0;
  std::int32_t focus = 0;
  ZR2CTL_ListItemInfo info;
  int row_count = 0;
  int row_height = 0;
  int visible_rows = 0;  // computed
  int first_row = 1;
  int selection_first = 0, selection_last = 0;  // 0: none
  ZR2CTL_ListCallback callback = nullptr;
  void* user = nullptr;
  plat::ui::PopupMenu* menu = nullptr;  // the control's own
};

// ---- Vgrid ----

struct ZR2CTL_VgridInfo;
// The grid's callback and an object's own: the answer matters only for code 1.
using ZR2CTL_VgridCallback = int (*)(ZR2CTL_VgridInfo* info, unsigned code);

inline constexpr unsigned ZR2CTL_VG_CREATED = 1;  // 0 refuses the creation
inline constexpr unsigned ZR2CTL_VG_BACKGROUND = 2;
inline constexpr unsigned ZR2CTL_VG_DRAW = 3;
inline constexpr unsigned ZR2CTL_VG_CHANGED = 4;  // to the object's own callback only

struct ZR2CTL_VgridInfo {
  ZR2CTL_Window window = plat::ui::kNoWindow;
  int index = 0;  // 1-based
  int object_id = 0;
  std::uint32_t grid_id = 0;
  void* data = nullptr;
  plat::gfx::Canvas* dc = nullptr;
  // The object in canvas units; for code 2 the client rectangle in pixels.
  int left = 0, top = 0, right = 0, bottom = 0;
  float* value = nullptr;
};

enum ZR2CTL_VgridKind : int {
  ZR2CTL_VG_INERT = 0,
  ZR2CTL_VG_LINEAR = 1,
  ZR2CTL_VG_TIME = 2,
  ZR2CTL_VG_TOGGLE = 3,
  ZR2CTL_VG_MULTIPLY = 4,
};

struct ZR2CTL_VgridObject {
  int id = 0;
  int kind = ZR2CTL_VG_INERT;
  int left = 0, top = 0, right = 0, bottom = 0;  // canvas units
  float value = 0.0f, minimum = 0.0f, maximum = 0.0f;
  float left_factor = 0.0f, right_factor = 0.0f;  // drag factor per button
  void* data = nullptr;
  ZR2CTL_VgridCallback callback = nullptr;  // null: the grid's
};

struct ZR2CTL_Viewport {
  ZR2CTL_Window window = plat::ui::kNoWindow;
  int canvas_width = 0, canvas_height = 0;
  int zoomed_width = 0, zoomed_height = 0;  // canvas x zoom / 100
  int origin_x = 0, origin_y = 0;            // zoomed pixels
  float zoom = 100.0f;
  float canvas_per_pixel = 1.0f;  // 100 / zoom
  float pixel_per_canvas = 1.0f;  // zoom / 100
  int line_x = 4, line_y = 4;
  int panning = 0;
  int pan_x = 0, pan_y = 0;
};

inline constexpr float ZR2CTL_kVgridMinZoom = 50.0f, ZR2CTL_kVgridMaxZoom = 200.0f;

struct ZR2CTL_VgridRecord {
  ZR2CTL_Window parent = plat::ui::kNoWindow;
  ZR2CTL_Window self = plat::ui::kNoWindow;
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t id = 0;  // 16 bits
  ZR2CTL_VgridCallback callback = nullptr;
  std::int32_t focus = 0;
  ZR2CTL_VgridInfo info;
  ZR2CTL_Viewport viewport;
  int canvas_width = 0, canvas_height = 0;
  // Elements of sizeof(ZR2CTL_VgridObject). The control takes the list over when it is
  // created and empties the creation record's; a list left there is still the owner's.
  ZR2CTL_Array objects;
  float zoom = 100.0f;
  std::int32_t pressed = 0;
  std::int32_t pressed_button = 0;  // 1 left, 0 right
  int pressed_object = 0;           // 1-based
  int last_x = 0, last_y = 0;
  std::int32_t zoom_by_click = 1;
  std::int32_t pan_by_drag = 1;
};

// The controls' records (null for another window).
const ZR2CTL_3DListRecord* ZR2CTL_3DListGet(ZR2CTL_Window list);
const ZR2CTL_2DListRecord* ZR2CTL_2DListGet(ZR2CTL_Window list);
const ZR2CTL_VgridRecord* ZR2CTL_VgridGet(ZR2CTL_Window grid);
// Object `index` (1-based) of a grid, or null.
const ZR2CTL_VgridObject* ZR2CTL_VgridGetObject(ZR2CTL_Window grid, int index);

plat::ui::LResult ZR2CTL_3DListProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                    plat::ui::LParam l);
plat::ui::LResult ZR2CTL_VgridProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                   plat::ui::LParam l);
plat::ui::LResult ZR2CTL_2DListProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                    plat::ui::LParam l);
