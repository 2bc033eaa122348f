// The plug-in object and its lifecycle: information, init and end, create and destroy,
// host information, sample rate, views opened and closed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gfx/pictures.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug_module.h"
#include "plugins/framework/zr2ctl_entry.h"
#include "plugins/framework/zr2ctl_menu.h"
#include "plugins/framework/zr2ctl_state.h"

using namespace fxplug;
namespace ui = plat::ui;

namespace fxplug {

// The state is built on the first call and then shared by all objects of the library; callers get
// a reference, so what one object changes here, the others see.
Module& Mod() {
  static Module m;
  return m;
}

// The pointer is looked up in the live set before anything is read through it, so a stale or
// foreign handle gives null without being dereferenced. The type comparison comes second for that
// reason.
FxObject* Check(void* h) {
  auto* o = static_cast<FxObject*>(h);
  if (!o || !Mod().live.count(o)) return nullptr;
  if (o->type_id != FXPLUG_Definition().type_id) return nullptr;
  return o;
}

// A handle that is not live returns null and leaves the last error text as it was; only a live
// object without the created flag sets the text.
FxObject* CheckCreated(void* h) {
  FxObject* o = Check(h);
  if (o && !(o->flags & FXOBJ_CREATED)) {
    FXPLUG_SetLastError(kNotCreated);
    return nullptr;
  }
  return o;
}

}  // namespace fxplug

// Assembles four context bytes, lowest first: index 1 reads bytes 4 to 7, and 01 02 00 00 gives
// 513. A negative index, or a word that does not fit whole in the context, reads as 0.
std::uint32_t FxObject::Word(int index) const {
  const std::size_t off = static_cast<std::size_t>(index) * 4;
  if (index < 0 || off + 4 > context.size()) return 0;
  return std::uint32_t{context[off]} | std::uint32_t{context[off + 1]} << 8 |
         std::uint32_t{context[off + 2]} << 16 | std::uint32_t{context[off + 3]} << 24;
}

