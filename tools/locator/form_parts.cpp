/*
 * Builds named and placed controls for the forms, and converts addresses to and from the text of a
 * masked field. SetIpText pads each group to the mask's width, and WithoutBlanks takes the padding
 * out again before an address is used.
 */
#include "tools/locator/form_parts.h"

#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace locator {

void Name(plat::ui::WinControl* c, const char* name) {
  c->name = name;
  plat::ui::SetWindowName(c->Handle(), name);
}

plat::ui::PushButton* MakeButton(plat::ui::WinControl* parent, plat::ui::ButtonKind kind, const char* name,
                                 const char* caption, plat::ui::Rect r) {
  auto* b = new plat::ui::PushButton(parent, kind);
  Name(b, name);
  b->SetCaption(caption);
  b->SetBounds(r);
  return b;
}

plat::ui::Label* MakeLabel(plat::ui::WinControl* parent, const char* caption, plat::ui::Rect r) {
  auto* l = new plat::ui::Label(parent);
  l->SetCaption(caption);
  l->SetBounds(r);
  return l;
}

void SetIpMask(plat::ui::MaskEdit* field) { field->SetMask("!999.999.999.999;1; "); }

void SetIpText(plat::ui::MaskEdit* field, const std::string& ip) {
  std::vector<std::string> groups(1);
  for (char c : ip) {
    if (c == '.') {
      groups.emplace_back();
    } else if (c >= '0' && c <= '9' && groups.back().size() < 3) {
      groups.back().push_back(c);
    } else {
      // A foreign character or a fourth digit in a group drops everything, so the count of four
      // fails below and the field is set to empty text.
      groups.clear();
      break;
    }
  }
  std::string text;
  if (groups.size() == 4) {
    for (std::size_t g = 0; g < 4; ++g) {
      std::string part = groups[g];
      part.resize(3, ' ');
      text += part;
      if (g < 3) text += '.';
    }
  }
  field->SetText(text);
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

void PresentNow(plat::ui::Control* c) {
  c->Repaint();
  // Without a presenter only the repaint takes place.
  if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->Present();
}

}  // namespace locator
