#pragma once

// "Download": confirms the update, runs it with a progress bar, and offers RETRY after a
// failure and OK after success.

#include "platform/ui/components.h"
#include "platform/ui/form.h"
#include "tools/firmware/text_memo.h"

class TForm2 : public plat::ui::Form {
 public:
  TForm2();

  TextMemo Memo1;
  TextMemo Memo2;
  plat::ui::PushButton ConfirmToLoad;
  plat::ui::PushButton Button_CANCEL;
  plat::ui::PushButton Button_OK;
  plat::ui::ProgressBar ProgressBar1;
  plat::ui::Edit downloadPercent;
  plat::ui::Image Image1;

  void FormCreate();
  void FormShow();
  void ConfirmToLoadClick();
  void Button_CANCELClick();
  // Writes a step of the download into Memo2 and shows it at once.
  void ShowStep(const std::string& text);
};

extern TForm2* Form2;
