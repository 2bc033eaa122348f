/*
 * Brings the synchro window up to date from the link status, the measured frequency and a status
 * word. Synchro_ShowStatus is the entry point: UpdateControls writes the results into the shared
 * SynchroControls record and ends by having SendSource send the chosen source, then the form is
 * repainted if it is visible. With no system or off line the pass stops early and sends no
 * commands.
 */
#include <cstdio>
#include <string>

#include "deskora/engine/kavi_link.h"
#include "deskora/windows/synchro.h"

namespace {
constexpr int kDarkRed = 85;
constexpr int kRed = 255;
constexpr int kGreyCaption = 0xA4A0A0;  // RGB 160, 160, 164
constexpr double kLowKHz = 43.0;
constexpr double kHighKHz = 49.0;

bool Bit(std::int32_t s, int n) { return ((s >> n) & 1) != 0; }

void SendSource(SynchroControls& c) {
  c.wc_from_dio_enabled = c.source == SynchroSource::Wc;
  switch (c.source) {
    case SynchroSource::Dio:
      Command_Synchro_DSP(2);
      Command_Synchro_WT(4);
      break;
    case SynchroSource::Aes:
      Command_Synchro_DSP(8);
      Command_Synchro_WT(2);
      break;
    case SynchroSource::Wc:
      Command_Synchro_DSP(c.wc_from_dio_checked ? 2 : 8);
      Command_Synchro_WT(3);
      break;
    case SynchroSource::Local:
      Command_Synchro_DSP(8);
      Command_Synchro_WT(1);
      break;
    case SynchroSource::Auto:
      Command_Synchro_DSP(2);
      Command_Synchro_WT(0);
      break;
  }
}
}  // namespace

namespace {
void UpdateControls() {
  SynchroControls& c = Synchro_Controls();
  const int status = status_kavi();
  if (status == kKaviNoSystem) {
    c.label4_colour = kDarkRed;
    c.label5_colour = kDarkRed;
    c.error = false;
    c.label6_width = 0;
    c.label7 = "NO FREQUENCY";
    return;
  }
  // Off line the record keeps what the last pass wrote, so the window does not change.
  if (status == kKaviOffLine) return;

  const double f = FrequenceSysteme();
  // Formatted only when it moved: this runs on every pass.
  static double shown = -1;
  // The label is compared too because the no-system branch overwrites it: the same frequency
  // coming back must replace NO FREQUENCY.
  static std::string shown_text;
  if (f != shown || c.label7 != shown_text) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KHz", f);
    c.label7 = shown_text = text;
    shown = f;
  }
  if (f < kLowKHz || f > kHighKHz) {
    c.label4_colour = f < kLowKHz ? kRed : kDarkRed;
    c.label5_colour = f < kLowKHz ? kDarkRed : kRed;
    c.label6_width = 0;
    c.error = true;
    c.visible = true;
  } else {
    c.label4_colour = kDarkRed;
    c.label5_colour = kDarkRed;
    c.error = false;
    // The bar grows from 43 to 49 KHz: with label3_width 120, 46.0 gives 120 * 3 / 6 + 1 = 61.
    c.label6_width = static_cast<int>(c.label3_width * (f - kLowKHz) / 6.0 + 1.0);
  }

  const std::int32_t s = Status_Synchro_WT();
  const bool slave = status == kKaviSlave;
  c.signal_slave = slave;
  c.locked_slave = slave;
  c.signal_dio = Bit(s, 5);
  c.signal_aes = Bit(s, 6);
  c.signal_wc = Bit(s, 7);
  c.locked_dio = !c.locked_slave && Bit(s, 1);
  c.locked_aes = !c.locked_slave && Bit(s, 2);
  c.locked_wc = !c.locked_slave && Bit(s, 3);
  // Local is found by elimination, so it must come after error and the other locks are set.
  c.locked_local = !(c.error || c.locked_slave || c.locked_aes || c.locked_dio || c.locked_wc);
  c.radio_caption_colour = slave ? kGreyCaption : 0;
  SendSource(c);
}
}  // namespace

void Synchro_ShowStatus() {
  UpdateControls();
  if (TSynchro* form = Synchro_Form(); form != nullptr && form->visible()) form->Refresh();
}
