#pragma once
// Meters: the levels read back from the hardware once per pass, kept as meter codes (0..255,
// higher is louder) with their ballistics and peak hold, the level of every fader strip,
// the DSP's meter selectors, and the meter bars of the screens. GUI thread only.
#include <array>
#include <cstdint>

// ---- Records ----

// One meter: level, peak and gain reduction as meter codes, and the passes since the peak
// was last set.
struct MeterRecord {
  float level = 0;
  float peak = 0;
  float reduction = 0;
  std::uint8_t hold = 0;
};

inline constexpr int kMeterLinkInputs = 64;
inline constexpr int kMeterLinkOutputs = 32;
inline constexpr int kMeterStrips = 84;
inline constexpr int kMeterPanels = 7;
// Table layout: link inputs, link outputs, strips, panel meters.
inline constexpr int kMeterFirstOutput = kMeterLinkInputs;                        // 64
inline constexpr int kMeterFirstStrip = kMeterFirstOutput + kMeterLinkOutputs;    // 96
inline constexpr int kMeterFirstPanel = kMeterFirstStrip + kMeterStrips;          // 180
inline constexpr int kMeterRecords = kMeterFirstPanel + kMeterPanels;             // 187

// Panel meters: the selected channel's level and its second and third values, the selected
// dynamics, LEFT and RIGHT.
inline constexpr int kPanelSelected = 0;
inline constexpr int kPanelSelected2 = 1;
inline constexpr int kPanelSelected3 = 2;
inline constexpr int kPanelDynamicsA = 3;
inline constexpr int kPanelDynamicsB = 4;
inline constexpr int kPanelLeft = 5;
inline constexpr int kPanelRight = 6;

// The meter tables, readable by the screens and tests.
struct MeterTables {
  std::array<MeterRecord, kMeterRecords> meters{};
  std::array<std::uint8_t, 24> selector{};          // DSP kind 6: selector levels and peaks
  std::array<std::uint8_t, 104> object_levels{};    // kind 0
  std::array<std::uint8_t, 104> object_reduction{}; // kind 3, objects
  std::array<std::uint8_t, 24> line_reduction{};    // kind 3 from 120: line L at 8 + L
  std::array<std::uint8_t, 50> mix_levels{};        // kind 4, by mix position
  std::array<std::uint8_t, kMeterLinkInputs> link_inputs{};
  std::array<std::uint8_t, kMeterLinkOutputs> link_outputs{};
  int signal_threshold = 0;  // half-dB steps
  int redraw = 0;
  int last_shown_object = 255;
};
const MeterTables& Meter_Tables();
MeterTables& Meter_TablesForTest();
// Zero tables, as at start (tests).
void Meter_ResetForTest();
// Every table read at each acquisition, whatever the screens show (tests of the arithmetic;
// cleared by the reset).
void Meter_ReadAllTablesForTest(bool all);

// ---- Meter scale ----

int Meter_DbToCode(double db);
// -96 for code 0.
double Meter_CodeToDb(double code);
// A DSP level value, a DSP gain-reduction value and a link byte to meter codes.
int Meter_DspLevelToCode(int value);
int Meter_DspReductionToCode(int value);
int Meter_LinkToCode(int byte);

// ---- Acquisition ----

// Reads the meters of this pass.
void Meter_Acquire();
// Whether a main-loop pass reads the meters: not within 40 ms of the last one that did.
bool Meter_Due();
// Clears level, peak and gain reduction of panel meter 0..6.
void Meter_Reset(int index);
// The meter code of one object measured through selector 0 (type 5: + 132, 6: + 68,
// 21: the mix position + 394).
int Meter_GetLevel(int type, int index);
// Recomputes the signal-present threshold from console-state key 68.
void Meter_UpdateSignalThreshold();
// The panel drawing redraws its static parts on its next pass, and clears the request when
// it has.
void Meter_RequestRedraw();
void Meter_RedrawDone();
void Meter_PeakHold(MeterRecord& record);
void Meter_ComputeStrip(int strip);
void Meter_SelectedDynamics(int channel);
void Meter_SelectSourcesKavi();
void Meter_SelectSourcesMix();

// ---- Drawing ----

// The lit height of a bar: 3-pixel steps up to 100 pixels high, 4 above; at most
// height - step.
int Meter_BarStep(int height);
int Meter_BarHeight(int code, int height, int step);
// Meter tables of Meter_DrawBar.
inline constexpr int kMeterTableStrips = 0;
inline constexpr int kMeterTableInputs = 1;
inline constexpr int kMeterTableOutputs = 2;
inline constexpr int kMeterTablePanels = 3;
// The bar of meter `index` of `table` at (dest_x, dest_y), from the meter picture's level
// gradient at (x, y) and peak column at (image_x, image_y), both width x height. Style 0
// level and peak, 1 gain reduction (colour 72 over 60), 2 both (reduction in colour 214).
void Meter_DrawBar(int x, int y, int image_x, int image_y, int height, int width, int dest_x, int dest_y,
                   int table, int index, int style);
void Meter_DrawMaster();
void Meter_DrawSelected();
double Meter_GrDisplayScale(double x, double a);
int Meter_GrDisplayCode(double x);
void Meter_DrawScale(int x, int y, int colour, int height);

// The meter picture's pieces: the strips' and the Kavi columns' level gradients and peak
// columns.
inline constexpr const char* kPictureMeters = "METERS";
