/*
 * Moves the defaults of one I/O unit between the pages and its files. A save copies the unit's
 * channel records from the stored page into a payload and writes that as a summed file, and the
 * derived classes add a second file for assignments or the insert table. A load sets up the shared
 * parts box, asks, reads, and then applies the ticked parts to the current page one field at a
 * time. Because the box is shared, its Patch and Gain switches are set before LoadChannels shows
 * it, and a BoxReset in the caller puts them back.
 */
#include "deskora/model/unit_defaults.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/topology.h"

using namespace unitdef;

namespace {

constexpr int kCurrentPage = -2;
// Means no strip, no patch or no channel wherever a value is kept in one byte, so a real channel
// 255 cannot be stored; OfUnit refuses it.
constexpr int kNone = 255;
// One past the highest channel number, 399; written to a processing object's patch to leave it
// without an input.
constexpr int kNoChannel = 400;
constexpr int kLineInput = 5;
constexpr int kDioInput = 6;
constexpr int kSectionInputs = 3;
constexpr int kSectionOutputs = 4;
// One less than the 105 buses a save stores: the last bus is in the file but is not compared on
// load.
constexpr int kUsableBuses = 104;
// The low 15 bits of a record's patch word are the index and bit 15 is the patch flag: 0x8005
// gives index 5 and flag 1.
constexpr std::uint16_t kPatchIndexBits = 0x7FFF;

// The text of a fixed-width name field, up to its first zero.
std::string_view Text(const std::uint8_t* p, std::size_t width) {
  const char* s = reinterpret_cast<const char*>(p);
  // A name that fills its field has no zero, so the length is bounded by the width. The view
  // points into the record and holds no copy, so the payload must stay unchanged while it is in
  // use.
  return std::string_view(s, strnlen(s, width));
}

// The current page as recalled: a save during a fade stores no half-faded value, one under the
// outputs lock none of the lock's.
int StoredPage() { return PageBuf_StoredBuffer(Sel_GetPage()); }
const PageRecord* CurrentPage() { return PageBuf_Get(StoredPage()); }

// The insert table of output unit 0..2 inside the console-state block; null for any other.
std::uint8_t* InsertTable(int unit) {
  switch (unit) {
    case 0: return State_Block().bytes.data() + cs::kInsertTables;
    case 1: return State_Block().bytes.data() + cs::kInsertTable1;
    case 2: return State_Block().bytes.data() + cs::kInsertTable2;
    default: return nullptr;
  }
}

// Puts Patch and Gain back the way the box starts, whether or not it was shown.
struct BoxReset {
  // Runs on every way out of a load, Cancel and a damaged file included, so one unit's disabled
  // parts do not carry over to the next unit's box.
  ~BoxReset() { Operator_PartsBox().Reset(); }
};

// The box asked and answered with OK.
bool AskParts() { return Operator_PartsBox().Ask(); }

}  // namespace

// ---- CSave ----

std::string CSave::FilePath() const {
  if (name.empty()) return {};
  return Files_BuildPath(kRootProgram, kDataFolderArg, name, "");
}

std::string CSave::PathWith(const char* extension) const {
  // An empty path is how callers learn that there is no usable name; each tests for it before
  // touching a file.
  if (name.empty()) return {};
  return Files_BuildPath(kRootProgram, kDataFolderArg, name, extension);
}

int CSave::WriteSummed(const char* extension, const void* buffer, std::size_t length) const {
  fileio::Operation op(fileio::Op::UnitDefaults);
  const std::string path = PathWith(extension);
  // The empty path is tested first, so a unit without a name gets the same message as a failed
  // write.
  if (path.empty() || SumFile_Write(path, buffer, length) != 1) {
    Operator_Ok("Error save config", 3);
    return 0;
  }
  return 1;
}