// Stores in the same byte order as Word reads. An index outside the context is dropped silently;
// the context never grows here.
void FxObject::SetWord(int index, std::uint32_t v) {
  const std::size_t off = static_cast<std::size_t>(index) * 4;
  if (index < 0 || off + 4 > context.size()) return;
  for (int i = 0; i < 4; ++i) context[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The text is copied, so the caller may free its own. It is cut at 511 characters, and null stores
// an empty string.
void FXPLUG_SetLastError(const char* text) {
  std::snprintf(Mod().last_error, sizeof Mod().last_error, "%s", text ? text : "");
}

// Loads a picture on first use and keeps it. Map nodes do not move when others are added, so the
// returned pointer holds until FXGUI_End clears the map. A failed load is not stored, so the next
// call tries again.
const plat::gfx::Image* FXPLUG_Bitmap(int number) {
  auto& bitmaps = Mod().bitmaps;
  auto it = bitmaps.find(number);
  if (it == bitmaps.end()) {
    auto p = plat::gfx::LoadPicture(ZR2CTL_GetModule(), number);
    if (!p) return nullptr;
    it = bitmaps.emplace(number, std::move(p).value()).first;
  }
  return &it->second;
}

// The caller passes no size, so its buffer must be large enough for the kind it asks for. Null
// gives -1 and an unknown kind -2.
FXGUI_EXPORT_DEF int FXGUI_GetPlugInformation(int kind, void* out) {
  if (!out) return -1;
  const FxPlugDefinition& d = FXPLUG_Definition();
  switch (kind) {
    case FXGUI_INFO_KIND_ARCH:
      std::memcpy(out, FXGUI_ARCH_TEXT, FXGUI_ARCH_SIZE);  // with its zero
      return 0;
    case FXGUI_INFO_KIND_DESCRIPTOR: {
      PlugInDescriptor desc;
      // Clearing first matters: the copies below stop one byte short of the field, and the zero
      // left behind ends the text.
      std::memset(&desc, 0, sizeof desc);
      std::strncpy(desc.name, d.product_name, sizeof desc.name - 1);
      std::strncpy(desc.description, d.description, sizeof desc.description - 1);
      // Copied without its zero: a short name that fills the field has no terminator, a shorter
      // one is padded with zeros.
      std::memcpy(desc.short_name, d.short_name, std::min(std::strlen(d.short_name), sizeof desc.short_name));
      for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) desc.type_id[4 * w + b] = static_cast<std::uint8_t>(d.type_id[w] >> (8 * b));
      std::memcpy(desc.version, d.version.data(), 4);
      for (int i = 0; i < 3; ++i) desc.channel_format[i] = d.channel_formats[i];
      desc.always_256 = 256;
      desc.main_width = static_cast<std::uint32_t>(d.main_width);
      desc.main_height = static_cast<std::uint32_t>(d.main_height);
      desc.mini_width = FXPLUG_kMiniWidth;
      desc.mini_height = FXPLUG_kMiniHeight;
      std::memcpy(out, &desc, sizeof desc);
      return 0;
    }
    case FXGUI_INFO_KIND_PICTURE: {
      // No host reads it; a token that names the picture, not a pointer.
      const std::uint32_t token = FXPLUG_Bitmap(498) ? 498u : 0u;
      std::memcpy(out, &token, sizeof token);
      return 0;
    }
    default: return -2;
  }
}

FXGUI_EXPORT_DEF const char* FXGUI_GetLastErrorString() { return Mod().last_error; }

// Runs once until FXGUI_End: a second call returns -1 and changes nothing. Each later failure
// takes back the window classes registered so far, and the two flags are set only when every step
// has succeeded.
FXGUI_EXPORT_DEF int FXGUI_Init(void*) {
  Module& m = Mod();
  const FxPlugDefinition& d = FXPLUG_Definition();
  // The module is this library itself; the argument of the hosts is null.
  const plat::sys::ModuleId module = plat::sys::ThisModule();
  if (m.classes) return -1;  // the view classes exist already
  // Must come before the bitmap hook, because FXPLUG_Bitmap loads from the module set here.
  ZR2CTL_SetModule(module);
  if (d.hooks.load_bitmaps) d.hooks.load_bitmaps();
  ui::WindowClass main;
  main.name = kMainClass;
  main.proc = MainViewProc;
  main.data_slots = 1;
  if (!ui::RegisterWindowClassFor(module, main)) return -1;
  // Copies the main class, so module data slots and other settings carry over; only the name,
  // procedure and style differ.
  ui::WindowClass mini = main;
  mini.name = kMiniClass;
  mini.proc = MiniViewProc;
  mini.style = ui::class_style::kDoubleClicks;
  ui::WindowClass about = main;
  about.name = kAboutClass;
  about.proc = AboutProc;
  if (!ui::RegisterWindowClassFor(module, mini) || !ui::RegisterWindowClassFor(module, about)) {
    // Undo, so that a later init can succeed.
    ui::UnregisterWindowClassFor(module, kMainClass);
    ui::UnregisterWindowClassFor(module, kMiniClass);
    return -1;
  }
  ZR2CTL_Options options;
  options.rot_mode = 0;
  options.inp_mode = 0;
  options.rot_move = 0;
  options.rot_latency = 0;
  options.reserved = 2;
  options.info_value = 0x80000003u;
  options.keyboard_type = 0;
  options.a_imode = 0;
  options.s_capture = 1;
  options.s_settopos = 0;
  options.console_mode = 0;
  options.edit_options = d.edit_options;
  ZR2CTL_SetRegistryRoot(d.registry_root);
  const std::string app = std::string("CALVORINE-") + d.product_name;
  if (!ZR2CTL_Init(module, app.c_str(), &options)) {
    for (const char* c : {kMainClass, kMiniClass, kAboutClass}) ui::UnregisterWindowClassFor(module, c);
    return -2;
  }
  m.classes = true;
  m.initialised = true;
  // A copy, because FXPLUG_NotifyAutoValue writes current values into these rows while the
  // definition's table stays as it is.
  m.auto_rows.assign(d.auto_rows, d.auto_rows + d.auto_count);
  return 0;
}

// Windows and controls go before the classes they were made from, and the pictures go last.
// Pointers handed out by FXPLUG_Bitmap are invalid afterwards. Without a successful init it does
// nothing and returns 0.
FXGUI_EXPORT_DEF int FXGUI_End() {
  Module& m = Mod();
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (!m.classes) return 0;
  FXPLUG_EndAboutBox();
  ZR2CTL_End();
  for (const char* c : {kMainClass, kMiniClass, kAboutClass}) ui::UnregisterWindowClassFor(ZR2CTL_GetModule(), c);
  if (d.hooks.free_bitmaps) d.hooks.free_bitmaps();
  m.bitmaps.clear();
  m.classes = false;
  // Without its classes no view could open: the library is not initialised any more.
  m.initialised = false;
  return 0;
}

// Needs a successful FXGUI_Init. The returned pointer is the handle for the other calls and is
// owned by the library until FXGUI_Destroy deletes it.
FXGUI_EXPORT_DEF void* FXGUI_Create(int channels, FXGUI_HostCallback callback, void* user) {
  Module& m = Mod();
  if (!m.initialised) {
    FXPLUG_SetLastError("Library is not initialized");
    return nullptr;
  }
  const FxPlugDefinition& d = FXPLUG_Definition();
  auto* o = new (std::nothrow) FxObject;
  if (!o) return nullptr;
  o->type_id = d.type_id;
  o->flags = FXOBJ_CREATED;
  o->channels = channels;
  o->callback = callback;
  o->user = user;
  o->context.assign(d.default_context, d.default_context + d.context_size);
  // The block, the copy of the last one and the delta output share one size; FXPLUG_EncodeDelta
  // relies on that for its output limit.
  o->block.assign(static_cast<std::size_t>(d.block_size), 0);
  o->previous.assign(static_cast<std::size_t>(d.block_size), 0);
  o->delta.assign(static_cast<std::size_t>(d.block_size), 0);
  // The size is given in bytes: 40 bytes make 10 float slots.
  o->rt_values.assign(static_cast<std::size_t>(d.rt_bytes / 4), 0.0f);
  o->rt_fresh.assign(o->rt_values.size(), 0);
  o->peaks.assign(static_cast<std::size_t>(d.metered_values), 0.0f);
  // Registered before the hooks run, so that a hook can already use the object through calls that
  // check the handle.
  m.live.insert(o);
  if (d.hooks.created) d.hooks.created(*o);
  if (d.hooks.default_loaded) d.hooks.default_loaded(*o);
  return o;
}

bool FXPLUG_IsLive(const FxObject* o) { return o && Mod().live.count(o) != 0; }

// The order counts: the views close while the object is still live and flagged, since CloseView
// checks both, then the hook sees an intact object, and only then is it unregistered and freed.
FXGUI_EXPORT_DEF int FXGUI_Destroy(void* h) {
  FxObject* o = Check(h);  // the created flag is not required
  if (!o) return -1;
  if (Mod().about_object == o) FXPLUG_EndAboutBox();
  CloseViews(*o);
  if (const auto destroyed = FXPLUG_Definition().hooks.destroyed) destroyed(*o);
  o->flags = 0;
  o->type_id = {};
  Mod().live.erase(o);
  delete o;
  return 0;
}

namespace {

// Serves both views and returns 0 for a new one, 1 when an existing one was only moved and shown,
// and -1 on failure. A stored handle whose window no longer exists is replaced by a new window.
int OpenView(void* h, bool main, void* parent_id, int x, int y, int width, int height) {
  const auto parent = static_cast<ZR2CTL_Window>(reinterpret_cast<std::uintptr_t>(parent_id));
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  // A reference to the object's own field, so the assignment after creation stores the handle
  // there.
  ZR2CTL_Window& view = main ? o->main_view : o->mini_view;
  const ui::Rect rect{x, y, x + width, y + height};
  if (view != ui::kNoWindow && ui::IsWindow(view)) {
    ui::MoveWindow(view, rect);
    ui::ShowWindow(view, ui::Show::ShowNoActivate);
    return 1;
  }
  (main ? o->main_parent : o->mini_parent) = parent;
  ui::CreateParams p;
  p.class_name = main ? kMainClass : kMiniClass;
  p.style = ui::style::kChild | ui::style::kVisible | ui::style::kTabStop;
  p.rect = rect;
  p.parent = parent;
  // Hands the object to the window as its creation parameter.
  p.param = reinterpret_cast<ui::LParam>(o);
  view = ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  if (view == ui::kNoWindow) {
    FXPLUG_SetLastError("FXGUI View not created");
    return -1;
  }
  ui::ShowWindow(view, ui::Show::ShowNoActivate);
  ui::UpdateWindow(view);
  return 0;
}

// A value editor of this library open over a closing view ends with it: its modal loop
// returns to a routine that checks its object before going on.
void EndEditorOver(ZR2CTL_Window view) {
  const ZR2CTL_Window editor = ZR2CTL_EditTextWindow();
  if (editor == ui::kNoWindow) return;
  // Climbs from the editor's parent: an editor over a knob goes from knob to view and matches,
  // while one over the other view runs out of parents and stays open.
  for (ZR2CTL_Window w = ZR2CTL_EditTextParent(); w != ui::kNoWindow; w = ui::GetParent(w))
    if (w == view) {
      ui::SendMessage(editor, ui::msg::kClose);
      return;
    }
}

// The same for this library's menu: the host's main loop runs behind it and may close the
// view of the control it was opened for.
void EndMenuOver(ZR2CTL_Window view) {
  // With no menu owner the loop does not start, so nothing is ended.
  for (ZR2CTL_Window w = ZR2CTL_MenuOwner(); w != ui::kNoWindow; w = ui::GetParent(w))
    if (w == view) {
      zr2ctl::EndMenu();
      return;
    }
}

// Returns 0 when closed, 1 when the view was not open and -1 for a bad handle. Everything that
// depends on the window, such as the about box, editor, menu and closing hook, is dealt with while
// it still exists.
int CloseView(void* h, bool main) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  ZR2CTL_Window& view = main ? o->main_view : o->mini_view;
  if (view == ui::kNoWindow) return 1;
  if (main && Mod().about_object == o) FXPLUG_EndAboutBox();
  EndEditorOver(view);
  EndMenuOver(view);
  if (main && FXPLUG_Definition().hooks.main_closing) FXPLUG_Definition().hooks.main_closing(*o);
  // The field is cleared before the window is destroyed, so a close arriving during destruction
  // finds no view and returns 1 instead of destroying it twice.
  const ZR2CTL_Window w = view;
  view = ui::kNoWindow;
  if (main) o->main_bypass = ui::kNoWindow;
  else o->mini_bypass = o->mini_display = ui::kNoWindow;
  ui::DestroyWindow(w);
  // Released only after the window is gone, so painting during the close still finds its buffers.
  if (main) {
    o->main_offscreen.reset();
    o->displays.clear();
  }
  return 0;
}

}  // namespace

