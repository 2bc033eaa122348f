#pragma once

// A test host for an effect's views: it opens the effect's library by its system name from
// the run tree (once per process, as the console keeps its plug-ins), initialises it, makes
// one object with a recording host callback and opens its main and mini views in headless
// host windows, on the virtual clock. Tests drive the views with injected mouse and keys
// and read the results through the exports.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/image_file.h"
#include "platform/sys/dynlib.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxgui_api.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/zr2ctl_core.h"
#include "tests/plugins/test_env.h"

namespace fxview {

namespace ui = plat::ui;
using Bytes = std::vector<std::uint8_t>;
using plugtest::At;
using plugtest::MoveTo;
using plugtest::Press;
using plugtest::Up;

using IndexOut_Fn = int32_t (*)(void* h, int32_t index, void* out);
using SetAuto_Fn = int32_t (*)(void* h, int32_t index, float value);
using GetAuto_Fn = int32_t (*)(void* h, int32_t index, float* out);

// The library's exports, bound by name.
struct Exports {
  plat::sys::Library lib;
  FXGUI_Init_Fn init = nullptr;
  FXGUI_End_Fn end = nullptr;
  FXGUI_Create_Fn create = nullptr;
  FXGUI_Handle_Fn destroy = nullptr, close_main = nullptr, close_mini = nullptr, context_size = nullptr,
                  nb_rt = nullptr, ask_remote = nullptr, commit_auto = nullptr;
  FXGUI_OpenView_Fn open_main = nullptr, open_mini = nullptr;
  FXGUI_GetContext_Fn get_context = nullptr, last_touched = nullptr;
  FXGUI_SetContext_Fn set_context = nullptr;
  FXGUI_AskForDSPParam_Fn ask_new = nullptr, ask_all = nullptr;
  FXGUI_SendRTData_Fn send_rt = nullptr;
  FXGUI_ProvideInformations_Fn provide = nullptr;
  FXGUI_GenericRemoteSendValue_Fn remote_send = nullptr;
  FXGUI_GenericRemoteGetValue_Fn remote_get = nullptr;
  IndexOut_Fn remote_desc = nullptr, auto_desc = nullptr;
  SetAuto_Fn set_auto = nullptr;
  GetAuto_Fn get_auto = nullptr;
  FXGUI_GetLastErrorString_Fn last_error = nullptr;
};

template <class F>
F Bind(const plat::sys::Library& lib, const char* name) {
  F f = lib.FindFunction<F>(name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

// Opened by "../plugs/<library>.dll" from the run tree's plugs folder, as kavi names it.
inline Exports& Library(const std::string& library) {
  static std::map<std::string, Exports> opened;
  auto found = opened.find(library);
  if (found != opened.end()) return found->second;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(DK_DIST) / "plugs");
  auto lib = plat::sys::Library::Open("../plugs/" + library + ".dll");
  std::filesystem::current_path(saved);
  EXPECT_TRUE(lib) << lib.error();
  Exports& x = opened[library];
  x.lib = std::move(lib).value();
  const plat::sys::Library& l = x.lib;
  x.init = Bind<FXGUI_Init_Fn>(l, "FXGUI_Init");
  x.end = Bind<FXGUI_End_Fn>(l, "FXGUI_End");
  x.create = Bind<FXGUI_Create_Fn>(l, "FXGUI_Create");
  x.destroy = Bind<FXGUI_Handle_Fn>(l, "FXGUI_Destroy");
  x.close_main = Bind<FXGUI_Handle_Fn>(l, "FXGUI_CloseMainView");
  x.close_mini = Bind<FXGUI_Handle_Fn>(l, "FXGUI_CloseMiniView");
  x.context_size = Bind<FXGUI_Handle_Fn>(l, "FXGUI_GetContextSize");
  x.nb_rt = Bind<FXGUI_Handle_Fn>(l, "FXGUI_GetNbRTData");
  x.ask_remote = Bind<FXGUI_Handle_Fn>(l, "FXGUI_GenericRemoteAskForNew");
  x.commit_auto = Bind<FXGUI_Handle_Fn>(l, "FXGUI_CommitAutoParameters");
  x.open_main = Bind<FXGUI_OpenView_Fn>(l, "FXGUI_OpenMainView");
  x.open_mini = Bind<FXGUI_OpenView_Fn>(l, "FXGUI_OpenMiniView");
  x.get_context = Bind<FXGUI_GetContext_Fn>(l, "FXGUI_GetContext");
  x.last_touched = Bind<FXGUI_GetContext_Fn>(l, "FXGUI_GenericRemoteGetLastTouched");
  x.set_context = Bind<FXGUI_SetContext_Fn>(l, "FXGUI_SetContext");
  x.ask_new = Bind<FXGUI_AskForDSPParam_Fn>(l, "FXGUI_AskForNewDSPParam");
  x.ask_all = Bind<FXGUI_AskForDSPParam_Fn>(l, "FXGUI_AskForAllDSPParam");
  x.send_rt = Bind<FXGUI_SendRTData_Fn>(l, "FXGUI_SendRTData");
  x.provide = Bind<FXGUI_ProvideInformations_Fn>(l, "FXGUI_ProvideInformations");
  x.remote_send = Bind<FXGUI_GenericRemoteSendValue_Fn>(l, "FXGUI_GenericRemoteSendValue");
  x.remote_get = Bind<FXGUI_GenericRemoteGetValue_Fn>(l, "FXGUI_GenericRemoteGetValue");
  x.remote_desc = Bind<IndexOut_Fn>(l, "FXGUI_GenericRemoteGetDesc");
  x.auto_desc = Bind<IndexOut_Fn>(l, "FXGUI_GetAutoParameterDesc");
  x.set_auto = Bind<SetAuto_Fn>(l, "FXGUI_SetAutoParameterValue");
  x.get_auto = Bind<GetAuto_Fn>(l, "FXGUI_GetAutoParameterValue");
  x.last_error = Bind<FXGUI_GetLastErrorString_Fn>(l, "FXGUI_GetLastErrorString");
  return x;
}

// What the host callback heard: automation touch, value (with the row's value) and release.
struct Note {
  int code, index;
  float value;
  friend bool operator==(const Note&, const Note&) = default;
};
inline std::vector<Note>& Notes() {
  static std::vector<Note> notes;
  return notes;
}
inline int32_t RecordingHost(void*, int32_t code, int32_t index, void* data) {
  const float value = code == FXCB_AUTO_VALUE && data ? static_cast<const AutoParameterDesc*>(data)->current : 0.0f;
  Notes().push_back({code, index, value});
  return 0;
}
inline void PrintTo(const Note& n, std::ostream* os) { *os << "{" << n.code << ", " << n.index << ", " << n.value << "}"; }

inline std::string ArtifactPath(const std::string& name) { return std::string(DK_ARTIFACT_DIR) + "/" + name; }

inline ui::LResult HostProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return ui::DefaultWindowProc(w, m, wp, lp);
}

enum class Kind { Knob, Button, Free, Slider };

// The effect's library with one object, its main view in a host window at the screen's
// origin (view at 0, 50 as the console's effect window places it) and its mini view in a
// second host window at (kMiniX, kMiniY).
class ViewHost : public ::testing::Test {
 protected:
  static constexpr int kMiniX = 760, kMiniY = 20;

