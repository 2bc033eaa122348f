#pragma once

// Commands to the effects boards: parameter blocks (whole or as delta records), patches,
// run states, gains and delays, value reads, tap tempo, CPU budget and placement.

#include <cstdint>
#include <span>

#include "kavi/kavi_api.h"

namespace kavi {

// Signal codes of the patches.
inline constexpr int kSignalInput = 129;
inline constexpr int kSignalOutput = 130;
inline constexpr int kSignalDelay = 131;
inline constexpr int kSignalFixed = 133;

// A parameter block section holds this many byte values; a delta block this many records.
inline constexpr int kParamTableSize = 1200;
inline constexpr int kDeltaRecordsMax = 512;
inline constexpr int kDeltaRecordSize = 6;
inline constexpr int kReadPlugMax = 1024;
// A run code covers at most this many copies after the word already sent.
inline constexpr int kRunMaxCopies = 126;

// One byte value of a parameter section, or an entry of a patch table.
struct Pair {
  int index;
  int value;
};

// The effects board at (rack, slot), or null when it is not one.
Slot_Record* EffectsSlot(int rack, int slot);

// Encoders. Each sends one frame with a short reply; 0 confirmed, -1 otherwise.
int Param_Send(int slot, int kind, int instance, std::span<const Pair> list1,
               std::span<const Pair> list2);
struct PatchTables {
  std::span<const Pair> keys, keys2, inputs, outputs;
};
int Patch_Send(int slot, int kind, int instance, int size, const PatchTables& tables);
int Slot_PatchTable(int slot, std::span<const Pair> inputs, std::span<const Pair> outputs);
// Builds a parameter frame into `frame` (capacity kParamFrameCapacity); its length, or -1.
int Param_Frame(std::uint8_t* frame, int slot, int kind, int instance,
                std::span<const Pair> list1, std::span<const Pair> list2);

// Patch source code of a signal on the board at (rack, slot).
int SourceCode(const Slot_Record& slot, int kind, int instance, int channel);

int SendPlug(int rack, int slot, int kind, int instance, const std::uint8_t* a, int a_length,
             const std::uint8_t* b, int b_length);
int SendPlugDiff(int rack, int slot, int kind, int instance, const std::uint8_t* a,
                 int a_length, const std::uint8_t* b, int b_length);
int ReadPlug(int rack, int slot, int kind, int instance, std::uint8_t* out, int count);
bool PlugRunQB8(int rack, int slot, int count, const std::uint8_t* kinds,
                const std::uint8_t* instances);
int PlugPatchIn(int rack, int slot, int kind, int instance, int input, int source_kind,
                int source_instance, int source_channel);
int PlugPatchKeyIn(int rack, int slot, int position, int insert, int key_rack,
                   int key_position, int key_insert);
int PatchPlugDelay(int rack, int slot, int position, int source_kind, int source_instance,
                   int source_channel);
int ParamPlugDelay(int rack, int slot, int channel, int delay);
int QB8PatchInKavi(int rack, int slot, int input, int source);
int QB8PatchOutKavi(int rack, int slot, int output, int interface_channel, int source_kind,
                    int source_instance, int source_channel);
int QB8GainInKavi(int rack, int slot, int channel, float db);
int QB8GainOutKavi(int rack, int slot, int channel, float db);
int RessourcePlugFreeQB8(int rack, int slot, Kavi_String_List* list);
int QB8plug(int rack, int slot, int position, int insert, const char* name, bool stereo);
int QB8plugCheck(int rack, int slot);
std::int32_t TAPTimingQB8(std::int32_t rack, std::int32_t slot, float* out);
int FreeCPUCycle_Measure(int rack, int slot, std::int32_t* out1, std::int32_t* out2);
int QB8test(int rack, int slot);
int ReadVumeter(std::int32_t* out, int count);

int Slot_Command(int slot, int value);
int Slot_SendKindTable(int rack, int slot);
int Catalogue_MaxForId(int id);
int Plug_PatchOutputs(int rack, int slot, int kind, int instance, int base, int n);
// Gain code of a level in dB, 0..240.
int GainCode(float db);

// Forgets the tap history (tests).
void ResetBoardCommandsForTest();

}  // namespace kavi
