#pragma once

// "WARNING", the loader's main form: what entering the loader does to the console, and the
// link problem when there is one. Closing it ends the program.

#include "platform/ui/components.h"
#include "platform/ui/form.h"
#include "tools/firmware/text_memo.h"

class TForm3 : public plat::ui::Form {
 public:
  TForm3();

  TextMemo Memo2;
  TextMemo Memo1;
  plat::ui::Image Image1;
  plat::ui::PushButton Exit_loader;
  plat::ui::PushButton continue_loader;

  void FormCreate();
  void FormClose(bool& hide);
  void Exit_loaderClick();
  void continue_loaderClick();
};

extern TForm3* Form3;
