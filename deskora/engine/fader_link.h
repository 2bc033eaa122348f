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

// Raw position (0..255) of fader n to its calibrated position 0..255 (the position whose span
// holds it), and back (the first raw value of the position's span). A fader of 80 or more
// maps by the defaults.
int FaderCal_RawToPosition(int fader, int raw);
int FaderCal_PositionToRaw(int fader, int position);

// The two points of a fader (the wizard and tests); out-of-range faders are ignored.
void FaderCal_SetPoints(int fader, int minus15, int zero_db);
int FaderCal_GetMinus15(int fader);
int FaderCal_GetZeroDb(int fader);

// ---- The calibration wizard's own surface port ----
// While the wizard is open it owns the surface port (COM setting 10 + 1 at 115200 baud) and
// reads it from a thread of its own, which touches nothing but the wizard's receive buffer
// and the raw positions below (atomics).

// Opens COM port_setting + 1, purged, and starts the reader; 1 when open, 0 otherwise.
int FaderLink_Open(int port_setting);
// Stops the reader (waiting up to 10 s) and closes the port.
void FaderLink_Close();
bool FaderLink_IsOpen();
// Writes one byte, waiting up to 1000 ms: 1 written, 0 timed out or closed.
int FaderLink_WriteByte(int value);
// The surface framing: only a 114-byte fader frame (type 1) is taken, without the
// configuration frame the main program needs first.
void FaderLink_ParseByte(int value);
// Raw position of fader n from the last fader frame (0 after a clear).
int FaderLink_RawPosition(int fader);
// Clears the raw positions and the count of fader frames.
void FaderLink_ClearPositions();
// Fader frames taken since the last clear.
int FaderLink_FramesTaken();
