/*
 * Runs the choice of a board and a firmware file, up to the point where the download dialog takes
 * over. Selecting a column of StringGrid_Reco copies that slot's data into column 1 of SystemGrid
 * and records the slot; a double click or Enter then asks for a file, checks it against the slot's
 * type and writes its version into row 3. SystemGrid is also the hand-over: Form2 reads its text
 * when shown, so the rows must be filled before Form2->Show(). The form stays disabled from
 * SetUpdating(true) until Form2 calls SetUpdating(false).
 */
#include "tools/firmware/board_loader_form.h"

#include <cstdio>

#include "platform/ui/window.h"
#include "tools/firmware/download_form.h"
#include "tools/firmware/loader.h"
#include "tools/firmware/warning_form.h"

namespace {

constexpr plat::gfx::Rgb kBlue{0, 0, 255};
constexpr plat::gfx::Rgb kInfoBackground{255, 255, 225};

// Two ints take at most 11 characters each, so with the dot and the terminator 24 of the 32 bytes
// are enough; 3 and 12 give "3.12", without padding.
std::string Version(int major, int minor) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d", major, minor);
  return text;
}

std::string Version(int major, int minor, int build) {
  char text[48];
  std::snprintf(text, sizeof text, "%d.%d.%d", major, minor, build);
  return text;
}

}  // namespace

LoaderGrid::LoaderGrid(plat::ui::WinControl* parent) : plat::ui::StringGrid(parent) {
  constexpr unsigned kBars = plat::ui::style::kVScroll | plat::ui::style::kHScroll;
  // The bars are cleared in two places: in the style the control keeps and in the style of the
  // window behind Handle().
  window_style_ &= ~kBars;
  plat::ui::SetWindowStyle(Handle(), plat::ui::GetWindowStyle(Handle()) & ~kBars);
}

bool RecoGrid::WantsKey(int key) const { return key == plat::ui::key::kReturn; }

TForm1::TForm1()
    : Label1(this),
      Label2(this),
      Label3(this),
      Label4(this),
      StringGrid_Reco(this),
      SystemGrid(this),
      Memo1(this, kBlue, true) {
  name = "Form1";
  SetCaption("Board loader");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  position = plat::ui::Position::ScreenCenter;
  SetClientSize(plat::ui::Size{791, 276});

  plat::gfx::Font title;
  title.face = "Arial Black";
  title.height = -27;
  title.weight = 900;
  Label1.name = "Label1";
  Label1.SetFont(title);
  Label1.SetCaption("BOARD LOADER");
  Label1.SetBounds(plat::ui::Rect{8, 4, 400, 40});
  Label2.name = "Label2";
  Label2.SetCaption("Local rack configuration");
  Label2.SetBounds(plat::ui::Rect{8, 46, 300, 62});
  Label3.name = "Label3";
  Label3.SetCaption("Update configuration");
  Label3.SetBounds(plat::ui::Rect{8, 126, 300, 142});
  Label4.name = "Label4";
  Label4.SetCaption("download steps");
  Label4.SetBounds(plat::ui::Rect{320, 126, 600, 142});

  StringGrid_Reco.name = "StringGrid_Reco";
  StringGrid_Reco.SetColCount(10);
  StringGrid_Reco.SetRowCount(2);
  StringGrid_Reco.SetFixedRows(1);
  StringGrid_Reco.SetFixedCols(0);
  StringGrid_Reco.SetDefaultColWidth(76);
  StringGrid_Reco.SetDefaultRowHeight(24);
  // Cells and their lines, inside the sunken edge.
  StringGrid_Reco.SetBounds(plat::ui::Rect{8, 62, 8 + 10 * 77 + 4, 62 + 2 * 25 + 4});
  // Selected before on_select_cell is assigned, so building the form does not run the handler,
  // which reads the slots.
  StringGrid_Reco.SetCell(0, 1);
  StringGrid_Reco.on_select_cell = [this](int column, int, bool&) { StringGrid_RecoSelectCell(column); };
  StringGrid_Reco.on_dbl_click = [this] { StringGrid_RecoDblClick(); };
  StringGrid_Reco.on_key_press = [this](char& key) { StringGrid_RecoKeyPress(key); };

  SystemGrid.name = "SystemGrid";
  SystemGrid.SetColCount(2);
  SystemGrid.SetRowCount(4);
  SystemGrid.SetFixedRows(0);
  SystemGrid.SetTopRow(0);
  SystemGrid.SetDefaultColWidth(145);
  SystemGrid.SetDefaultRowHeight(24);
  // A cell takes its size plus one pixel of grid line, and 4 pixels go to the edge: 4 * 25 + 4 =
  // 104 high, which ends at 246, level with Memo1.
  SystemGrid.SetBounds(plat::ui::Rect{8, 142, 8 + 2 * 146 + 4, 142 + 4 * 25 + 4});
  SystemGrid.SetCell(1, 0);

  plat::gfx::Font steps;
  steps.face = "MS Sans Serif";
  steps.height = -9;
  Memo1.name = "Memo1";
  Memo1.SetFont(steps);
  Memo1.SetColor(kInfoBackground);
  Memo1.SetBounds(plat::ui::Rect{320, 142, 782, 246});
  Memo1.SetLines({"1. Double click on the board to update ( in \"Local rack configuration\" grid ) "
                  "to open updating dialog",
                  "", "2. Select a new version", "", "3. Confirm download"});

  OpenDialog1.title = "download file";
  OpenDialog1.initial_dir = "./";

  on_close = [this](bool& hide) { FormClose(hide); };
}

