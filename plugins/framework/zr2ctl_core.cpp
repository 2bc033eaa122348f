/*
 * Keeps one Library object holding the options, drawing resources, pictures and popup window ids,
 * and starts and ends it by reference count. The first ZR2CTL_Init takes the caller's options,
 * lets stored values override them, loads the pictures and registers the window classes; the last
 * ZR2CTL_End closes the popups, removes the classes and writes the options back. In between, a
 * changed option goes to the settings store at once. Controls report to their owner through
 * ZR2CTL_Notify, and owners command controls with messages that carry a float as its 32 raw bits.
 */
#include "plugins/framework/zr2ctl_core.h"

#include <bit>
#include <cstring>

#include "platform/gfx/pictures.h"
#include "platform/sys/settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_adjust.h"
#include "plugins/framework/zr2ctl_button.h"
#include "plugins/framework/zr2ctl_free.h"
#include "plugins/framework/zr2ctl_info.h"
#include "plugins/framework/zr2ctl_knob.h"
#include "plugins/framework/zr2ctl_lists.h"
#include "plugins/framework/zr2ctl_slider.h"
#include "plugins/framework/zr2ctl_state.h"

namespace zr2ctl {

// Built on first use, so colours, pens and fonts can be had even before ZR2CTL_Init.
// BuildResources gets the object as a parameter because a call to Lib() from inside this
// initialiser would re-enter it.
Library& Lib() {
  static Library lib = [] {
    Library l;
    BuildResources(l);
    return l;
  }();
  return lib;
}

namespace {

using plat::gfx::Rgb;

// Values are in COLORREF order, red in the lowest byte, which is why BuildResources converts them
// with Rgb::FromColorRef.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x1428CC, 0x1E3CFC, 0x36EBF0, 0x9D1C06, 0xE25F0F, 0xE4938C, 0x7A6B03,
    0x31A724, 0x404040, 0x545454, 0x6E6E6E, 0x828282, 0xB4B4B4, 0xE6E6E6, 0xFFFFFF,
};

struct FontSpec {
  int height;
  int weight;
};
// Up to index 11, even entries are weight 400 and odd ones 700, two per height from 10 to 20:
// index 5 is height 14, weight 700. The last four do not follow that rule.
constexpr FontSpec kFonts[16] = {{10, 400}, {10, 700}, {12, 400}, {12, 700}, {14, 400}, {14, 700},
                                 {16, 400}, {16, 700}, {18, 400}, {18, 700}, {20, 400}, {20, 700},
                                 {26, 800}, {26, 800}, {38, 400}, {38, 800}};

// The member pointer lets reading, writing and ZR2CTL_SetOption share one table instead of a
// switch for each.
struct StoredOption {
  ZR2CTL_Option which;
  const char* name;
  std::uint32_t ZR2CTL_Options::*field;
};

// In the order of reading; End writes them in its own order (kWriteOrder).
constexpr StoredOption kStored[] = {
    {ZR2CTL_Option::RotMode, "Rot_Mode", &ZR2CTL_Options::rot_mode},
    {ZR2CTL_Option::InpMode, "INp_Mode", &ZR2CTL_Options::inp_mode},
    {ZR2CTL_Option::InfoValue, "infovalue", &ZR2CTL_Options::info_value},
    {ZR2CTL_Option::KeyboardType, "KeyboardType", &ZR2CTL_Options::keyboard_type},
    {ZR2CTL_Option::RotMove, "Rot_Move", &ZR2CTL_Options::rot_move},
    {ZR2CTL_Option::RotLatency, "Rot_Latency", &ZR2CTL_Options::rot_latency},
    {ZR2CTL_Option::SCapture, "S_capture", &ZR2CTL_Options::s_capture},
    {ZR2CTL_Option::SSettopos, "S_settopos", &ZR2CTL_Options::s_settopos},
    {ZR2CTL_Option::AImode, "A_imode", &ZR2CTL_Options::a_imode},
    {ZR2CTL_Option::ConsoleMode, "CalvorineMode", &ZR2CTL_Options::console_mode},
    {ZR2CTL_Option::EditOptions, "EditOptions", &ZR2CTL_Options::edit_options},
};
constexpr const char* kDialName = "Dial_tCtx";

// An option without a row would fall back to the first one and so read and write rot_mode; a new
// enumerator therefore needs its row in kStored.
const StoredOption& Stored(ZR2CTL_Option which) {
  for (const auto& s : kStored)
    if (s.which == which) return s;
  return kStored[0];
}

// What a stored value may hold.
std::uint32_t Normalised(ZR2CTL_Option which, std::uint32_t v) {
  // Applied to values coming from the store, not to those passed to ZR2CTL_SetOption or
  // ZR2CTL_Init.
  switch (which) {
    case ZR2CTL_Option::RotMove:
    case ZR2CTL_Option::SCapture:
    case ZR2CTL_Option::SSettopos:
    case ZR2CTL_Option::AImode: return v != 0 ? 1 : 0;
    // Too long a latency is switched off, not clamped: 500 stays 500, 501 becomes 0.
    case ZR2CTL_Option::RotLatency: return v > 500 ? 0 : v;
    default: return v;
  }
}

// Writes a value unless the store holds exactly these bytes already (each write is a
// synced file; the end writes every value, most of them unchanged).
void WriteValue(const char* name, const std::uint8_t* bytes, std::size_t size) {
  Library& lib = Lib();
  auto have = plat::sys::ReadSetting(lib.key, name);
  // The size is compared before memcmp, so the comparison never runs past the stored bytes.
  if (have && have->type == plat::sys::SettingType::Binary && have->bytes.size() == size &&
      std::memcmp(have->bytes.data(), bytes, size) == 0)
    return;
  // The result is not passed on: after a failed write the option still holds in memory, and
  // WriteAll tries again at the last ZR2CTL_End.
  ZR2CTL_WriteRegistry(lib.key, name, bytes, size);
}

void WriteOption(const StoredOption& s) {
  std::uint8_t bytes[4];
  const std::uint32_t v = Lib().options.*s.field;
  // Lowest byte first whatever the machine's order: 500 (0x1F4) is stored as F4 01 00 00.
  // ReadStored reverses this.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
  WriteValue(s.name, bytes, sizeof bytes);
}

void WriteDial() {
  const Dial_tCtxBytes bytes = Dial_EncodeCtx(Lib().dial);
  WriteValue(kDialName, bytes.data(), bytes.size());
}

// Needs lib.key, lib.options and lib.dial set beforehand: a value that is missing, of another type
// or of the wrong size leaves the one already there.
void ReadStored() {
  Library& lib = Lib();
  for (const auto& s : kStored) {
    std::uint8_t bytes[4];
    std::size_t got = 0;
    // Only a value of exactly its size: a shorter one would be half a number.
    if (!ZR2CTL_ReadRegistry(lib.key, s.name, bytes, sizeof bytes, &got) || got != sizeof bytes) continue;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes[i]} << (8 * i);
    lib.options.*s.field = Normalised(s.which, v);
  }
  Dial_tCtxBytes dial{};
  std::size_t got = 0;
  // The record is decoded only when it fills the whole array; otherwise the context set by
  // ZR2CTL_Init stays.
  if (ZR2CTL_ReadRegistry(lib.key, kDialName, dial.data(), dial.size(), &got) && got == dial.size())
    lib.dial = Dial_DecodeCtx(dial);
}

