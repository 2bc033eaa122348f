#pragma once

// The control library every plug-in builds its views from: start and end, the user
// options and their storage, palette, pens, brushes, fonts, pictures, the window classes
// and the notification protocol between controls and their owner.
//
// Each plug-in library links its own copy (a static library with hidden symbols), so every
// plug-in has its own state, its own classes and its own options. GUI thread only.

#include <cstdint>
#include <string>

#include "platform/gfx/canvas.h"
#include "platform/gfx/image.h"
#include "platform/sys/module.h"
#include "platform/ui/ui_types.h"

#include "plugins/framework/dial_ctx.h"

using ZR2CTL_Window = plat::ui::WindowId;
using ZR2CTL_Bitmap = const plat::gfx::Image*;  // owned by whoever loaded it; null: none
using ZR2CTL_Icon = const plat::gfx::Image*;    // 32 x 32 with alpha

// The user options, in the order of their words.
struct ZR2CTL_Options {
  std::uint32_t rot_mode = 1;           // knob mouse mode
  std::uint32_t inp_mode = 0;           // I2p multi-state mouse mode 0..2
  std::uint32_t rot_move = 0;           // knob "Display Knob Moves"
  std::uint32_t rot_latency = 0;        // knob auto-repeat latency, 0..500 ms
  std::uint32_t reserved = 2;           // kept, read by nothing, not stored
  std::uint32_t info_value = 0x80000003u;  // info box: sign bit enabled, low bits position
  std::uint32_t keyboard_type = 0;      // stored and read back only
  std::uint32_t a_imode = 0;            // adjust popup "Inverse mousemove mode"
  std::uint32_t s_capture = 1;          // slider "Mouse Captured"
  std::uint32_t s_settopos = 0;         // slider "Direct mouse position"
  std::uint32_t console_mode = 0;       // console style of input
  std::uint32_t edit_options = 0;       // value-editing options
};

// The options that are stored, one value each; `reserved` has none.
enum class ZR2CTL_Option {
  RotMode, InpMode, RotMove, RotLatency, InfoValue, KeyboardType, AImode, SCapture,
  SSettopos, ConsoleMode, EditOptions,
};

// Where the options live: root + application name. The root depends on the plug-in's
// maker; the plug-in sets it before the first ZR2CTL_Init.
inline constexpr const char* ZR2CTL_kRootHalvicor = "Halvicor\\ZR2CTL\\";
inline constexpr const char* ZR2CTL_kRootQandor = "Qandor_Audio\\ZR2CTL\\";

// Error codes (ZR2CTL_LastError) and their texts.
enum ZR2CTL_Error : std::uint16_t {
  ZR2CTL_ERR_NONE = 0,
  ZR2CTL_ERR_NOT_INITIALIZED = 1,
  ZR2CTL_ERR_ROTATIF_CLASS = 2,
  ZR2CTL_ERR_I2P_CLASS = 3,
  ZR2CTL_ERR_FREE_CLASS = 4,
  ZR2CTL_ERR_SLIDE_CLASS = 5,
  ZR2CTL_ERR_3DLIST_CLASS = 6,
  ZR2CTL_ERR_VGRID_CLASS = 7,
  ZR2CTL_ERR_2DLIST_CLASS = 8,
  ZR2CTL_ERR_INFO_CLASS = 9,
};

// Window classes, registered per module in this order.
inline constexpr const char* ZR2CTL_kClassRotatif = "C_ZR2CTL_Rotatif_00\xA9Qandor";
inline constexpr const char* ZR2CTL_kClassI2p = "C_ZR2CTL_I2p_00\xA9Qandor";
inline constexpr const char* ZR2CTL_kClassFree = "C_ZR2CTL_Free_00\xA9Qandor";
inline constexpr const char* ZR2CTL_kClassFreeNoDbl = "C_ZR2CTL_Free_00_wdb\xA9Qandor";
inline constexpr const char* ZR2CTL_kClassSlide = "C_ZR2CTL_Slide_00\xA9Qandor";
inline constexpr const char* ZR2CTL_kClass3DList = "C_ZR2CTL_3DList_00\xA9Qandor";
inline constexpr const char* ZR2CTL_kClassVgrid = "C_ZR2CTL_Vgrid_00\xA9Qandor";
inline constexpr const char* ZR2CTL_kClass2DList = "C_ZR2CTL_2DList_00\xA9Qandor";
inline constexpr const char* ZR2CTL_kClassInfo = "C_ZR2CTL_AutoValueView00\xA9Qandor";

// ---- Library ----

// Sets the settings-store root (ZR2CTL_kRoot...); takes effect at the next first init.
void ZR2CTL_SetRegistryRoot(const char* root);

// 1 ready, 0 failed (ZR2CTL_LastError says which class). Nested calls only count.
int ZR2CTL_Init(plat::sys::ModuleId module, const char* application_name,
                const ZR2CTL_Options* options);