void TForm1::FormCreate() {
  Firmware_SetupGrids();
  Firmware_Recognise();
}

void TForm1::FormClose(bool&) {
  if (Form3) Form3->Close();
}

// Works on the slot recorded by the last selection. Types 6 and 8 get the filter
// "QB8|*.plg;*.bin"; a type without a case returns before the dialog, so the null that
// Image_File_Type gives for other types never reaches the string.
void TForm1::StringGrid_RecoDblClick() {
  OpenDialog1.initial_dir = "./";
  OpenDialog1.file_name.clear();
  // One file type per board family.
  switch (const int type = Firmware_Slots()[static_cast<std::size_t>(Firmware_SelectedSlot())].type) {
    case 6:
    case 8: OpenDialog1.filter = std::string("QB8|") + Image_File_Type(type); break;
    case 7: OpenDialog1.filter = std::string("RK8|") + Image_File_Type(type); break;
    case 15: OpenDialog1.filter = "DSP|*.ld3"; break;
    default: return;
  }
  const auto chosen = plat::ui::OpenFileDialog(OpenDialog1, Handle());
  // Only a file chosen with OK is checked; a cancel opens nothing.
  if (!chosen.ok || chosen.files.empty()) return;
  // The name goes into the shared record first, because OpenDialog1Close checks the file named
  // there.
  OpenDialog1SelectionChange(chosen.files.front());
  OpenDialog1Close();
}

void TForm1::StringGrid_RecoKeyPress(char& key) {
  if (key == '\r') StringGrid_RecoDblClick();
}

// The column is used directly as the slot index, so the grid must not have more columns than
// Firmware_Slots() has entries.
void TForm1::StringGrid_RecoSelectCell(int column) {
  const auto& slot = Firmware_Slots()[static_cast<std::size_t>(column)];
  SystemGrid.SetCellText(1, 0, Hardreco_Board_Name(slot.type));
  SystemGrid.SetCellText(1, 1, StringGrid_Reco.Cell(column, 0));
  // A new version left from an earlier file does not belong to this selection.
  SystemGrid.SetCellText(1, 3, "");
  switch (slot.type) {
    case 6:
    case 15: SystemGrid.SetCellText(1, 2, Version(slot.major, slot.minor)); break;
    case 7:
    case 8: SystemGrid.SetCellText(1, 2, Version(slot.major, slot.minor, slot.build)); break;
    default:
      SystemGrid.SetCellText(1, 0, "NO BOARD TO UPDATE");
      SystemGrid.SetCellText(1, 2, "");
      break;
  }
  if (Form2) Form2->Hide();
  Firmware_SelectSlot(column);
}

// Length, family and version keep the previous file's values until a check accepts this one.
void TForm1::OpenDialog1SelectionChange(const std::string& file_name) { Firmware_File().name = file_name; }

// A refused file returns before the grid or the form changes, so the form stays enabled and
// another file can be tried.
void TForm1::OpenDialog1Close() {
  Firmware_SelectedFile& file = Firmware_File();
  const int type = Firmware_Slots()[static_cast<std::size_t>(Firmware_SelectedSlot())].type;
  if (type == 6 || type == 7 || type == 8) {
    if (!Image_File_Check(file, type)) return;
    SystemGrid.SetCellText(1, 3, Version(file.major, file.minor, file.build));
  } else if (type == 15) {
    if (!Dsp_File_Check(file)) return;
    SystemGrid.SetCellText(1, 3, Version(file.major, file.minor));
  } else {
    return;
  }
  SetUpdating(true);
  if (!Form2) return;
  // Directly under this form at the dialog's own size: with Left 100, Top 50 and Height 300 its
  // corner is (100, 350).
  const plat::ui::Rect below{Left(), Top() + Height(), Left() + Form2->Width(),
                             Top() + Height() + Form2->Height()};
  Form2->SetBounds(below);
  Form2->Show();
}

void TForm1::SetUpdating(bool updating) {
  // The platform draws one fixed frame for the single and the dialog border alike.
  SetEnabled(!updating);
  Repaint();
}