// Covers the eleven options of kStored and the time-entry context. An option added to kStored must
// be added here too, or the final write leaves it out.
void WriteAll() {
  static constexpr ZR2CTL_Option kWriteOrder[] = {
      ZR2CTL_Option::RotMode,  ZR2CTL_Option::InpMode,   ZR2CTL_Option::InfoValue,
      ZR2CTL_Option::KeyboardType, ZR2CTL_Option::RotLatency, ZR2CTL_Option::RotMove,
      ZR2CTL_Option::SCapture, ZR2CTL_Option::SSettopos, ZR2CTL_Option::AImode};
  for (ZR2CTL_Option o : kWriteOrder) WriteOption(Stored(o));
  WriteDial();
  WriteOption(Stored(ZR2CTL_Option::ConsoleMode));
  WriteOption(Stored(ZR2CTL_Option::EditOptions));
}

// A picture that fails to load gets no entry and does not fail the init; its lookup then gives
// null. The maps are emptied first because emplace would keep an old picture under the same
// number.
void LoadPictures(Library& lib) {
  lib.bitmaps.clear();
  lib.icons.clear();
  for (int n = kFirstBitmap; n <= kLastBitmap; ++n)
    if (auto p = plat::gfx::LoadPicture(lib.module, n)) lib.bitmaps.emplace(n, std::move(p).value());
  for (int n = kFirstIcon; n <= kLastIcon; ++n)
    if (auto p = plat::gfx::LoadIcon(lib.module, n)) lib.icons.emplace(n, std::move(p).value());
}

