#pragma once
// Unit defaults files: the labels, gains or mutes and patch of one I/O unit, with its
// processing or mix assignment or its DIO I/O table, saved in the data folder and loaded
// back part by part through the "FPopupDefault" box. GUI thread only.
//
// <name>.dpc, summed (the payload, then the u32 byte sum):
//   input unit    1,664 bytes: 64 I/O channel records of 26 bytes, the unit's channels
//                 from its first one
//   output unit   9,152 bytes: 64 processing channel records of 143 bytes, the same way
//   records past the unit's capacity are zeros
// <name>.cfn, summed:
//   input processing assignment, 314 bytes
//          0  105  owner strip of buses 0..104
//        105  105  side strip of buses 0..104
//        210  104  the I/O channel feeding processing objects 0..103; 255 when it is not
//                  a channel of this unit
//   mix assignment, 268 bytes
//          0   84  strip kind of strips 0..83
//         84   84  side code of strips 0..83
//        168   50  owner strip of mixes 0..49
//        218   50  side strip of mixes 0..49
// <name>.cin, raw, 704 bytes: the unit's I/O table, 64 entries of 11 bytes
//          0    1  patched channel index (255 none)
//          1    1  patched channel group (255 none)
//          2    9  name, 8 characters and a zero
//   entries past the unit's capacity (16 for the line unit) are zeros
//
// A loader reads a whole file of the right length before it changes anything, and applies
// nothing unless the box closed with OK. A DIO unit is read whole before any box: its .cin
// (bytes past 704 are ignored), its output .dpc and its inputs' .dpc; when one of them is
// missing, short or damaged, the read error names it and nothing of the unit is applied.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "deskora/model/page_record.h"

namespace unitdef {
constexpr int kChannels = 64;
constexpr int kInputPayload = kChannels * page::kIoChannelSize;
constexpr int kOutputPayload = kChannels * page::kProcChannelSize;
static_assert(kInputPayload == 1664 && kOutputPayload == 9152);

constexpr int kBusOwners = 0;
constexpr int kBusSides = 105;
constexpr int kObjectChannels = 210;
constexpr int kProcessAssign = kObjectChannels + 104;
static_assert(kBusSides == kBusOwners + page::kBusCount && kObjectChannels == kBusSides + page::kBusCount);
static_assert(kProcessAssign == 314);

constexpr int kStripKinds = 0;
constexpr int kSideCodes = 84;
constexpr int kMixOwners = 168;
constexpr int kMixSides = 218;
constexpr int kMixAssign = kMixSides + page::kMixCount;
static_assert(kSideCodes == kStripKinds + page::kStripCount && kMixOwners == kSideCodes + page::kStripCount);
static_assert(kMixSides == kMixOwners + page::kMixCount && kMixAssign == 268);

constexpr int kEntrySize = 11;
constexpr int kEntryIndex = 0;
constexpr int kEntryGroup = 1;
constexpr int kEntryName = 2;
constexpr int kEntryNameChars = 8;
constexpr int kTable = kChannels * kEntrySize;
static_assert(kEntryName + kEntryNameChars + 1 == kEntrySize && kTable == 704);

// Flags of the box.
constexpr int kFlagLabels = 1;
constexpr int kFlagGain = 2;
constexpr int kFlagPatch = 4;
}  // namespace unitdef

// The settings-file object of one kind of unit. The patch window sets the unit's channel
// group (kind) and the files' base name before it calls Save or Load.
class CSave {
 public:
  virtual ~CSave() = default;
  virtual void Save() {}
  virtual void Load() {}

  // The data folder's path followed by the name; "" when the name cannot name a file.
  std::string FilePath() const;
  // Writes the summed ".dpc" file; 1 written, 0 after "Error save config" (the previous
  // file stays).
  int WriteFile(const void* buffer, std::size_t length) const;
  // 1 when the ".dpc" file exists.
  int Exists() const;

  int kind = 0;
  std::string name;

 protected:
  std::string PathWith(const char* extension) const;
  int WriteSummed(const char* extension, const void* buffer, std::size_t length) const;
  // Reads a summed file whole into buffer; false after the read error naming it, a missing
  // file included.
  bool ReadWhole(const char* extension, void* buffer, std::size_t length) const;
  // The unit's channels in the page section (3 inputs, 4 outputs): 0 when the kind is not a
  // channel group of that section.
  int Capacity(int section) const;
  // The unit's first channel number in its section.
  int FirstChannel() const;
};

class CSaveInput : public CSave {
 public:
  void Save() override;
  void Load() override;
  std::array<std::uint8_t, unitdef::kInputPayload> payload{};

 protected:
  // Asks, then applies the ticked parts of the ".dpc" file to the current page. The flags
  // applied; nullopt when nothing was (no file, Cancel, a damaged file). before_apply runs
  // once the file was read, before the first write. With `read`, the payload already holds
  // the file.
  std::optional<int> LoadChannels(const std::function<void()>& before_apply, bool read = false);

 private:
  // A DIO unit reads its inputs' file with its own.
  friend class CSaveDio;
};

class CSaveInputProcess : public CSaveInput {
 public:
  void Save() override;
  void Load() override;
  std::array<std::uint8_t, unitdef::kProcessAssign> assignment{};
};

class CSaveOutput : public CSave {
 public:
  void Save() override;
  void Load() override;
  std::array<std::uint8_t, unitdef::kOutputPayload> payload{};
  // The patch kind that belongs to this unit: only patches of this kind are restored.
  int code = 0;

 protected:
  std::optional<int> LoadChannels(const std::function<void()>& before_apply, bool read = false);
};

class CSaveOutputMix : public CSaveOutput {
 public:
  void Save() override;
  void Load() override;
  std::array<std::uint8_t, unitdef::kMixAssign> assignment{};
};

class CSaveDio : public CSaveOutput {
 public:
  void Save() override;
  void Load() override;
  std::array<std::uint8_t, unitdef::kTable> table{};
  // The DIO inputs.
  CSaveInput inputs;
};

// The six objects of the patch window (the sixth is UnitDefaults_Dio().inputs), each with
// an empty name and kind 0 until it is set.
CSaveInput& UnitDefaults_Input();
CSaveInputProcess& UnitDefaults_InputProcess();
CSaveOutput& UnitDefaults_Output();
CSaveOutputMix& UnitDefaults_OutputMix();
CSaveDio& UnitDefaults_Dio();