// The return codes are ignored, as a view that is not open merely answers 1.
void fxplug::CloseViews(FxObject& o) {
  CloseView(&o, true);
  CloseView(&o, false);
}

FXGUI_EXPORT_DEF int FXGUI_OpenMainView(void* h, void* parent_id, int x, int y, int w, int hh) {
  return OpenView(h, true, parent_id, x, y, w, hh);
}
FXGUI_EXPORT_DEF int FXGUI_CloseMainView(void* h) { return CloseView(h, true); }
FXGUI_EXPORT_DEF int FXGUI_OpenMiniView(void* h, void* parent_id, int x, int y, int w, int hh) {
  return OpenView(h, false, parent_id, x, y, w, hh);
}
FXGUI_EXPORT_DEF int FXGUI_CloseMiniView(void* h) { return CloseView(h, false); }

FXGUI_EXPORT_DEF int FXGUI_LockGUI(void* h, int lock) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  // Zero enables the open views and any other value disables them.
  for (ZR2CTL_Window v : {o->main_view, o->mini_view})
    if (v != ui::kNoWindow) ui::EnableWindow(v, lock == 0);
  return -1;  // as every plug-in answers; no host reads it
}

// The first four kinds switch a flag by the on argument; the factors read the value instead. A
// null value is accepted and changes nothing.
FXGUI_EXPORT_DEF int FXGUI_ProvideInformations(void* h, int kind, int on, float* value) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  auto flag = [&](std::uint32_t f) {
    if (on) o->flags |= f;
    else o->flags &= ~f;
    return 0;
  };
  switch (kind) {
    case FXGUI_PROVIDE_POLLED: return flag(FXOBJ_POLLED);
    case FXGUI_PROVIDE_DELTA: return flag(FXOBJ_DELTA);
    case FXGUI_PROVIDE_MINI_MOUSE: return flag(FXOBJ_MINI_MOUSE);
    case FXGUI_PROVIDE_MINI_KEYS: return flag(FXOBJ_MINI_KEYS);
    case FXGUI_PROVIDE_METER_RELEASE:
      if (!value) return 0;
      if (!std::isfinite(*value)) return -2;  // would poison every meter
      // Kept below 1 because the held peaks are multiplied by it on every data call: a factor of 1
      // would never let them fall.
      o->release = std::clamp(*value, 0.0f, 0.999f);
      return 0;
    // The return factor is handled here only for a plug-in that takes it; for others the same kind
    // goes on to their hook.
    default: {
      const FxPlugDefinition& d = FXPLUG_Definition();
      if (kind == FXGUI_PROVIDE_RETURN_FACTOR && d.takes_return_factor) {
        if (!value) return 0;
        if (!std::isfinite(*value)) return -2;
        o->return_factor = std::clamp(*value, 1.0001f, 100.0f);
        return 0;
      }
      return d.hooks.provide ? d.hooks.provide(*o, kind, on, value) : -1;
    }
  }
}

// Accepts 43000 to 50000 inclusive, so 44100 and 48000 pass and 96000 returns -3. The rate already
// set returns 0 without a new block.
FXGUI_EXPORT_DEF int FXGUI_Config_SetCurrentSampleRate(void* h, int rate) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  if (rate == o->sample_rate) return 0;
  if (rate < 43000) return -2;
  if (rate > 50000) return -3;
  o->sample_rate = rate;
  FXPLUG_ParametersChanged(*o, 1);  // every coefficient changes
  return 0;
}

FXGUI_EXPORT_DEF int FXGUI_SendRTTap(void*, int) { return -1; }