struct ClassEntry {
  const char* name;
  plat::ui::WindowProc proc;
  bool double_clicks;
  // What ZR2CTL_LastError reports when registering this class fails.
  std::uint16_t error;
};

// The order matters: ZR2CTL_Init registers from the front, and UnregisterClasses takes back a
// leading part of the table. ZR2CTL_FreeProc serves two classes that differ in name and in whether
// they receive double clicks.
const ClassEntry* Classes(std::size_t* count) {
  static const ClassEntry kClasses[] = {
      {ZR2CTL_kClassRotatif, ZR2CTL_KnobProc, true, ZR2CTL_ERR_ROTATIF_CLASS},
      {ZR2CTL_kClassI2p, ZR2CTL_I2pProc, false, ZR2CTL_ERR_I2P_CLASS},
      {ZR2CTL_kClassFree, ZR2CTL_FreeProc, true, ZR2CTL_ERR_FREE_CLASS},
      {ZR2CTL_kClassFreeNoDbl, ZR2CTL_FreeProc, false, ZR2CTL_ERR_FREE_CLASS},
      {ZR2CTL_kClassSlide, ZR2CTL_SlideProc, true, ZR2CTL_ERR_SLIDE_CLASS},
      {ZR2CTL_kClass3DList, ZR2CTL_3DListProc, false, ZR2CTL_ERR_3DLIST_CLASS},
      {ZR2CTL_kClassVgrid, ZR2CTL_VgridProc, false, ZR2CTL_ERR_VGRID_CLASS},
      {ZR2CTL_kClass2DList, ZR2CTL_2DListProc, false, ZR2CTL_ERR_2DLIST_CLASS},
      {ZR2CTL_kClassInfo, ZR2CTL_InfoProc, false, ZR2CTL_ERR_INFO_CLASS},
  };
  *count = std::size(kClasses);
  return kClasses;
}

// Removes the entries before `upto`: with 3, those at 0, 1 and 2. Lib().module must still be the
// module they were registered for.
void UnregisterClasses(std::size_t upto) {
  std::size_t count = 0;
  const ClassEntry* classes = Classes(&count);
  for (std::size_t i = 0; i < upto && i < count; ++i)
    plat::ui::UnregisterWindowClassFor(Lib().module, classes[i].name);
}

}  // namespace

// Must not call Lib(), since it also runs while that object is being built. Within the loop the
// colour comes first, as the brush and pen of the same index are made from it.
void BuildResources(Library& lib) {
  for (int i = 0; i < 16; ++i) {
    // A 32-bit screen offers every colour, so the nearest is the colour itself.
    lib.colors[i] = Rgb::FromColorRef(kPalette[i]);
    lib.brushes[i] = plat::gfx::Brush::Solid(lib.colors[i]);
    lib.pens[i] = plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, lib.colors[i]};
    lib.fonts[i] = plat::gfx::Font{"Arial", kFonts[i].height, 0, kFonts[i].weight};
  }
  lib.dash_dot = plat::gfx::Pen{plat::gfx::PenStyle::DashDot, 1, lib.colors[0]};
  lib.pattern = plat::gfx::Brush::Pattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
                                          plat::gfx::kWhite, plat::gfx::kBlack);
}

}  // namespace zr2ctl

using namespace zr2ctl;

// Only the root changes here; lib.key is put together in ZR2CTL_Init, so a running library keeps
// the key it has.
void ZR2CTL_SetRegistryRoot(const char* root) { Lib().root = root ? root : ""; }

