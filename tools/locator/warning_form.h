#pragma once

#include "platform/ui/components.h"

// "WARNING": the confirmation before an upgrade. "CONTINUE" runs it.
class TForm3 : public plat::ui::Form {
 public:
  TForm3();
  ~TForm3() override;

  plat::ui::Image* Image1;
  plat::ui::Label* Label1;
  plat::ui::Label* Label2;
  plat::ui::Label* Label3;
  plat::ui::Label* Label4;
  plat::ui::PushButton* ExitButton;
  plat::ui::PushButton* ContinueButton;

 private:
  void ContinueClick();
};

extern TForm3* Form3;
