#pragma once
// The LINK SELECT ON MONITORING window: ties an input channel to a fader, or to the mixes
// the fader owns, for monitoring (console-state key 63). GUI thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "deskora/toolkit/base_forms.h"
#include "deskora/windows/controls/onglet.h"

class TFLinkMonitor : public TFModeleWINDOW {
 public:
  TFLinkMonitor();
  void OngletLinkOngletClick(int tab);

  std::unique_ptr<TOnglet> OngletLink;
};

struct LinkMonitorState {
  int device = 4;  // the rows: 4 KAVI, 5 DSP LINE, 6 DIO1
  int channels = 64;
  int columns = 0;
  std::array<std::uint8_t, 84> column_of{};  // 255: no column
  std::array<std::uint8_t, 80> strip_of{};
  int cursor_row = 0;
  int last_column = -1;
  int top = 90;
};
LinkMonitorState& LinkMonitor_S();

void LinkMonitor_Create();
void LinkMonitor_Destroy();
TFLinkMonitor& FLinkMonitor();
// Registers the routines of screen 17.
void LinkMonitor_Register();

void LinkMonitor_Enter();
void LinkMonitor_Run();
int LinkMonitor_Leave();
