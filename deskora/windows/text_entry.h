#pragma once
// The text-entry popups: one line of text (a file name, a plain text, a password), and the
// short and long names of an input or output. Each is modal, runs the main loop behind it,
// and answers 1 when closed with OK, else 0.
//
// Buffers are edited in place, cut to their maximum length, and written only on OK: after
// Cancel, a refused name or a call while the popup is already showing they keep their text.
#include <string>

#include "deskora/toolkit/base_forms.h"

// A file, page or group name: refused (the warning shown, 0) when it holds one of the 15
// characters a file name may not hold, whichever button closed the popup.
int Popup_EnterFileName(const std::string& caption, std::string& text, int max_length, int enabled);
// Any text.
int Popup_EnterText(const std::string& caption, std::string& text, int max_length, int enabled);
// Any text, each character shown as '#'.
int Popup_EnterPassword(const std::string& caption, std::string& text, int max_length, int enabled);

// The naming popup: a 4-character short name, a 14-character long name (greyed and
// disabled when empty) and, with `second`, a second 14-character long name under "MIX :"
// (mix non-zero) or "PROCESSING :". On OK each edit that is not empty goes back to its
// buffer.
int Popup_EnterNames(const std::string& title, std::string& short_name, std::string& long_name, int second,
                     std::string& second_name, int mix);

// One line of text.
class TFPopupString : public TFModelePOPUP {
 public:
  TFPopupString();
  ~TFPopupString() override;
  // The common routine of the three entries; password 0 shows the text.
  int AskText(const std::string& caption, std::string& buffer, int max_length, int enabled, char password,
              bool check);
  void FormShow();

  plat::ui::Label* Label1;
  plat::ui::MaskEdit* MaskEdit1;
};

// The names of an input or output.
class TFPopupString1 : public TFModelePOPUP {
 public:
  static constexpr int kShortMax = 4;
  static constexpr int kLongMax = 14;
  static constexpr int kHeightWithSecond = 209;
  static constexpr int kHeightWithout = 159;

  TFPopupString1();
  ~TFPopupString1() override;
  void FormShow();
  // Key 136 (Tab) moves to the next enabled edit of the circle 1, 2, 3.
  void MaskEdit1KeyDown(int& key, unsigned shift);
  void MaskEdit2KeyDown(int& key, unsigned shift);
  void MaskEdit3KeyDown(int& key, unsigned shift);

  plat::ui::Label* Label1;
  plat::ui::MaskEdit* MaskEdit1;
  plat::ui::MaskEdit* MaskEdit2;
  plat::ui::Label* Label2;
  plat::ui::MaskEdit* MaskEdit3;

 private:
  void FocusFirstOf(plat::ui::MaskEdit* a, plat::ui::MaskEdit* b);
};

// Creates both popups once (start-up); the functions above create them on first use
// otherwise.
void TextEntry_CreateForms();
// Deletes them (tests, before the window system is reset).
void TextEntry_DestroyForms();

TFPopupString& FPopupString();
TFPopupString1& FPopupString1();
