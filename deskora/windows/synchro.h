#pragma once

// The "System Clock Source" window.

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
