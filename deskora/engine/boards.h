#pragma once

// DSP command streams and board slots: the byte forms in which the console tells the DSP
// boards what to do, and the board configuration of the racks. GUI thread only.
#include <array>
#include <cstdint>

// ---- Board slots ----

// Writes 0 into every entry of the board table (console-state key 11).
void Boards_ResetSlotConfig();
// Reads the board configuration from the racks.
void Boards_ReadConfiguration();
// The number of I/O channels of the installed boards (64 when every slot holds a board);
// refreshes the screens once when it changes, unless the system setup is current.
int Boards_GetIoCount();
// True when slot 9 of rack 0 holds the DSP board.
bool Boards_HasDspBoard();
// The first version of the DSP board that the console drives; any other stops the senders.
inline constexpr int kDspVersion = 4;

// The maximum delay in samples of object `index` of a type (3 inputs, 4 outputs,
// 5 processing objects, 8 and 9 mixes).
int Boards_GetMaxDelay(int ignored, int index, int type);

// Stores version `which` (0..2) of the board in slot 0..9 of rack 0..5; ignored out of range.
void Boards_SetVersion(int slot, int which, int rack, int value);
// Version byte `which` (0..2) of the board in slot 0..9 of rack 0..5; 0 out of range.
int Boards_GetVersion(int slot, int which, int rack);
// Kept for the link watch: the engine holds no board-state word, so nothing is cleared.
void Boards_ClearStateWord();

// Process start state: versions zero, I/O count 64, no monitor pair (tests).
void Boards_ResetForTest();

// ---- DSP commands ----

// DSP source numbers with a meaning of their own.
inline constexpr int kDspSourceNone = 148;
inline constexpr int kDspSourceAlternative = 149;
inline constexpr int kDspMonitorInputA = 150;
inline constexpr int kDspMonitorInputB = 151;
inline constexpr int kDspDelayOutputs = 152;
inline constexpr int kDspLineSources = 200;
inline constexpr int kDspMixPathA = 344;
inline constexpr int kDspMixPathB = 394;
// Length of the checksummed channel and graphic-EQ blocks.
inline constexpr int kDspBlockLength = 43;

using DspBlock = std::array<std::uint8_t, kDspBlockLength>;

// The DSP source of processing object `object` (low byte).
int Dsp_GetObjectSource(int object);
// 0xF5: the processing block of an object of `group` (22 objects, 23/24 per-mix, 83 neutral).
void Dsp_SendProcessingBlock(int group, int index, int source, int channel_byte);
// The processing block of an object, from its delay line's output when it has one (< 48);
// 0 and nothing sent for an object the system does not have.
int Dsp_SendObjectProcessing(int object, int delay_line);
// The processing block of processing line 0..15; 0 and nothing sent otherwise or for
// source 255.
int Dsp_SendLineProcessing(int line, int group, int index, int source);
// The neutral processing of both monitor inputs.
void Dsp_SendMonitorProcessing();
// 0xFD: delay line `line` from item `index` of `group`; `mix_position` gives the per-mix
// sources of groups 23 and 24.
void Dsp_SendDelayLine(int line, int group, int index, const std::array<std::uint8_t, 50>& mix_position);
// 0xF4 after the DSP-mode register writes.
void Dsp_SendStateTriple(int register_value, int a, int b, int c);
// The 43-byte blocks of output channel n (0..79).
DspBlock Dsp_BuildChannelBlock(int n);
void Dsp_SendChannelBlock(int n);
std::array<std::uint8_t, 31> Dsp_BuildGeqBands(int n);
void Dsp_SendGeqBlock(int n);
// The register writes of one input's preamp.
void Dsp_SendPreampGain(int input);
// 0xF7 to output 0..79; always 1.
int Dsp_SendOutputRouting(int output, int source, int gain, int off);
// 0xF7 to bus 0..31 of half 0 or 1.
void Dsp_SendRouting(int bus, int source, int gain, int half);
// Sends the output patch of output channel n (0..79) now; others are ignored.
void Dsp_SendOutputPatch(int output);
// The patch with the off flag forced on, for the routing reset.
void Dsp_SendOutputPatchOff(int output);
// 0xFC: the clock selection, from system settings 2 and 3.
void Dsp_SendClockSource();
// The DSP source pair of monitoring, from two model source numbers (255 none).
void Dsp_SetSourcePair(int a, int b);
int Dsp_GetSourceA();
int Dsp_GetSourceB();
// The two monitor inputs and their register pair.
void Dsp_SendMonitorPair(int a, int b, int gain);
void Dsp_SendMonitorRegister(int a, int b);
// 0xFA with four bytes.
void Dsp_SendFourBytes(const std::array<std::uint8_t, 4>& bytes);
// Routes every bus and output to no source and sends every output patch off.
void Dsp_ResendAll();

// The model-to-DSP source rule: 64..79 plus 68, 80..143 minus 12, 144 and above none.
int Dsp_MapModelSource(int s);