  ViewHost(const char* library, int main_width, int main_height)
      : library_(library), main_width_(main_width), main_height_(main_height) {}

  void SetUp() override {
    root_ = plugtest::StartHeadless(std::string("fxview_") + library_ + "_");
    ui::SetScreenSize(plat::gfx::Size{1100, 720});
    x_ = &Library(library_);
    ASSERT_NE(x_->create, nullptr);
    ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{"EffectHost", HostProc, 0}));
    main_host_ = ui::CreateWindow(ui::CreateParams{"EffectHost", "effect", ui::style::kVisible,
                                                   ui::Rect{0, 0, main_width_, main_height_ + 50}, ui::kNoWindow, 0});
    mini_host_ = ui::CreateWindow(ui::CreateParams{"EffectHost", "mini", ui::style::kVisible,
                                                   ui::Rect{kMiniX, kMiniY, kMiniX + 297, kMiniY + 59}, ui::kNoWindow, 0});
    ASSERT_EQ(x_->init(nullptr), 0);
    h_ = x_->create(2, RecordingHost, nullptr);
    ASSERT_NE(h_, nullptr);
    for (int kind : {FXGUI_PROVIDE_POLLED, FXGUI_PROVIDE_DELTA}) ASSERT_EQ(x_->provide(h_, kind, 1, nullptr), 0);
    OpenMain();
    OpenMini();
    Notes().clear();
  }

  void TearDown() override {
    if (h_) x_->destroy(h_);
    x_->end();
    EXPECT_EQ(ui::PendingModalScripts(), 0u);
    plugtest::StopHeadless(root_);
  }

  void OpenMain() {
    ASSERT_EQ(x_->open_main(h_, Parent(main_host_), 0, 50, main_width_, main_height_), 0);
    main_ = ui::GetChildren(main_host_).front();
    ui::ProcessMessages();
  }
  void OpenMini() {
    ASSERT_EQ(x_->open_mini(h_, Parent(mini_host_), 0, 0, 297, 59), 0);
    mini_ = ui::GetChildren(mini_host_).front();
    ui::ProcessMessages();
  }
  static void* Parent(ui::WindowId w) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)); }

  // A child of the main (or mini) view by control id and kind of control.
  ui::WindowId Find(unsigned id, Kind kind, ui::WindowId view = ui::kNoWindow) const {
    const char* classes[] = {ZR2CTL_kClassRotatif, ZR2CTL_kClassI2p, ZR2CTL_kClassFree, ZR2CTL_kClassSlide};
    for (ui::WindowId c : ui::GetChildren(view == ui::kNoWindow ? main_ : view))
      if (ui::GetControlId(c) == static_cast<int>(id) && ui::GetClassName(c) == classes[static_cast<int>(kind)])
        return c;
    ADD_FAILURE() << "no control " << id;
    return ui::kNoWindow;
  }
  // A control of the main view by id, kind and place, where ids repeat between groups.
  ui::WindowId FindAt(unsigned id, Kind kind, int x, int y) const {
    const char* classes[] = {ZR2CTL_kClassRotatif, ZR2CTL_kClassI2p, ZR2CTL_kClassFree, ZR2CTL_kClassSlide};
    for (ui::WindowId c : ui::GetChildren(main_)) {
      const ui::Rect r = ui::GetWindowPlacement(c);
      if (ui::GetControlId(c) == static_cast<int>(id) && ui::GetClassName(c) == classes[static_cast<int>(kind)] &&
          r.left == x && r.top == y)
        return c;
    }
    ADD_FAILURE() << "no control " << id << " at " << x << ", " << y;
    return ui::kNoWindow;
  }
  ui::WindowId Knob(unsigned id) const { return Find(id, Kind::Knob); }
  ui::WindowId Button(unsigned id) const { return Find(id, Kind::Button); }
  ui::WindowId Free(unsigned id) const { return Find(id, Kind::Free); }
  ui::WindowId Slider(unsigned id) const { return Find(id, Kind::Slider); }

  static float Value(ui::WindowId c) {
    const auto r = ui::SendMessage(c, ui::msg::kCommand, ZR2CTL_CMD_GETVALUE, 0);
    return std::bit_cast<float>(static_cast<std::uint32_t>(r));
  }
  static void Click(ui::WindowId c, int x = 4, int y = 4) {
    Press(c, x, y);
    Up(c, x, y);
  }
  // A click with the view's controls at rest afterwards (no double click with the next one).
  static void ClickAndRest(ui::WindowId c, int x = 4, int y = 4) {
    Click(c, x, y);
    ui::AdvanceTime(1000);
  }
  // A vertical drag from the control's middle, then rest.
  static void Drag(ui::WindowId c, int dy) {
    const ui::Rect r = ui::GetClientRect(c);
    Press(c, r.Width() / 2, r.Height() / 2);
    MoveTo(c, r.Width() / 2, r.Height() / 2 + dy);
    Up(c, r.Width() / 2, r.Height() / 2 + dy);
    ui::AdvanceTime(1000);
  }
  // A click on a readout that opens its editor, `text` typed and entered there.
  static void TypeInto(ui::WindowId readout, const char* text) {
    ui::PushModalScript([text](ui::ModalContext&) {
      ui::InjectText(text);
      ui::InjectKey(ui::key::kReturn);
    });
    ClickAndRest(readout, 10, 8);
  }
  static void Key(ui::WindowId c, int key) {
    ui::SetFocus(c);
    ui::InjectKey(key);
    ui::ProcessMessages();
  }

  // The context and blocks, through the exports.
  Bytes Context() const {
    Bytes c(static_cast<std::size_t>(x_->context_size(h_)));
    EXPECT_EQ(x_->get_context(h_, c.data()), 0);
    return c;
  }
  int SetContext(const Bytes& c) const { return x_->set_context(h_, c.data(), static_cast<int>(c.size())); }
  Bytes AllBlock() const {
    FXGUI_DSPParamMessage m{};
    EXPECT_EQ(x_->ask_all(h_, &m), 0);
    return Bytes(m.a, m.a + m.a_length);
  }
  // True when a block is pending; takes it.
  bool TakePending() const {
    FXGUI_DSPParamMessage m{};
    return x_->ask_new(h_, &m) == 0;
  }
  bool TakeRemoteChanged() const { return x_->ask_remote(h_) == 0; }
  // The last-touched row (counted from 1; 0 none), then the state is cleared.
  int TakeTouchedRow() const {
    GenericRemoteDesc d{};
    const int r = x_->last_touched(h_, &d);
    if (r == -3) return 0;
    EXPECT_EQ(r, 0);
    return static_cast<int>(d.index) + 1;
  }
  float F32(std::size_t off) const {
    const Bytes c = Context();
    std::uint32_t bits;
    std::memcpy(&bits, c.data() + off, 4);
    return std::bit_cast<float>(bits);
  }
  std::uint32_t U32(std::size_t off) const {
    const Bytes c = Context();
    std::uint32_t bits;
    std::memcpy(&bits, c.data() + off, 4);
    return bits;
  }
  GenericRemoteValue RemoteValue(int type, int kind) const {
    GenericRemoteValue v{};
    EXPECT_EQ(x_->remote_get(h_, type, kind, &v), 0) << type << ", " << kind;
    return v;
  }

  // The context as the effect's typed block, and the block the library hands out compared
  // with the pure computation of that context at 48 kHz.
  template <class C>
  C ContextAs() const {
    C c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    return c;
  }
  template <class C, class B>
  ::testing::AssertionResult BlockIsPureOf(void (*compute)(const C&, int, B&)) const {
    B expected{};
    compute(ContextAs<C>(), 48000, expected);
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  // Every remote row of the table reads a finite position and a text without "nan" or "inf".
  void ExpectRemoteRowsFinite(int rows) const {
    for (int i = 0; i < rows; ++i) {
      GenericRemoteDesc d{};
      ASSERT_EQ(x_->remote_desc(h_, i, &d), 0);
      const GenericRemoteValue v = RemoteValue(static_cast<int>(d.type), static_cast<int>(d.kind));
      const std::string text = v.text;
      EXPECT_TRUE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos) << text;
      EXPECT_TRUE(std::isfinite(v.position)) << d.name;
    }
  }
  // One step of value 1 on every remote row of the table, each answered with 0.
  void StepEveryRow(int rows) const {
    for (int i = 0; i < rows; ++i) {
      GenericRemoteDesc d{};
      ASSERT_EQ(x_->remote_desc(h_, i, &d), 0);
      EXPECT_EQ(x_->remote_send(h_, static_cast<int>(d.type), static_cast<int>(d.kind), 1.0f), 0) << d.name;
    }
  }
  // The about box opened by a click on the main view at (x, y), saved from inside its loop.
  void SaveAboutBox(const std::string& name, int x, int y) const {
    ui::PushModalScript([name](ui::ModalContext& m) {
      ui::ProcessMessages();
      SaveWindow(m.window(), name);
      m.Close();
    });
    ClickAndRest(main_, x, y);
  }

  // Real-time values as floats, 4 bytes each.
  int Send(std::initializer_list<float> values) const {
    std::vector<float> v(values);
    return x_->send_rt(h_, static_cast<int>(v.size() * 4), v.data());
  }

  // Screen pixels (the composed screen), and a window's pixel at its client point.
  static plat::gfx::Rgb ScreenAt(ui::Point p) {
    return plat::gfx::Rgb::FromPixel(ui::ComposeScreen().At(p.x, p.y));
  }
  static plat::gfx::Rgb PixelOf(ui::WindowId w, int x, int y) { return ScreenAt(At(w, x, y)); }
  // A mark drawn straight on a window's surface: gone once the window repaints there.
  static void Mark(ui::WindowId w, int x = 1, int y = 1) { ui::WindowCanvas(w).SetPixel(x, y, plat::gfx::Rgb{1, 2, 3}); }
  static bool Repainted(ui::WindowId w, int x = 1, int y = 1) {
    return plat::gfx::Rgb::FromPixel(ui::WindowSurface(w)->At(x, y)) != plat::gfx::Rgb{1, 2, 3};
  }
  // The part of the screen a window covers, saved as a PNG beside the test program.
  static void SaveWindow(ui::WindowId w, const std::string& name) {
    const plat::gfx::Image shot = ui::ComposeScreen().Crop(ui::GetWindowRect(w));
    EXPECT_TRUE(plat::gfx::SavePng(ArtifactPath(name), shot)) << name;
  }

  std::string library_;
  int main_width_, main_height_;
  std::filesystem::path root_;
  Exports* x_ = nullptr;
  void* h_ = nullptr;
  ui::WindowId main_host_ = ui::kNoWindow, mini_host_ = ui::kNoWindow;
  ui::WindowId main_ = ui::kNoWindow, mini_ = ui::kNoWindow;
};

