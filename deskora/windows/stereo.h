#pragma once
// The "RK Configuration" dialog: the four rack pairs of one effects board, each switched
// between mono and stereo use. GUI thread only.
#include <array>
#include <memory>

#include "deskora/windows/controls/deskora_button.h"
#include "platform/ui/components.h"

class TStereo : public plat::ui::Form {
 public:
  TStereo();
  ~TStereo() override;

  // Inverts the stereo flag of pair board x 4 + tag and asks for every plug-in to be
  // loaded again.
  void DeskoraButton1Click(int tag);
  void BtnCancelClick();

  std::unique_ptr<plat::ui::Image> Background;
  std::array<std::unique_ptr<DeskoraButton>, 4> buttons;  // DeskoraButton1..4, tags 0..3
  std::array<std::unique_ptr<plat::ui::Image>, 4> links;
  std::unique_ptr<plat::ui::PushButton> BtnCancel;
  // The effects board shown, 0..7.
  int board = 0;
};

void Stereo_CreateForm();
void Stereo_DestroyForm();
TStereo& Stereo();

// Shows the dialog (not modal) for effects board `board` (0..7; others are ignored).
void Stereo_ShowBoard(int board);
// The effects board the dialog shows.
int Stereo_GetBoard();
// Lights button `pair` (0..3) and shows its link picture while `stereo`.
void Stereo_ShowPair(int pair, bool stereo);
