#pragma once
// Fader serial link and calibration: the per-fader map between the raw positions the
// motorised faders report and calibrated positions 0..255 (128 is -15 dB, 204 is 0 dB).
// GUI thread only.
#include <string>

inline constexpr int kCalFaders = 80;
inline constexpr int kCalDefaultZeroDb = 204;
inline constexpr int kCalDefaultMinus15 = 128;

// "OFFSET.CFG" in the data folder, a summed file of 640 bytes:
//     0  320  raw 0 dB point of faders 0..79, little-endian signed 32-bit
//   320  320  raw -15 dB point of faders 0..79
inline constexpr int kCalFileZeroDb = 0;
inline constexpr int kCalFileMinus15 = 320;
inline constexpr int kCalFileSize = 640;

// Calibration defaults for all 80 faders, then the calibration file over them. A fader
// whose stored points are outside 0..255 or not rising (-15 dB point at or above the 0 dB
// point) keeps its defaults.
void FaderCal_Load();
// The path of the calibration file.
std::string FaderCal_FilePath();

// Raw position (0..255) of fader n to its calibrated position 0..255, and back. A fader of
// 80 or more maps by the defaults.
int FaderCal_RawToPosition(int fader, int raw);
int FaderCal_PositionToRaw(int fader, int position);

// The two points of a fader (the wizard and tests); out-of-range faders are ignored.
void FaderCal_SetPoints(int fader, int minus15, int zero_db);
int FaderCal_GetMinus15(int fader);
int FaderCal_GetZeroDb(int fader);