int ZR2CTL_Init(plat::sys::ModuleId module, const char* application_name,
                const ZR2CTL_Options* options) {
  Library& lib = Lib();
  // A nested call ends here, so its module, name and options are ignored. Each one still needs its
  // own ZR2CTL_End.
  if (++lib.references > 1) return 1;
  lib.module = module;
  lib.error = ZR2CTL_ERR_NONE;
  // Starting values only: ReadStored, further down, replaces those the user has stored.
  lib.options = options ? *options : ZR2CTL_Options{};
  lib.dial = Dial_tCtx{};
  lib.active = true;
  lib.info_box = lib.knob_menu = lib.edit_popup = lib.list_popup = lib.time_entry = plat::ui::kNoWindow;
  lib.application = application_name ? application_name : "";
  lib.key = lib.root + lib.application;
  ReadStored();
  ForgetRoundMasks();
  LoadPictures(lib);
  BuildResources(lib);

  std::size_t count = 0;
  const ClassEntry* classes = Classes(&count);
  for (std::size_t i = 0; i < count; ++i) {
    plat::ui::WindowClass c;
    c.name = classes[i].name;
    c.proc = classes[i].proc;
    c.style = classes[i].double_clicks ? plat::ui::class_style::kDoubleClicks : 0;
    // The single slot, index 0, is the one ZR2CTL_SetWindowData and FXPLUG_GetWindowData use.
    c.data_slots = 1;
    if (!plat::ui::RegisterWindowClassFor(module, c)) {
      // Undo it all, so that a later init starts afresh instead of counting a failure as
      // a library that stands.
      lib.error = classes[i].error;
      // Entry i itself failed, so only those before it are registered: a failure at 2 takes back 0
      // and 1.
      UnregisterClasses(i);
      lib.bitmaps.clear();
      lib.icons.clear();
      lib.active = false;
      // With the count at zero, a ZR2CTL_End after the failed init returns at once and writes
      // nothing. lib.error is kept for ZR2CTL_LastError.
      lib.references = 0;
      return 0;
    }
  }
  CreateInfoBox();
  return 1;
}

void ZR2CTL_End() {
  Library& lib = Lib();
  // A surplus call must not push the count below zero, or the next init would not see itself as
  // the first.
  if (lib.references <= 0) return;
  if (--lib.references > 0) return;
  // Cleared before the popups close, so ZR2CTL_Notify stays silent meanwhile, and options they
  // change are only kept in memory until WriteAll.
  lib.active = false;
  DestroyInfoBox();
  // Sent, not posted, so each close is handled before the pictures and classes go. IsWindow skips
  // an id whose window has already gone.
  for (ZR2CTL_Window* popup : {&lib.knob_menu, &lib.edit_popup, &lib.list_popup, &lib.time_entry}) {
    if (*popup != plat::ui::kNoWindow && plat::ui::IsWindow(*popup))
      plat::ui::SendMessage(*popup, plat::ui::msg::kClose);
    *popup = plat::ui::kNoWindow;
  }
  if (lib.adjust) plat::ui::SendMessage(ZR2CTL_AdjustWindow(), plat::ui::msg::kClose);
  EndMenu();
  lib.bitmaps.clear();
  lib.icons.clear();
  ForgetRoundMasks();
  std::size_t count = 0;
  Classes(&count);
  UnregisterClasses(count);
  // Comes last to include what changed while the popups closed. It writes directly, without the
  // lib.active test that ZR2CTL_SetOption makes.
  WriteAll();
}

void ZR2CTL_SetModule(plat::sys::ModuleId module) { Lib().module = module; }
plat::sys::ModuleId ZR2CTL_GetModule() { return Lib().module; }
bool ZR2CTL_IsActive() { return Lib().active; }
std::uint16_t ZR2CTL_LastError() { return Lib().error; }