bool CSave::ReadWhole(const char* extension, void* buffer, std::size_t length) const {
  const std::string path = PathWith(extension);
  // A damaged file has been reported by the read; a missing one is told here.
  if (!path.empty() && SumFile_Read(path, buffer, length) == 1) return true;
  // Trying to open the file tells a missing one from a damaged one, so the operator gets one
  // message and not two. Without a path the bare name is shown.
  if (path.empty() || !fileio::CanOpenForReading(path)) {
    Operator_PlainError("File read error :\n" + (path.empty() ? name : path));
  }
  return false;
}

int CSave::WriteFile(const void* buffer, std::size_t length) const {
  fileio::Operation op(fileio::Op::UnitDefaults);
  return WriteSummed("dpc", buffer, length);
}

// Tests only that the file opens; its length and sum are checked when it is read.
int CSave::Exists() const {
  const std::string path = PathWith("dpc");
  return !path.empty() && fileio::CanOpenForReading(path) ? 1 : 0;
}

int CSave::Capacity(int section) const {
  const ChannelRef first = Topology_ProcChannel(kind, 0);
  // A kind that belongs to the other section, or to none, gets 0 channels, so the copy and apply
  // loops do nothing.
  if (first.section != section) return 0;
  const int capacity = ShowCfg_Get(ShowCfgKey::Capacity, kind);
  // Three limits keep the loops inside both buffers: the configured capacity, the channels left in
  // the section after the first one, and the 64 records of a file. With 400 channels in the
  // section, a unit starting at 380 gets at most 20, even if its capacity is 64. A negative result
  // becomes 0.
  return std::clamp(std::min(capacity, page::kIoChannelCount - first.channel), 0, kChannels);
}

// Means something only while Capacity is above 0; a kind without a channel group answers 400 here.
int CSave::FirstChannel() const { return Topology_ProcChannel(kind, 0).channel; }

// ---- Input units ----

void CSaveInput::Save() {
  // The object lives on between calls, so records of an earlier save or load would otherwise
  // remain past the unit's capacity.
  payload.fill(0);
  const PageRecord* page = CurrentPage();
  const int count = Capacity(kSectionInputs);
  const int first = FirstChannel();
  for (int i = 0; page != nullptr && i < count; ++i) {
    // Records are stored relative to the unit's first channel: channel first + 3 goes to byte 78
    // (3 x 26). The file therefore still fits when the unit's channels start elsewhere. The whole
    // record is copied, including fields that a load does not apply.
    std::memcpy(payload.data() + i * page::kIoChannelSize,
                page->bytes.data() + page::kIoChannels + (first + i) * page::kIoChannelSize, page::kIoChannelSize);
  }
  WriteFile(payload.data(), payload.size());
}

// Leaves the box's Patch and Gain switches as the caller set them, since a derived class may have
// disabled one. Every return of nullopt comes before before_apply and before the first change to
// the page.
std::optional<int> CSaveInput::LoadChannels(const std::function<void()>& before_apply, bool read) {
  OperatorPartsBox& box = Operator_PartsBox();
  box.SetTitle("Input Load Settings");
  box.SetGainCaption("Gain + Ph48V");
  // The file is looked for first, so no box opens for a unit that has nothing saved.
  if (Exists() == 0 || !AskParts()) return std::nullopt;
  if (!read && SumFile_Read(PathWith("dpc"), payload.data(), payload.size()) != 1) return std::nullopt;
  const int flags = Operator_PartsBox().Chosen();
  if (before_apply) before_apply();

  // The box ran the main loop: the unit is looked at again.
  const int count = Capacity(kSectionInputs);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* r = payload.data() + i * page::kIoChannelSize;
    if ((flags & kFlagLabels) != 0) {
      PageObj_SetText(kCurrentPage, kind, i, objfield::kShortName, Text(r + page::kIoShortName, 4));
      PageObj_SetText(kCurrentPage, kind, i, objfield::kLongName, Text(r + page::kIoLongName, 16));
    }
    if ((flags & kFlagGain) != 0) {
      PageObj_Set(kCurrentPage, kind, i, objfield::kGain, r[page::kIoGain]);
      // Phantom power is bit 0 of the record's flags; the other bits are not applied.
      PageObj_Set(kCurrentPage, kind, i, objfield::kPhantom, r[page::kIoFlags] & 1);
    }
    if ((flags & kFlagPatch) != 0) {
      const std::uint16_t word = dk::LoadU16(r + page::kIoPatch);
      PageObj_Set(kCurrentPage, kind, i, objfield::kPatch, word & kPatchIndexBits);
      PageObj_Set(kCurrentPage, kind, i, objfield::kPatchKind, r[page::kIoPatchKind]);
      PageObj_Set(kCurrentPage, kind, i, objfield::kPatchFlag, word >> 15);
    }
  }
  return flags;
}

