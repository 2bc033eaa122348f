#pragma once
// The mix and Kavi screens and the channel panels around them.
#include <array>
#include <cstdint>
#include <string>

// What the channel panels edit on a strip that drives a mix: 0 the mix's processing
// channel, 1 its mix-process record A (section 8), 2 record B (section 9). Other values
// are ignored.
int MixScreen_GetPanelMode();
void MixScreen_SetPanelMode(int mode);
// Input-gain auto adjust: input meters read before processing, meter hold at most 200 ms.
void MixScreen_TogglePreMeter();
int MixScreen_GetPreMeterFlag();
// The auto-adjust flag, or 0 when system setting 5 is not 0.
int MixScreen_GetPreMeterState();
void MixScreen_ClearPreMeterFlag();
// The mix screen's strip row: x0 1, bottom 595, tall, 82 strips, right edge 800.
void MixScreen_SetStripLayout();

// Screen routines of the mix (0) and Kavi (1) screens; registered by Screens_RegisterMain.
void MixScreen_Enter();
void MixScreen_Run();
void KaviScreen_Enter();
void KaviScreen_Run();
// Registers both main screens with the screen manager.
void MixScreen_Register();

// Renames an input (output 0, section 3) or processing channel (output 1, section 4).
void ChannelInfo_EditLabel(int output, int index, int continue_flag, int with_second);
int ChannelInfo_IsLabelEditing();
// Renames what the current strip shows.
void ChannelInfo_RenameSelected(int continue_flag);
// The selected strip's level box.
void ChannelInfo_DrawLevel();
// The monitoring panel redraws whole on the next pass of either screen.
void MixScreen_RefreshMonitoring();

// Inverts the assignment between two strips.
void Route_ToggleStrips(int strip_a, int strip_b);
// The current strip against the strips between the event's two values (the first excluded).
void Route_ToggleStripRange();
// Raw encoder counts to value steps: a reversal steps at once, a steady turn every 3 counts
// once more than 3 gathered.
int Encoder_Divide(int delta, int* accumulator, int* last_direction);

// The panels' texts (shared with tests and the Kavi screen).
// Gain text, name, knob position (255 hidden) and step of the gain target.
struct GainView {
  std::string text;
  std::string name;
  int knob = 255;
  int step = 0;
  bool enabled = false;
};
GainView MixPanel_GainView(int section, int index);
// The three delay texts of v samples.
std::array<std::string, 3> MixPanel_DelayTexts(long v);

struct KaviColumn {
  std::uint16_t x = 0, y = 0;
  std::uint8_t mute = 0, phantom = 0, redraw = 1, patch = 255;
};
const KaviColumn& Kavi_Column(int c);

// Back to the start of the program (tests).
void MixScreen_ResetForTests();