const char* ZR2CTL_ErrorText(unsigned code) {
  static const char* const kTexts[] = {
      "[ZR2CTL] No error",
      "[ZR2CTL] Module not initialized !",
      "[ZR2CTL] Failed to register rotatif class",
      "[ZR2CTL] Failed to register I2P class",
      "[ZR2CTL] Failed to register FREE class",
      "[ZR2CTL] Failed to register slide class",
      "[ZR2CTL] Failed to register 3Dlist class",
      "[ZR2CTL] Failed to register Vgrid class",
      "[ZR2CTL] Failed to register 2Dgrid class",
      "[ZR2CTL] Failed to register AutoViewValue class",
  };
  // The code is the index, so the texts must stay in the order of ZR2CTL_Error; from 10 on the
  // answer is an empty string.
  return code < std::size(kTexts) ? kTexts[code] : "";
}

const std::string& ZR2CTL_RegistryKey() { return Lib().key; }

// Normalised does not reduce this option to 0 or 1, so any nonzero stored value is folded to 1
// here.
int ZR2CTL_GetConsoleMode() { return Lib().options.console_mode != 0 ? 1 : 0; }
void ZR2CTL_SetConsoleMode(int on) { ZR2CTL_SetOption(ZR2CTL_Option::ConsoleMode, on != 0 ? 1 : 0); }

const ZR2CTL_Options& ZR2CTL_GetOptions() { return Lib().options; }

void ZR2CTL_SetOption(ZR2CTL_Option which, std::uint32_t value) {
  Library& lib = Lib();
  const StoredOption& s = Stored(which);
  if (lib.options.*s.field == value) return;
  lib.options.*s.field = value;
  // While inactive, only memory changes, and the next first ZR2CTL_Init replaces lib.options, so a
  // value set before it does not last.
  if (lib.active) WriteOption(s);
}

const Dial_tCtx& ZR2CTL_GetDialCtx() { return Lib().dial; }

void ZR2CTL_StoreDialCtx(const Dial_tCtx& ctx) {
  Library& lib = Lib();
  if (lib.dial == ctx) return;
  lib.dial = ctx;
  if (lib.active) WriteDial();
}

int ZR2CTL_ReadRegistry(const std::string& key, const char* value_name, void* buffer,
                        std::size_t size, std::size_t* read) {
  if (!value_name || !buffer) return 0;
  auto v = plat::sys::ReadSetting(key, value_name);
  // A value longer than the buffer is refused with buffer and *read untouched. A shorter one
  // succeeds, so a caller wanting an exact size must compare *read, as ReadStored does.
  if (!v || v->type != plat::sys::SettingType::Binary || v->bytes.size() > size) return 0;
  if (!v->bytes.empty()) std::memcpy(buffer, v->bytes.data(), v->bytes.size());
  if (read) *read = v->bytes.size();
  return 1;
}

int ZR2CTL_WriteRegistry(const std::string& key, const char* value_name, const void* data,
                         std::size_t size) {
  // Null data is accepted with size 0, which stores an empty value.
  if (!value_name || (!data && size)) return 0;
  return plat::sys::WriteBinarySetting(key, value_name, data, size).ok() ? 1 : 0;
}

// No index is out of range, here or in the three getters below: 17 gives entry 1, 0x10002 gives
// entry 2.
plat::gfx::Rgb ZR2CTL_GetColor(unsigned index) {
  return Lib().colors[(index & 0xFFFF) % 16];
}
const plat::gfx::Brush& ZR2CTL_GetBrush(unsigned index) {
  return Lib().brushes[(index & 0xFFFF) % 16];
}
const plat::gfx::Pen& ZR2CTL_GetPen(unsigned index) {
  return Lib().pens[(index & 0xFFFF) % 16];
}
const plat::gfx::Font& ZR2CTL_GetFont(unsigned index) {
  return Lib().fonts[(index & 0xFFFF) % 16];
}
const plat::gfx::Pen& ZR2CTL_GetDashDotPen() {
  return Lib().dash_dot;
}
const plat::gfx::Brush& ZR2CTL_GetPatternBrush() {
  return Lib().pattern;
}

// The pointer leads into the library's map and is good only until the last ZR2CTL_End clears it;
// the same holds for icons.
ZR2CTL_Bitmap ZR2CTL_LibraryBitmap(int number) {
  auto it = Lib().bitmaps.find(number);
  return it == Lib().bitmaps.end() ? nullptr : &it->second;
}