void CSaveInput::Load() {
  BoxReset reset;
  LoadChannels({});
}

// ---- Input units with their processing ----

namespace {

// Whether I/O channel ch is one of the unit's channels and fits the file's byte.
bool OfUnit(int ch, int first, int count) { return ch >= first && ch < first + count && ch < kNone; }

}  // namespace

void CSaveInputProcess::Save() {
  const int page = StoredPage();
  for (int b = 0; b < page::kBusCount; ++b) {
    assignment[kBusOwners + b] = static_cast<std::uint8_t>(Page_Get(page, PageSection::Buses, b, PageField::Owner));
    assignment[kBusSides + b] = static_cast<std::uint8_t>(Page_Get(page, PageSection::Buses, b, PageField::SubIndex));
  }
  const int first = FirstChannel();
  const int count = Capacity(kSectionInputs);
  for (int o = 0; o < page::kProcObjectCount; ++o) {
    // The channel is stored as its absolute number, not relative to the unit. An object fed from
    // elsewhere is stored as 255, so a load can tell it from this unit's own.
    const int ch = Page_Get(page, PageSection::ProcObjects, o, PageField::Patch);
    assignment[kObjectChannels + o] = static_cast<std::uint8_t>(OfUnit(ch, first, count) ? ch : kNone);
  }
  // Named with its class because a plain Save() would call this override again.
  CSaveInput::Save();
  WriteSummed("cfn", assignment.data(), assignment.size());
}

void CSaveInputProcess::Load() {
  // Read before the box is shown, because its bus assignment decides whether Patch can be offered.
  // A failed read ends the load with nothing changed.
  if (SumFile_Read(PathWith("cfn"), assignment.data(), assignment.size()) != 1) return;
  BoxReset reset;
  OperatorPartsBox& box = Operator_PartsBox();
  const int page = Sel_GetPage();
  bool same_buses = true;
  for (int b = 0; b < kUsableBuses && same_buses; ++b) {
    // Object channels are put back by object number, so Patch is offered only while each compared
    // bus has the same owner and side strip as at the save. The loop stops at the first
    // difference.
    same_buses = Page_Get(page, PageSection::Buses, b, PageField::Owner) == assignment[kBusOwners + b] &&
                 Page_Get(page, PageSection::Buses, b, PageField::SubIndex) == assignment[kBusSides + b];
  }
  box.EnablePatch(same_buses);
  // Line and DIO inputs have no gain of their own.
  if (kind == kLineInput || kind == kDioInput) box.EnableGain(false);
  const std::optional<int> flags = LoadChannels({});

  if (flags && (*flags & kFlagPatch) != 0) {
    const int first = FirstChannel();
    const int count = Capacity(kSectionInputs);
    for (int o = 0; o < page::kProcObjectCount; ++o) {
      const int stored = assignment[kObjectChannels + o];
      if (stored == kNone) {
        // The object had no channel of this unit at the save, so it is unpatched only if it has
        // one now; a feed from another unit stays.
        const int present = PageObj_Get(kCurrentPage, objgroup::kProcObjects, o, objfield::kPatch);
        if (OfUnit(present, first, count)) {
          PageObj_Set(kCurrentPage, objgroup::kProcObjects, o, objfield::kPatch, kNoChannel);
        }
      } else if (OfUnit(stored, first, count)) {
        PageObj_Set(kCurrentPage, objgroup::kProcObjects, o, objfield::kPatch, stored);
      }
    }
  }
  // Also reached after Cancel; only a failed read of the assignment returns before it.
  Screen_Port().force_reenter();
}

