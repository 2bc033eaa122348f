/*
 * Shows ten radio buttons and answers a choice among the first nine with a refusal message; no
 * display setting is touched. One instance is held here, and Form2() creates it on demand, so its
 * reference is valid even without an earlier create call.
 */
#include "deskora/windows/display_frequency.h"

#include <string>

namespace {
std::unique_ptr<TForm2> g_form;
constexpr int kRates = 9;
}  // namespace

TForm2::TForm2() {
  SetCaption("Display frequency");
  SetStayOnTop(true);
  position = plat::ui::Position::ScreenCenter;
  SetClientSize(plat::ui::Size{626, 320});
  for (int i = 0; i < 10; ++i) {
    auto& b = buttons[static_cast<std::size_t>(i)];
    b = std::make_unique<plat::ui::RadioButton>(this);
    b->name = "RadioButton" + std::to_string(i + 1);
    const int top = 16 + i * 24;
    b->SetBounds(plat::ui::Rect{16, top, 16 + 100, top + 17});
    // The first nine buttons run from 60 to 100 in steps of 5 (i = 8 gives 100). The tenth gets a
    // caption but no click handler.
    if (i < kRates) {
      const int tag = 60 + 5 * i;
      b->SetCaption(std::to_string(tag));
      b->on_click = [this, tag, i] {
        if (buttons[static_cast<std::size_t>(i)]->checked()) RadioButton1Click(tag);
      };
    } else {
      b->SetCaption("640*480");
    }
  }
  Label1 = std::make_unique<plat::ui::Label>(this);
  Label1->SetCaption("DESKORA");
  Label1->SetBounds(plat::ui::Rect{200, 120, 600, 160});
}

TForm2::~TForm2() = default;

// The screen's rate is the display's own: the change is refused.
void TForm2::RadioButton1Click(int) { plat::ui::ShowMessage("Display frequency error"); }

void Form2_CreateForm() {
  if (!g_form) g_form = std::make_unique<TForm2>();
}
void Form2_DestroyForm() { g_form.reset(); }
TForm2& Form2() {
  Form2_CreateForm();
  return *g_form;
}
