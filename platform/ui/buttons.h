#pragma once

// Buttons: push, glyph, check and radio buttons.

#include "platform/api.h"
#include "platform/gfx/image.h"
#include "platform/ui/form.h"

namespace plat::ui {

enum class ButtonKind { Custom, Ok, Cancel };

// A push button. The OK and Cancel kinds end a modal form with their result and answer
// Enter and Escape.
class PLAT_API PushButton : public WinControl {
 public:
  explicit PushButton(WinControl* parent, ButtonKind kind = ButtonKind::Custom);
  ~PushButton() override;
  int modal_result = modal_result::kNone;
  void SetDefault(bool on);  // Enter presses it
  void SetCancel(bool on);   // Escape presses it
  void Click() override;

 protected:
  void ChildCommand(int code) override;
};

// A flat button with a picture and an optional caption.
class PLAT_API GlyphButton : public CustomControl {
 public:
  explicit GlyphButton(WinControl* parent) : CustomControl(parent) {}
  gfx::Image glyph;
  bool flat = true;
  bool down = false;  // drawn pushed in
  void MouseDown(Button b, unsigned s, Point p) override;
  void MouseUp(Button b, unsigned s, Point p) override;
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;

 private:
  bool held_ = false;
};

class PLAT_API CheckBox : public CustomControl {
 public:
  explicit CheckBox(WinControl* parent);
  bool checked() const { return checked_; }
  gfx::Rgb text_color = gfx::kBlack;  // the caption's colour while enabled
  // Fires the click event when the state changes, as a click does.
  virtual void SetChecked(bool on);
  bool CanFocus() const override { return true; }
  void Click() override;

 protected:
  void PaintBackground(gfx::Canvas& c) override;
  bool checked_ = false;
  bool radio_ = false;
};

// Checking one clears the radio buttons beside it.
class PLAT_API RadioButton : public CheckBox {
 public:
  explicit RadioButton(WinControl* parent) : CheckBox(parent) { radio_ = true; }
  void SetChecked(bool on) override;
  void Click() override;
};

}  // namespace plat::ui