// ---- Output units ----

void CSaveOutput::Save() {
  payload.fill(0);
  const PageRecord* page = CurrentPage();
  const int count = Capacity(kSectionOutputs);
  const int first = FirstChannel();
  for (int i = 0; page != nullptr && i < count; ++i) {
    // Same layout as for inputs, with 143-byte records: channel first + 3 goes to byte 429.
    std::memcpy(payload.data() + i * page::kProcChannelSize,
                page->bytes.data() + page::kProcChannels + (first + i) * page::kProcChannelSize,
                page::kProcChannelSize);
  }
  WriteFile(payload.data(), payload.size());
}

// Works as the input form does, with two differences: the Gain tick stands for the mute, and
// patches are limited to this unit's own kind.
std::optional<int> CSaveOutput::LoadChannels(const std::function<void()>& before_apply, bool read) {
  OperatorPartsBox& box = Operator_PartsBox();
  box.SetTitle("Output Load Settings");
  box.SetGainCaption("Mute");
  if (Exists() == 0 || !AskParts()) return std::nullopt;
  if (!read && SumFile_Read(PathWith("dpc"), payload.data(), payload.size()) != 1) return std::nullopt;
  const int flags = Operator_PartsBox().Chosen();
  if (before_apply) before_apply();

  const int count = Capacity(kSectionOutputs);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* r = payload.data() + i * page::kProcChannelSize;
    if ((flags & kFlagLabels) != 0) {
      PageObj_SetText(kCurrentPage, kind, i, objfield::kShortName, Text(r + page::kPcShortName, 4));
      PageObj_SetText(kCurrentPage, kind, i, objfield::kLongName, Text(r + page::kPcLongName, 16));
    }
    if ((flags & kFlagGain) != 0) {
      PageObj_Set(kCurrentPage, kind, i, objfield::kMute, r[page::kPcFlags] & 1);
    }
    if ((flags & kFlagPatch) != 0) {
      // Three cases, with code 6 as an example. A record of kind 6 is restored. A record of
      // another kind clears the channel if the page now has kind 6 there. If neither is 6, the
      // patch belongs to something else and stays.
      if (r[page::kPcPatchKind] == code) {
        const std::uint16_t word = dk::LoadU16(r + page::kPcPatch);
        PageObj_Set(kCurrentPage, kind, i, objfield::kPatch, word & kPatchIndexBits);
        PageObj_Set(kCurrentPage, kind, i, objfield::kPatchKind, code);
        PageObj_Set(kCurrentPage, kind, i, objfield::kPatchFlag, word >> 15);
      } else if (PageObj_Get(kCurrentPage, kind, i, objfield::kPatchKind) == code) {
        PageObj_Set(kCurrentPage, kind, i, objfield::kPatch, kNone);
        PageObj_Set(kCurrentPage, kind, i, objfield::kPatchKind, kNone);
      }
    }
  }
  return flags;
}

void CSaveOutput::Load() {
  BoxReset reset;
  LoadChannels({});
}

// ---- Output units with their mixes ----

void CSaveOutputMix::Save() {
  const int page = StoredPage();
  for (int s = 0; s < page::kStripCount; ++s) {
    // Strip kinds and side codes are kept for comparison only: MixesMatch reads them, and a load
    // does not write them back to the page.
    assignment[kStripKinds + s] =
        static_cast<std::uint8_t>(PageObj_Get(page, objgroup::kStrips, s, objfield::kStripKind));
    assignment[kSideCodes + s] =
        static_cast<std::uint8_t>(PageObj_Get(page, objgroup::kStrips, s, objfield::kStereoMember));
  }
  for (int m = 0; m < page::kMixCount; ++m) {
    assignment[kMixOwners + m] = static_cast<std::uint8_t>(Page_Get(page, PageSection::Mixes, m, PageField::Owner));
    assignment[kMixSides + m] = static_cast<std::uint8_t>(Page_Get(page, PageSection::Mixes, m, PageField::SubIndex));
  }
  CSaveOutput::Save();
  WriteSummed("cfn", assignment.data(), assignment.size());
}

