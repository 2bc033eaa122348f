/*
 * Builds three base forms and the helpers they share. The message box sets text, icon and width
 * afresh on each ShowBox call, then runs modeless or modal; a modal run answers result_, which the
 * OK click sets to 1. The child window registers with the window port when opened, paints the back
 * buffer's rows beneath it and passes its mouse events on in the main window's coordinates.
 */
#include "deskora/toolkit/base_forms.h"

#include <cstdio>

#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/window_port.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace {

constexpr plat::gfx::Rgb kGray{128, 128, 128};
constexpr plat::gfx::Rgb kMedGray{160, 160, 164};
// The four box pictures side by side, 50 x 50 each (art/deskora_art.cpp).
constexpr const char* kPictureMsgIcons = "MSGICONS";

plat::ui::PushButton* MakeButton(plat::ui::Form* form, plat::ui::ButtonKind kind, const char* name,
                                 const char* caption, plat::ui::Rect r) {
  auto* b = new plat::ui::PushButton(form, kind);
  Form_NameControl(b, name);
  b->SetCaption(caption);
  b->SetBounds(r);
  // Anchored right and bottom, the buttons keep their distance from the lower right corner when
  // ShowBox widens the box.
  b->SetAnchors(plat::ui::anchors::kRight | plat::ui::anchors::kBottom);
  b->tab_stop = false;
  return b;
}

// Loaded once; a binary without the pictures shows its boxes without them.
const plat::gfx::Image& MsgIcons() {
  // The load runs on the first call only; a failed one leaves an empty image and is not tried
  // again.
  static const plat::gfx::Image strip = [] {
    auto loaded = plat::gfx::LoadPicture(plat::sys::ThisModule(), kPictureMsgIcons);
    return loaded.ok() ? std::move(loaded.value()) : plat::gfx::Image{};
  }();
  return strip;
}

}  // namespace

void Form_NameControl(plat::ui::WinControl* c, const char* name) {
  c->name = name;
  plat::ui::SetWindowName(c->Handle(), name);
}

void Form_NeverActive(plat::ui::Form& f) {
  plat::ui::SetWindowStyle(f.Handle(), plat::ui::GetWindowStyle(f.Handle()) | plat::ui::style::kNoActivate);
}

std::string MsgBox_IconSuffix(int icon) {
  switch (icon) {
    case kMsgIconWarning:
    case kMsgIconError:
      return " !";
    case kMsgIconQuestion:
      return " ?";
    // Any other icon, including none, ends the text with a full stop. ShowBox counts the suffix in
    // the label length.
    default:
      return ".";
  }
}

// ---- TFModeleMESSAGE ----

TFModeleMESSAGE::TFModeleMESSAGE() {
  SetCaption(" DESKORA");
  SetBorderStyle(plat::ui::BorderStyle::ToolWindow);
  SetStayOnTop(true);
  position = plat::ui::Position::MainFormCenter;
  SetClientSize(plat::ui::Size{251, 93});

  Image1 = new plat::ui::Image(this);
  Image1->SetBounds(plat::ui::Rect{5, 4, 5 + 41, 4 + 45});
  Image1->transparent = true;

  Label1 = new plat::ui::Label(this);
  Label1->SetBounds(plat::ui::Rect{56, 0, 56 + 184, 50});
  Label1->SetAnchors(plat::ui::anchors::kAll);
  Label1->alignment = plat::ui::TextAlign::Center;
  Label1->layout = plat::ui::TextLayout::Center;
  Label1->word_wrap = true;
  plat::gfx::Font font;
  font.face = "Arial";
  font.height = -13;
  font.weight = 700;
  Label1->SetFont(font);

  BtnCancel = MakeButton(this, plat::ui::ButtonKind::Cancel, "BtnCancel", "Cancel", plat::ui::Rect{11, 59, 111, 84});
  BtnOK = MakeButton(this, plat::ui::ButtonKind::Ok, "BtnOK", "Ok", plat::ui::Rect{128, 59, 228, 84});
  BtnOK->on_click = [this] { BtnOKClick(); };

  if (!MsgIcons().empty()) ImageList1.AddStrip(MsgIcons());
  on_show = [this] { FormShow(); };
  // Must follow SetClientSize, because ShowBox measures its widths from the one stored here.
  StoreDesignWidth();
}

TFModeleMESSAGE::~TFModeleMESSAGE() {
  delete BtnOK;
  delete BtnCancel;
  delete Label1;
  delete Image1;
}

void TFModeleMESSAGE::StoreDesignWidth() { design_width_ = Width(); }

void TFModeleMESSAGE::HideButton(plat::ui::PushButton* b) {
  // A button 100 wide goes to left -200, wholly outside the box. An invisible OK button is also
  // skipped by FormShow and by the automatic answer in ShowBox.
  b->SetLeft(-b->Width() - 100);
  b->SetVisible(false);
}