void ZR2CTL_End();
void ZR2CTL_SetModule(plat::sys::ModuleId module);
plat::sys::ModuleId ZR2CTL_GetModule();
bool ZR2CTL_IsActive();
std::uint16_t ZR2CTL_LastError();
const char* ZR2CTL_ErrorText(unsigned code);
// The settings key of the options (root + application name).
const std::string& ZR2CTL_RegistryKey();

int ZR2CTL_GetConsoleMode();
void ZR2CTL_SetConsoleMode(int on);

// The options in force. A change is stored at once (a host may never end the library).
const ZR2CTL_Options& ZR2CTL_GetOptions();
void ZR2CTL_SetOption(ZR2CTL_Option which, std::uint32_t value);
// The time-entry context; storing a changed one writes it.
const Dial_tCtx& ZR2CTL_GetDialCtx();
void ZR2CTL_StoreDialCtx(const Dial_tCtx& ctx);

// 1 only when the value exists, is binary and fits in `size` (its length in *read when
// given); 0 otherwise.
int ZR2CTL_ReadRegistry(const std::string& key, const char* value_name, void* buffer,
                        std::size_t size, std::size_t* read = nullptr);
// 1 written, 0 failed.
int ZR2CTL_WriteRegistry(const std::string& key, const char* value_name, const void* data,
                         std::size_t size);

// ---- Resources (indices are taken modulo 65536, then wrap at the table's 16 entries) ----
plat::gfx::Rgb ZR2CTL_GetColor(unsigned index);
const plat::gfx::Brush& ZR2CTL_GetBrush(unsigned index);
const plat::gfx::Pen& ZR2CTL_GetPen(unsigned index);
const plat::gfx::Font& ZR2CTL_GetFont(unsigned index);
const plat::gfx::Pen& ZR2CTL_GetDashDotPen();
const plat::gfx::Brush& ZR2CTL_GetPatternBrush();
// The library's own pictures (bitmaps 1500-1518, icons 1600-1621) as loaded from the
// module at init; null when missing or before init.
ZR2CTL_Bitmap ZR2CTL_LibraryBitmap(int number);
ZR2CTL_Icon ZR2CTL_LibraryIcon(int number);

// ---- Notification ----
inline constexpr unsigned ZR2CTL_NOTIFY_TOUCH = 0x8000;
inline constexpr unsigned ZR2CTL_NOTIFY_RELEASE = 0x4000;
inline constexpr std::uint32_t ZR2CTL_TARGET_CALLBACK = 0x2000000;
inline constexpr std::uint32_t ZR2CTL_TARGET_TOUCH = 0x40000000;

using ZR2CTL_ControlCallback = void (*)(void* user, unsigned code, float value);

struct ZR2CTL_NotifyTarget {
  ZR2CTL_Window parent = plat::ui::kNoWindow;
  std::uint16_t id = 0;
  ZR2CTL_ControlCallback callback = nullptr;
  void* user = nullptr;
  std::uint32_t options = 0;  // ZR2CTL_TARGET_...
};

// Silent while the library is inactive; otherwise the callback, or WM_COMMAND posted to the
// parent (w = the low 16 bits of the code, l = the value's float bits).
void ZR2CTL_Notify(const ZR2CTL_NotifyTarget& target, unsigned code, float value);

// ---- Commands ----
inline constexpr unsigned ZR2CTL_CMD_HIGHLIGHT_ON = 1;
inline constexpr unsigned ZR2CTL_CMD_HIGHLIGHT_OFF = 2;
inline constexpr unsigned ZR2CTL_CMD_GETVALUE = 3;
inline constexpr unsigned ZR2CTL_CMD_SETVALUE = 4;

std::uint32_t ZR2CTL_FloatBits(float value);
float ZR2CTL_BitsFloat(std::uint64_t bits);  // the low 32 bits

// The control's answer as a float (0 for no control).
float ZR2CTL_SendCommand(ZR2CTL_Window control, unsigned command, std::uint32_t value_bits);
void ZR2CTL_PostCommand(ZR2CTL_Window window, plat::ui::WParam w, plat::ui::LParam l);
void ZR2CTL_SetHighlight(ZR2CTL_Window control, int on);
void ZR2CTL_Invalidate(ZR2CTL_Window window, bool erase);
// Destroys the window in the slot and clears the slot.
void ZR2CTL_DestroyControl(ZR2CTL_Window* slot);

// ---- Window data ----
void ZR2CTL_SetWindowData(ZR2CTL_Window window, void* data);
void* FXPLUG_GetWindowData(ZR2CTL_Window window);
void ZR2CTL_SetDialogData(ZR2CTL_Window dialog, plat::ui::LParam data);
plat::ui::LParam ZR2CTL_GetDialogData(ZR2CTL_Window dialog);
unsigned ZR2CTL_GetControlId(ZR2CTL_Window window);
void ZR2CTL_SetControlId(ZR2CTL_Window window, unsigned id);