// The pixels of a window's surface that hold exactly one colour (text of that colour).
inline std::vector<bool> ColourMask(ui::WindowId w, plat::gfx::Rgb colour) {
  const plat::gfx::Image* s = ui::WindowSurface(w);
  std::vector<bool> mask;
  for (int y = 0; y < s->height(); ++y)
    for (int x = 0; x < s->width(); ++x) mask.push_back(plat::gfx::Rgb::FromPixel(s->At(x, y)) == colour);
  return mask;
}
// The pixels a text covers when the control library's font `font` (height, weight) draws
// it centred on one line in a w x h box, as the readouts do: a text too wide for the box
// takes the smaller sizes of the font (down to 10 pixels, a pixel clear on each side), and
// one still too wide starts at the box's left edge.
inline std::vector<bool> TextMask(int w, int h, int font_height, int weight, const std::string& text) {
  plat::gfx::Image image(w, h, 0xFFFFFFFFu);
  plat::gfx::Canvas dc(image);
  dc.SetFont(plat::gfx::Font{"Arial", font_height, 0, weight});
  while (font_height > 10 && dc.TextWidth(text) > w - 2) {
    font_height -= 2;
    dc.SetFont(plat::gfx::Font{"Arial", font_height, 0, weight});
  }
  dc.SetTextColor(plat::gfx::kBlack);
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  plat::gfx::Rect r{0, 0, w, h};
  namespace tf = plat::gfx::text_flags;
  const unsigned centre = dc.TextWidth(text) > w ? 0 : tf::kCenter;  // too wide: from the left
  dc.DrawText(r, text, centre | tf::kVCenter | tf::kSingleLine | tf::kNoPrefix);
  std::vector<bool> mask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.push_back(plat::gfx::Rgb::FromPixel(image.At(x, y)) == plat::gfx::kBlack);
  return mask;
}
// True when the window shows exactly `text` in the palette colour given (font 4: 14 pixels).
inline bool Shows(ui::WindowId w, const std::string& text, plat::gfx::Rgb colour) {
  const ui::Rect r = ui::GetClientRect(w);
  return ColourMask(w, colour) == TextMask(r.Width(), r.Height(), 14, 400, text);
}

// Marks the object behind a handle as not created, as an export sees an object whose
// creation did not finish: the exports must then answer their not-created code.
inline void ClearCreated(void* h) { static_cast<FxObject*>(h)->flags &= ~static_cast<std::uint32_t>(FXOBJ_CREATED); }
inline void SetCreated(void* h) { static_cast<FxObject*>(h)->flags |= FXOBJ_CREATED; }

}  // namespace fxview
