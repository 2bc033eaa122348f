#pragma once
// The "Display frequency" dialog. The display of this system keeps its own refresh rate:
// a choice is answered with the refusal. Nothing in the program opens it.
#include <array>
#include <memory>

#include "platform/ui/components.h"

class TForm2 : public plat::ui::Form {
 public:
  TForm2();
  ~TForm2() override;
  // Asks for the clicked button's rate in hertz (its tag).
  void RadioButton1Click(int tag);

  std::array<std::unique_ptr<plat::ui::RadioButton>, 10> buttons;  // RadioButton1..10
  std::unique_ptr<plat::ui::Label> Label1;
};

void Form2_CreateForm();
void Form2_DestroyForm();
TForm2& Form2();
