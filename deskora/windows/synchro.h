#pragma once

// The "System Clock Source" window.
#include <array>
#include <memory>

#include "deskora/toolkit/base_forms.h"

// The clock source as the window's radio buttons and WCFromDIO box show it (bits 0..6 the
// source, bit 7 word clock from DIO); `current` when the window does not exist.
int Synchro_ClockSourceChoice(int current);

// Sets the window's radio buttons and box from a clock-source value.
void Synchro_ShowClockSource(int value);

#include <string>

// What the clock-source status shows on the window's controls; the window reads it when
// it paints. Colours are 0x00BBGGRR values.
enum class SynchroSource { Dio, Aes, Wc, Local, Auto };
struct SynchroControls {
  bool visible = false;
  int label3_width = 120;  // the frequency scale
  int label4_colour = 85;  // low-frequency lamp
  int label5_colour = 85;  // high-frequency lamp
  int label6_width = 0;    // the bar
  std::string label7;      // frequency text
  bool error = false;
  bool signal_slave = false, locked_slave = false;
  bool signal_dio = false, signal_aes = false, signal_wc = false;
  bool locked_dio = false, locked_aes = false, locked_wc = false, locked_local = false;
  int radio_caption_colour = 0;
  SynchroSource source = SynchroSource::Local;
  bool wc_from_dio_checked = false;
  bool wc_from_dio_enabled = false;
};

// The window's controls (the window itself shows them).
SynchroControls& Synchro_Controls();

// Every pass: frequency, lamps and lock states from the hardware, and the chosen clock
// source sent to it.
void Synchro_ShowStatus();

// Shows the window (not modal).
void Synchro_ShowForm();

// The window. Its radio buttons and box have no handlers that act: the status pass reads
// them (through Synchro_Controls) and sends the choice to the hardware.
class TSynchro : public TFModelePOPUP {
 public:
  TSynchro();
  ~TSynchro() override;
  void BtnOKClick();
  void BtnCancelClick();
  // Shows what the status wrote into Synchro_Controls().
  void Refresh();

  std::unique_ptr<plat::ui::Label> Label1, Label2, Label3, Label4, Label5, Label6, Label7, Error;
  std::unique_ptr<plat::ui::Label> Radio_Slave, SignalLocked;
  std::unique_ptr<plat::ui::RadioButton> Radio_Dio, Radio_Aes, Radio_Wc, Radio_Local, Radio_Auto;
  std::unique_ptr<plat::ui::CheckBox> WCFromDIO;
  std::unique_ptr<plat::ui::Image> Signal_Slave, Signal_Dio, Signal_Aes, Signal_Wc, Signal_Local;
  std::unique_ptr<plat::ui::Image> Locked_Slave, Locked_Dio, Locked_Aes, Locked_Wc, Locked_Local;
  plat::gfx::Image lamp_on, lamp_off;

 private:
  void RadioClicked();
  bool refreshing_ = false;
};

void Synchro_CreateForm();
void Synchro_DestroyForm();
// The window, when it was created.
TSynchro* Synchro_Form();