// A modal run answers result_, which stays 0 unless a click changes it. A modeless show and a box
// that is already open answer 0 at once.
int TFModeleMESSAGE::ShowBox(const std::string& text, int icon, int modal) {
  result_ = 0;
  // Cleared first because the form is reused: with no icon the previous picture would otherwise
  // remain.
  Image1->SetPicture(plat::gfx::Image{});
  if (icon != kMsgIconNone) ImageList1.CopyTo(icon, *Image1);
  const std::string label = text + MsgBox_IconSuffix(icon);
  Label1->SetCaption(label);
  int width = design_width_;
  // The longer limit is tested first. A 59 character text plus " !" makes 61 and adds 100 to the
  // width; a label of 100 still adds 100, and 101 adds 260.
  if (label.size() > 100) {
    width = design_width_ + 260;
  } else if (label.size() > 60) {
    width = design_width_ + 100;
  }
  SetWidth(width);

  // An open box has by now taken the new text, icon and width, so a repeated call updates it
  // without showing it a second time.
  if (visible()) {
#ifndef NDEBUG
    // A question asked again from inside its own modal loop, through the main loop.
    if (modal != 0) std::fprintf(stderr, "deskora: modal box already open: \"%s\"\n", label.c_str());
#endif
    return 0;
  }
  if (modal == 0) {
    Show();
    return 0;
  }
  // Without a display only a test's script can answer: with none waiting, the default
  // button answers at once and the text goes to the log. A pending quit answers nothing.
  if (plat::ui::GetPresenter() == nullptr && plat::ui::PendingModalScripts() == 0) {
    std::fprintf(stderr, "deskora: %s\n", label.c_str());
    if (BtnOK->visible() && !plat::ui::ModalLoopsCancelled()) BtnOKClick();
  } else {
    ShowModal();
  }
  // Focus returns to the main form only when it is visible; then it and the popups are updated
  // before the answer goes back.
  if (plat::ui::Form* main = Window_Port().main_form()) {
    if (main->visible()) main->SetFocus();
    main->Update();
  }
  Window_Port().popups_update();
  return result_;
}

void TFModeleMESSAGE::BtnOKClick() { result_ = 1; }

void TFModeleMESSAGE::FormShow() {
  // Only a visible OK button is given the focus when the box opens.
  if (BtnOK->visible()) SetActiveControl(BtnOK);
}

// ---- TFModelePOPUP ----

TFModelePOPUP::TFModelePOPUP() {
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetBorderIcons(true);
  SetCaption("MODELE POPUP");
  SetClientSize(plat::ui::Size{375, 136});
  SetColor(kGray);
  SetStayOnTop(true);
  position = plat::ui::Position::MainFormCenter;
  BtnCancel = MakeButton(this, plat::ui::ButtonKind::Cancel, "BtnCancel", "Cancel", plat::ui::Rect{144, 97, 244, 122});
  BtnOK = MakeButton(this, plat::ui::ButtonKind::Ok, "BtnOK", "Ok", plat::ui::Rect{256, 97, 356, 122});
}

TFModelePOPUP::~TFModelePOPUP() {
  delete BtnOK;
  delete BtnCancel;
}

// ---- TFModeleWINDOW ----

TFModeleWINDOW::TFModeleWINDOW() : plat::ui::Form(Window_Port().main_form()) {
  SetBorderStyle(plat::ui::BorderStyle::None);
  SetCaption("Modele WINDOW");
  constraints.min_width = constraints.max_width = 808;
  constraints.min_height = constraints.max_height = 589;
  SetClientSize(plat::ui::Size{800, 555});
  SetColor(kMedGray);
  double_buffered = true;
  SetBounds(plat::ui::Rect{0, 45, Width(), 45 + Height()});
  // A repaint shows what the blit last copied: the back buffer's rows under the window.
  on_paint = [this](plat::gfx::Canvas& c) {
    const auto& back = Draw_Image(kImageBackBuffer);
    c.Copy(plat::gfx::Point{0, 0}, back, plat::gfx::Rect{0, Top(), Width(), Top() + Height()});
  };
  on_key_down = [this](int& key, unsigned shift) { FormKeyDown(key, shift); };
  on_mouse_down = [this](plat::ui::Button b, unsigned shift, plat::ui::Point p) { FormMouseDown(b, shift, p.x, p.y); };
  on_mouse_move = [this](unsigned shift, plat::ui::Point p) { FormMouseMove(shift, p.x, p.y); };
  on_mouse_up = [this](plat::ui::Button b, unsigned shift, plat::ui::Point p) { FormMouseUp(b, shift, p.x, p.y); };
}

TFModeleWINDOW::~TFModeleWINDOW() {
  // Only its own registration is cleared; another window registered since then stays.
  if (Window_Port().child_window() == this) Window_Port().set_child_window(nullptr);
}

int TFModeleWINDOW::OpenWindow() {
  Window_Port().set_child_window(this);
  Show();
  return 1;
}

int TFModeleWINDOW::CloseWindow() {
  // Unregistered before closing, so that no blit draws into a window on its way out.
  Window_Port().set_child_window(nullptr);
  Close();
  return 1;
}

void TFModeleWINDOW::FormKeyDown(int&, unsigned) { CloseWindow(); }

void TFModeleWINDOW::FormMouseDown(plat::ui::Button button, unsigned shift, int x, int y) {
  // The window is placed at column 0, so only y is shifted: with Top at 45, a press at y 10 is
  // passed on as 55.
  Window_Port().mouse_down(button, static_cast<int>(shift), x, y + Top());
}

void TFModeleWINDOW::FormMouseMove(unsigned shift, int x, int y) { Window_Port().mouse_move(static_cast<int>(shift), x, y + Top()); }

void TFModeleWINDOW::FormMouseUp(plat::ui::Button button, unsigned shift, int x, int y) {
  Window_Port().mouse_up(button, static_cast<int>(shift), x, y + Top());
}