namespace {

// Whether every mix of the page has the file's owner and side strip, each owner still the
// stored strip kind and each side strip the stored side code.
bool MixesMatch(int page, const std::array<std::uint8_t, kMixAssign>& file) {
  for (int m = 0; m < page::kMixCount; ++m) {
    const int owner = Page_Get(page, PageSection::Mixes, m, PageField::Owner);
    const int side = Page_Get(page, PageSection::Mixes, m, PageField::SubIndex);
    if (owner != file[kMixOwners + m] || side != file[kMixSides + m]) return false;
    // An owner of 255 means none and lies outside the 84 strips, so the test also keeps the index
    // inside the table. Owner 12 is checked against byte 12, and side strip 12 against byte 96 (84
    // + 12). Strips that neither own a mix nor serve as a side strip may have changed freely.
    if (owner < page::kStripCount &&
        PageObj_Get(page, objgroup::kStrips, owner, objfield::kStripKind) != file[kStripKinds + owner]) {
      return false;
    }
    if (side < page::kStripCount &&
        PageObj_Get(page, objgroup::kStrips, side, objfield::kStereoMember) != file[kSideCodes + side]) {
      return false;
    }
  }
  return true;
}

// The current page and the live page as they were before a load, kept apart from the page
// buffers (the crossfade may be running from its source buffer).
struct UndoCopy {
  int page = -1;
  std::unique_ptr<PageRecord> current;
  std::unique_ptr<PageRecord> live;

  void Take() {
    // The page number is kept with the copy, so Restore writes to the page it was taken from even
    // if another is selected by then.
    page = Sel_GetPage();
    current = std::make_unique<PageRecord>();
    live = std::make_unique<PageRecord>();
    PageBuf_Export(current->bytes.data(), page);
    PageBuf_Export(live->bytes.data(), PageBuf_Live());
  }
  void Restore() const {
    // Nothing was taken when the load ended before its first write, so there is nothing to put
    // back.
    if (!current) return;
    PageBuf_Import(current->bytes.data(), page);
    PageBuf_Import(live->bytes.data(), PageBuf_Live());
  }
};

}  // namespace

void CSaveOutputMix::Load() {
  if (SumFile_Read(PathWith("cfn"), assignment.data(), assignment.size()) != 1) return;
  BoxReset reset;
  Operator_PartsBox().EnablePatch(MixesMatch(Sel_GetPage(), assignment));
  UndoCopy undo;
  // The copies are taken through before_apply, after OK and a good read but before the first
  // change; a cancelled load makes none.
  const std::optional<int> flags = LoadChannels([&undo] { undo.Take(); });
  if (flags) {
    Hardware_Port().check_mixes();
    // The question appears only when trimming reports a nonzero result. By then the page has been
    // changed, so a refusal needs the copies: both pages are put back and the mixes are checked
    // again on the restored state.
    if (Hardware_Port().trim_bus_allocation() != 0 &&
        Operator_OkCancel("Too many buses used with this configuration. Do you want to continue", 1) == 0) {
      undo.Restore();
      Hardware_Port().check_mixes();
    }
  }
  Screen_Port().force_reenter();
}

// ---- DIO units ----

