/*
 * Takes one update from the question to its result. FormShow builds the question in Memo1 from
 * Form1's SystemGrid, ConfirmToLoadClick runs the download inside the click and ends with OK or
 * RETRY, and Button_CANCELClick serves both CANCEL and OK, refreshing the rack and enabling Form1
 * again. Memo1 and Memo2 share the same place, so a step that shows one has to hide the other.
 */
#include "tools/firmware/download_form.h"

#include "tools/firmware/board_loader_form.h"
#include "tools/firmware/loader.h"

namespace {

constexpr plat::gfx::Rgb kRed{255, 0, 0};
constexpr int kButtonsTop = 80;

plat::gfx::Font Tahoma(int em) {
  plat::gfx::Font f;
  f.face = "Tahoma";
  f.height = -em;
  return f;
}

}  // namespace

TForm2::TForm2()
    : Memo1(this, kRed, false),
      Memo2(this, kRed, false),
      ConfirmToLoad(this),
      Button_CANCEL(this),
      Button_OK(this),
      ProgressBar1(this),
      downloadPercent(this),
      Image1(this) {
  name = "Form2";
  SetCaption("Download");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetBorderIcons(false);
  SetColor(plat::gfx::kWhite);
  SetStayOnTop(true);
  SetClientSize(plat::ui::Size{502, 123});

  Image1.name = "Image1";
  Image1.SetBounds(plat::ui::Rect{4, 2, 48, 45});
  Image1.SetPicture(Firmware_WarningPicture());
  Memo1.name = "Memo1";
  Memo1.SetFont(Tahoma(23));
  Memo1.SetBounds(plat::ui::Rect{56, 2, 498, 62});
  Memo1.SetVisible(false);
  Memo2.name = "Memo2";
  Memo2.SetFont(Tahoma(27));
  Memo2.SetBounds(plat::ui::Rect{56, 2, 498, 40});
  Memo2.SetLines({"Download in progress ..."});
  Memo2.SetVisible(false);

  ConfirmToLoad.name = "ConfirmToLoad";
  ConfirmToLoad.SetCaption("DOWNLOAD");
  // The three buttons start at left 0; FormCreate spreads them.
  ConfirmToLoad.SetBounds(plat::ui::Rect{0, kButtonsTop, 75, kButtonsTop + 25});
  ConfirmToLoad.SetVisible(false);
  ConfirmToLoad.on_click = [this] { ConfirmToLoadClick(); };
  Button_CANCEL.name = "Button_CANCEL";
  Button_CANCEL.SetCaption("CANCEL");
  Button_CANCEL.SetBounds(plat::ui::Rect{0, kButtonsTop, 75, kButtonsTop + 25});
  Button_CANCEL.on_click = [this] { Button_CANCELClick(); };
  Button_OK.name = "Button_OK";
  Button_OK.SetCaption("OK");
  Button_OK.SetBounds(plat::ui::Rect{0, kButtonsTop, 75, kButtonsTop + 25});
  Button_OK.SetVisible(false);
  Button_OK.on_click = [this] { Button_CANCELClick(); };

  ProgressBar1.name = "ProgressBar1";
  ProgressBar1.SetBounds(plat::ui::Rect{4, 46, 497, 77});
  ProgressBar1.min = 0;
  ProgressBar1.max = 100;
  ProgressBar1.smooth = true;
  ProgressBar1.SetVisible(false);
  downloadPercent.name = "downloadPercent";
  downloadPercent.SetBounds(plat::ui::Rect{213, 84, 289, 105});
  // Disabled and out of the tab order, the edit only displays the percentage.
  downloadPercent.SetEnabled(false);
  downloadPercent.tab_stop = false;
  downloadPercent.SetVisible(false);

  on_show = [this] { FormShow(); };
}

