#pragma once

// "Board loader": the boards of the local rack, the board chosen for an update with its
// current and new version, and the file dialog.

#include <string>

#include "platform/ui/components.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "tools/firmware/text_memo.h"

// A grid sized to its cells: no scroll bars.
class LoaderGrid : public plat::ui::StringGrid {
 public:
  explicit LoaderGrid(plat::ui::WinControl* parent);
};

// The recognition grid: Enter reaches its key handler.
class RecoGrid : public LoaderGrid {
 public:
  explicit RecoGrid(plat::ui::WinControl* parent) : LoaderGrid(parent) {}

 protected:
  bool WantsKey(int key) const override;
};

class TForm1 : public plat::ui::Form {
 public:
  TForm1();

  plat::ui::Label Label1;  // "BOARD LOADER"
  plat::ui::Label Label2;  // "Local rack configuration"
  plat::ui::Label Label3;  // "Update configuration"
  plat::ui::Label Label4;  // "download steps"
  RecoGrid StringGrid_Reco;
  LoaderGrid SystemGrid;
  TextMemo Memo1;
  plat::ui::FileDialogOptions OpenDialog1;

  void FormCreate();
  void FormClose(bool& hide);
  void StringGrid_RecoDblClick();
  void StringGrid_RecoKeyPress(char& key);
  void StringGrid_RecoSelectCell(int column);
  // The dialog's current file becomes the selected file.
  void OpenDialog1SelectionChange(const std::string& file_name);
  // After the dialog closed on a file: the checks, then the download dialog.
  void OpenDialog1Close();
  // Disabled with a single border while the download dialog is up; enabled with its dialog
  // border again afterwards.
  void SetUpdating(bool updating);
};

extern TForm1* Form1;