void CSaveDio::Save() {
  fileio::Operation op(fileio::Op::UnitDefaults);
  table.fill(0);
  // A kind without an insert table leaves the zeros in place, and the file is still written at its
  // full 704 bytes.
  if (const std::uint8_t* t = InsertTable(kind)) {
    const int count = std::clamp(ShowCfg_Get(ShowCfgKey::Capacity, kind), 0, kChannels);
    std::memcpy(table.data(), t, static_cast<std::size_t>(count) * kEntrySize);
    // The state keeps the 8 characters alone; the file gives each name its zero.
    for (int i = 0; i < count; ++i) table[static_cast<std::size_t>(i * kEntrySize + kEntryName + kEntryNameChars)] = 0;
  }
  CSaveOutput::Save();
  fileio::AtomicFile file;
  const std::string path = PathWith("cin");
  // The steps run in this order and stop at the first failure, so Commit is reached only after the
  // whole table was written.
  if (path.empty() || !file.Open(path) || !file.Write(table.data(), table.size()) || !file.Commit()) {
    Operator_Ok("Error save config", 3);
  }
  // The inputs are a separate object with their own kind and name, which must be set as well as
  // this unit's.
  inputs.Save();
}

void CSaveDio::Load() {
  // The unit is its three files: each is read whole before the first box, and one that is
  // missing, short or damaged leaves the whole unit as it is, named in the read error. The
  // table is applied after OK, with the outputs. Bytes past the table are not the table's.
  if (Exists() == 0) return;
  // A local buffer, so the table member keeps its content until the operator has answered OK.
  std::array<std::uint8_t, kTable> read{};
  const std::string cin = PathWith("cin");
  const std::optional<std::size_t> n = cin.empty() ? std::nullopt : fileio::ReadInto(cin, read.data(), kTable);
  if (!n || *n != static_cast<std::size_t>(kTable)) {
    Operator_PlainError("File read error :\n" + (cin.empty() ? name : cin));
    return;
  }
  // Both payloads are filled here, which is why the two LoadChannels calls below pass true and do
  // not read again.
  if (!ReadWhole("dpc", payload.data(), payload.size()) ||
      !inputs.ReadWhole("dpc", inputs.payload.data(), inputs.payload.size()))
    return;
  {
    // The inner block ends the first reset before the inputs' box is set up, so each of the two
    // boxes starts from its normal state.
    BoxReset reset;
    LoadChannels(
        [this, &read] {
          // Runs after OK and ahead of the output channels, and does not look at which parts were
          // ticked.
          if (InsertTable(kind) == nullptr) return;
          table = read;
          const auto key = static_cast<ShowCfgKey>(kind);
          const int count = std::clamp(ShowCfg_Get(ShowCfgKey::Capacity, kind), 0, kChannels);
          for (int i = 0; i < count; ++i) {
            const std::uint8_t* e = table.data() + i * kEntrySize;
            // The same rule as for output patches: entries of this unit's kind are restored with
            // their name. Otherwise an entry that now has this kind is cleared to 255 in both
            // fields, its name left alone, and entries of other kinds are not touched.
            if (e[kEntryGroup] == code) {
              ShowCfg_Set(key, i, 18, e[kEntryIndex]);
              ShowCfg_Set(key, i, 17, e[kEntryGroup]);
              ShowCfg_AccessText(AccessMode::Set, key, i, 12, Text(e + kEntryName, kEntryNameChars));
            } else if (ShowCfg_Get(key, i, 17) == code) {
              ShowCfg_Set(key, i, 18, kNone);
              ShowCfg_Set(key, i, 17, kNone);
            }
          }
        },
        true);
  }
  BoxReset reset;
  // Asks a second time, for the inputs alone; Cancel in the outputs' box does not skip it.
  inputs.LoadChannels({}, true);
}

// ---- The patch window's objects ----

CSaveInput& UnitDefaults_Input() {
  // Created on the first call and kept until the program ends, so kind, name and payload persist
  // between uses and must be set anew for each unit. The four functions below work the same way.
  static CSaveInput object;
  return object;
}
CSaveInputProcess& UnitDefaults_InputProcess() {
  static CSaveInputProcess object;
  return object;
}
CSaveOutput& UnitDefaults_Output() {
  static CSaveOutput object;
  return object;
}
CSaveOutputMix& UnitDefaults_OutputMix() {
  static CSaveOutputMix object;
  return object;
}
CSaveDio& UnitDefaults_Dio() {
  static CSaveDio object;
  return object;
}