// CANCEL and DOWNLOAD get equal gaps, while OK is centred because it is shown alone. For w = 502
// and b = 75 the lefts are 352 / 3 = 117, 704 / 3 + 75 = 309 and 427 / 2 = 213.
void TForm2::FormCreate() {
  const int w = Width();
  const int b = Button_CANCEL.Width();
  Button_CANCEL.SetLeft((w - 2 * b) / 3);
  ConfirmToLoad.SetLeft(2 * (w - 2 * b) / 3 + b);
  Button_OK.SetLeft((w - b) / 2);
  for (plat::ui::PushButton* button : {&Button_CANCEL, &ConfirmToLoad, &Button_OK}) button->SetTop(kButtonsTop);
}

void TForm2::FormShow() {
  if (Form1) Form1->SetEnabled(false);
  // Rows 0, 2 and 3 hold the board name, the current version and the new one, so Form1 must have
  // written them before showing this dialog. Without Form1 the texts are empty.
  const std::string model = Form1 ? Form1->SystemGrid.Cell(1, 0) : std::string();
  const std::string current = Form1 ? Form1->SystemGrid.Cell(1, 2) : std::string();
  const std::string next = Form1 ? Form1->SystemGrid.Cell(1, 3) : std::string();
  Memo1.SetLines({"Update " + model + " Board", "Replace V " + current + " by V " + next});
  Memo1.SetVisible(true);
  ConfirmToLoad.SetVisible(true);
  Button_CANCEL.SetVisible(true);
  // An earlier failure may have left the caption at RETRY.
  ConfirmToLoad.SetCaption("DOWNLOAD");
}

void TForm2::ConfirmToLoadClick() {
  // With both buttons hidden, neither a second download nor a cancel can be clicked while this one
  // runs.
  ConfirmToLoad.SetVisible(false);
  Button_CANCEL.SetVisible(false);
  Memo2.Clear();
  Memo1.SetVisible(false);
  Memo2.SetVisible(true);
  Memo1.Repaint();
  Memo2.Repaint();
  ProgressBar1.SetPosition(0);
  ProgressBar1.SetVisible(true);
  downloadPercent.SetText("0 %");
  downloadPercent.SetVisible(true);
  // The handler does not return until the download ends, so the prepared state has to reach the
  // screen now.
  Firmware_ShowNow();

  // The test after the call compares the global pointer and touches no member, so it holds even
  // when this object is gone.
  const bool ok = Firmware_Download();
  // A link problem took the dialog away: nothing of it is shown any more.
  if (Form2 != this) return;
  if (ok) {
    Memo2.SetLines({" SUCCESSFULL ! "});
    Button_OK.SetVisible(true);
  } else {
    Button_CANCEL.SetVisible(true);
    // The same button serves as RETRY: its click enters this handler again, which resets the bar
    // and the text to 0.
    ConfirmToLoad.SetVisible(true);
    ConfirmToLoad.SetCaption("RETRY");
    Memo2.SetLines({" FAIL !"});
  }
  downloadPercent.SetVisible(false);
  ProgressBar1.SetVisible(false);
}

void TForm2::Button_CANCELClick() {
  if (Form1) {
    // Recognition comes first, so that selecting the current column again fills SystemGrid from
    // the slots as they are after the download.
    Firmware_Recognise();
    Form1->SystemGrid.SetCellText(1, 3, "");
    Form1->StringGrid_RecoSelectCell(Form1->StringGrid_Reco.col());
  }
  ProgressBar1.SetVisible(false);
  Hide();
  Memo1.SetVisible(false);
  Memo2.SetVisible(false);
  Button_OK.SetVisible(false);
  downloadPercent.SetVisible(false);
  // Last, so that Form1 takes input again only once this dialog is hidden and reset.
  if (Form1) Form1->SetUpdating(false);
}

// SetLines replaces the previous step, so Memo2 holds one step at a time.
void TForm2::ShowStep(const std::string& text) {
  Memo2.SetLines({text});
  Memo2.Repaint();
  Firmware_ShowNow();
}
