/*
 * Shows the notice that opens the loader and returns whenever the link fails. Its creation binds
 * kavi and tests the link, CONTINUE hides it and opens the board loader, and closing it starts the
 * follow-up program and ends the message loop. It also receives the messages posted by the
 * loader's routines.
 */
#include "tools/firmware/warning_form.h"

#include "platform/ui/application.h"
#include "tools/firmware/board_loader_form.h"
#include "tools/firmware/kavi_host.h"
#include "tools/firmware/loader.h"

namespace {

constexpr plat::gfx::Rgb kRed{255, 0, 0};

plat::gfx::Font NoticeFont() {
  plat::gfx::Font f;
  f.face = "Tahoma";
  f.height = -19;
  return f;
}

}  // namespace

TForm3::TForm3()
    : Memo2(this, kRed, false),
      Memo1(this, kRed, false),
      Image1(this),
      Exit_loader(this),
      continue_loader(this) {
  name = "Form3";
  SetCaption("WARNING");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetBorderIcons(false);
  SetColor(plat::gfx::kWhite);
  position = plat::ui::Position::ScreenCenter;
  SetClientSize(plat::ui::Size{696, 132});

  Memo2.name = "Memo2";
  Memo2.SetBounds(plat::ui::Rect{68, 6, 688, 34});
  Memo2.SetFont(NoticeFont());
  Memo2.SetLines({"                                 WARNING "});
  Memo1.name = "Memo1";
  Memo1.SetBounds(plat::ui::Rect{68, 38, 688, 88});
  Memo1.SetFont(NoticeFont());
  Memo1.SetLines({"Enter in board loader put DSP board in reset state",
                  "Avoid noise disconnecting system of audio outputs board"});
  Image1.name = "Image1";
  Image1.SetBounds(plat::ui::Rect{12, 12, 56, 55});
  Image1.SetPicture(Firmware_WarningPicture());

  Exit_loader.name = "Exit_loader";
  Exit_loader.SetCaption("EXIT");
  Exit_loader.SetBounds(plat::ui::Rect{200, 98, 300, 125});
  Exit_loader.on_click = [this] { Exit_loaderClick(); };
  continue_loader.name = "continue_loader";
  continue_loader.SetCaption("CONTINUE");
  continue_loader.SetBounds(plat::ui::Rect{396, 98, 496, 125});
  continue_loader.on_click = [this] { continue_loaderClick(); };

  on_close = [this](bool& hide) { FormClose(hide); };
  // Returning false passes a message on to the usual handling. Retired forms are freed here
  // because a posted message is taken only after the handler that retired them has returned to a
  // message loop.
  on_message = [](unsigned m, plat::ui::WParam, plat::ui::LParam, plat::ui::LResult& result) {
    if (m == kFirmwareFreeFormsMessage) {
      Firmware_FreeRetiredForms();
    } else if (m == kFirmwareQuitMessage) {
      // Ended from outside: the close's start of the next program is left out.
      plat::ui::Terminate(0);
    } else {
      return false;
    }
    result = 0;
    return true;
  };
}

// Binding comes first: with an empty table the status reads as no system, and the link problem
// would be shown every time.
void TForm3::FormCreate() {
  Firmware_BindKavi();
  Firmware_Link_Check();
}

void TForm3::FormClose(bool&) {
  Firmware_StartOnClose();
  plat::ui::Terminate(0);
}

void TForm3::Exit_loaderClick() { Close(); }

// The check comes last because on failure it hides and retires the forms just made and shows this
// one again. Form1 may therefore be null when this returns.
void TForm3::continue_loaderClick() {
  Hide();
  Firmware_CreateLoaderForms();
  Form1->Show();
  Firmware_Link_Check();
}
