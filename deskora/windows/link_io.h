#pragma once
// The LINK IO window: the 40 input and 40 output links against the channels of one I/O
// device, and the parameters each link shares, on the routing grid. GUI thread only.
#include <array>
#include <memory>

#include "deskora/toolkit/base_forms.h"
#include "deskora/windows/controls/onglet.h"
#include "platform/ui/components.h"

class TFWINDOWLinkIO : public TFModeleWINDOW {
 public:
  TFWINDOWLinkIO();
  void Onglet1OngletClick(int tab);

  std::unique_ptr<TOnglet> Onglet1;
  std::unique_ptr<plat::ui::Panel> Memo1;
  std::unique_ptr<plat::ui::Label> Label6;
};

// Input and output device of each tab: KAVI, DSP LINE, DIO1, cores 1..4.
struct LinkIoPair {
  int in, out;
};
inline constexpr std::array<LinkIoPair, 7> kLinkIoPairs{
    {{4, 0}, {5, 1}, {6, 2}, {56, 58}, {57, 59}, {60, 62}, {61, 63}}};

struct LinkIoState {
  int pair = 0;
  int in_device = 4, out_device = 0;
  int channels = 64;  // of the input device
  int out_channels = 64;
  int cursor_column = 0, cursor_row = 0;
  int bank = 0;  // the row labels shown: 0 inputs, 1 outputs
  int top = 0;
};
LinkIoState& LinkIO_S();

void LinkIO_Create();
void LinkIO_Destroy();
TFWINDOWLinkIO& FWINDOWLinkIO();
// Registers the routines of screen 15.
void LinkIO_Register();

void LinkIO_Enter();
void LinkIO_Run();
int LinkIO_Leave();