ZR2CTL_Icon ZR2CTL_LibraryIcon(int number) {
  auto it = Lib().icons.find(number);
  return it == Lib().icons.end() ? nullptr : &it->second;
}

// Copies the bit pattern and does not convert the number: 1.0f becomes 0x3F800000, not 1.
std::uint32_t ZR2CTL_FloatBits(float value) { return std::bit_cast<std::uint32_t>(value); }
float ZR2CTL_BitsFloat(std::uint64_t bits) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

// A callback takes precedence, runs before this returns and gets the code uncut. The posted form
// arrives later, and its receiver recovers the value with ZR2CTL_BitsFloat.
void ZR2CTL_Notify(const ZR2CTL_NotifyTarget& target, unsigned code, float value) {
  if (!Lib().active) return;
  if (target.callback) {
    target.callback(target.user, code, value);
    return;
  }
  plat::ui::PostMessage(target.parent, plat::ui::msg::kCommand, code & 0xFFFF,
                        static_cast<plat::ui::LParam>(ZR2CTL_FloatBits(value)));
}

// Waits for the control's answer and reads it as float bits: a control holding 0.5 answers
// ZR2CTL_CMD_GETVALUE with 0x3F000000, returned as 0.5f. A float argument must likewise be passed
// through ZR2CTL_FloatBits first.
float ZR2CTL_SendCommand(ZR2CTL_Window control, unsigned command, std::uint32_t value_bits) {
  if (control == plat::ui::kNoWindow) return 0.0f;
  const plat::ui::LResult r = plat::ui::SendMessage(control, plat::ui::msg::kCommand, command,
                                                    static_cast<plat::ui::LParam>(value_bits));
  return ZR2CTL_BitsFloat(static_cast<std::uint64_t>(r));
}

void ZR2CTL_PostCommand(ZR2CTL_Window window, plat::ui::WParam w, plat::ui::LParam l) {
  if (window != plat::ui::kNoWindow) plat::ui::PostMessage(window, plat::ui::msg::kCommand, w, l);
}

// Only exactly 1 switches the highlight on; any other value, even another nonzero one, switches it
// off.
void ZR2CTL_SetHighlight(ZR2CTL_Window control, int on) {
  ZR2CTL_SendCommand(control, on == 1 ? ZR2CTL_CMD_HIGHLIGHT_ON : ZR2CTL_CMD_HIGHLIGHT_OFF, 0);
}

void ZR2CTL_Invalidate(ZR2CTL_Window window, bool erase) {
  if (window != plat::ui::kNoWindow) plat::ui::Invalidate(window, nullptr, erase);
}

// The slot is cleared after the window is destroyed, so code running during the destruction still
// finds the old id there. A second call does nothing.
void ZR2CTL_DestroyControl(ZR2CTL_Window* slot) {
  if (!slot || *slot == plat::ui::kNoWindow) return;
  plat::ui::DestroyWindow(*slot);
  *slot = plat::ui::kNoWindow;
}

// Stores the bare pointer; the window does not own what it points to.
void ZR2CTL_SetWindowData(ZR2CTL_Window window, void* data) {
  plat::ui::SetWindowData(window, 0, reinterpret_cast<plat::ui::LParam>(data));
}

void* FXPLUG_GetWindowData(ZR2CTL_Window window) {
  return reinterpret_cast<void*>(plat::ui::GetWindowData(window, 0));
}

void ZR2CTL_SetDialogData(ZR2CTL_Window dialog, plat::ui::LParam data) { plat::ui::SetDialogData(dialog, data); }

plat::ui::LParam ZR2CTL_GetDialogData(ZR2CTL_Window dialog) { return plat::ui::GetDialogData(dialog); }

// Cut to 16 bits, the width of the id in ZR2CTL_NotifyTarget, so an id of -1 reads as 65535.
unsigned ZR2CTL_GetControlId(ZR2CTL_Window window) {
  return static_cast<unsigned>(plat::ui::GetControlId(window)) & 0xFFFF;
}

void ZR2CTL_SetControlId(ZR2CTL_Window window, unsigned id) { plat::ui::SetControlId(window, static_cast<int>(id)); }
