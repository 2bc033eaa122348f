/*
 * Hosts effect plug-ins whose editing side is a loaded library and whose sound runs on a board.
 * Plug_Catalogue_Build binds the libraries and reads their descriptors; a slot's kinds are then
 * matched to those libraries, either from what the board reports or from the catalogue. Plug_Place
 * needs those kinds: it gives an insert a kind and an instance number, patches the signal chain
 * and opens the library's side. From then on Plug_Instance_Poll carries parameters to the board
 * and real-time data back. The catalogue is shared by the whole module, while slots and instances
 * live in the record returned by Record().
 */
#include "kavi/plug_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kavi/board_commands.h"
#include "kavi/frame.h"
#include "kavi/link.h"
#include "kavi/reco.h"
#include "kavi/remote_modules.h"
#include "kavi/sysdeps.h"
#include "platform/sys/paths.h"
#include "platform/ui/window.h"

#if defined(DK_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace kavi {
namespace {

Plug_Kind_Entry catalogue[kCatalogueRows];
// Bound libraries stay loaded until the process ends: the list is never destroyed, even
// when kavi itself is unloaded, so the leak checker is told it is kept on purpose.
std::vector<void*>& LoadedLibraries() {
  static std::vector<void*>* list = [] {
    auto* kept = new std::vector<void*>;
#if defined(DK_ADDRESS_SANITIZER)
    __lsan_ignore_object(kept);
#endif
    return kept;
  }();
  return *list;
}

constexpr int kNameSize = 16;
constexpr int kMaxKindId = 128;
// Bit 7 of the slot information's first byte: the board asks to be initialised.
constexpr std::uint8_t kNeedsInit = 0x80;
constexpr int kCodeShowWindow = 302;

// Takes digit values, not characters, most significant first: 0, 0, 1, 2, 8 gives 128.
// Plug_ReadDescriptor makes sure beforehand that none is above 9.
int Digits5(const std::uint8_t* d) {
  int value = 0;
  for (int i = 0; i < 5; ++i) value = value * 10 + d[i];
  return value;
}

bool IsEffectsType(int type) { return type == BOARD_RK8 || type == BOARD_QB8ZR; }

void EndRow(int row) {
  if (row < kCatalogueRows) catalogue[row] = Plug_Kind_Entry{};
  if (row < kCatalogueRows) catalogue[row].id = KAVI_KIND_END_ID;
}

// A missing symbol leaves null in out, which is how the optional entries of a library are marked
// as absent.
template <class Fn>
bool Fetch(void* library, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(LibrarySymbol(library, name));
  return out != nullptr;
}

// Record() is tested first because SlotOf dereferences it; without a record no slot is valid.
bool ValidSlot(int rack, int slot) {
  return Record() && rack >= 0 && rack < KAVI_RACKS && slot >= 0 && slot < KAVI_SLOTS;
}

Slot_Record* SlotOf(int rack, int slot) {
  return ValidSlot(rack, slot) ? &Record()->racks[rack].slots[slot] : nullptr;
}

// Compares at most 16 bytes, so a name that fills the whole field needs no terminating zero.
bool NameEquals(const char* a, const char* b) { return std::strncmp(a, b, kNameSize) == 0; }

// Patches the inserts of one position in series. The source starts as the board input, each
// occupied insert takes it and becomes the next source, and empty inserts are passed over. With
// position 2 and inserts 0 and 2 filled, input 2 feeds the first plug-in, that feeds the second,
// and the second feeds delay 2. With no plug-in the input goes straight to the delay.
void Instance_Chain(int rack, int slot, int position, bool stereo) {
  Slot_Record* s = SlotOf(rack, slot);
  if (!s) return;
  int kind = kSignalInput, index = position, channel = position;
  for (int i = 0; i < KAVI_INSERTS; ++i) {
    const Plug_Instance_Record* rec = s->instances[position][i];
    if (!rec || !rec->kind) continue;
    PlugPatchIn(rack, slot, rec->kind->id, rec->instance, 0, kind, index, channel);
    if (stereo) PlugPatchIn(rack, slot, rec->kind->id, rec->instance, 1, kind, index, channel + 1);
    kind = rec->kind->id;
    index = rec->instance;
    // Behind a plug-in, channels count from 0 within that instance, so a stereo pair is 0 and 1
    // instead of position and position + 1.
    channel = 0;
  }
  PatchPlugDelay(rack, slot, position, kind, index, channel);
  if (stereo && position + 1 < KAVI_POSITIONS) {
    PatchPlugDelay(rack, slot, position + 1, kind, index, channel + 1);
  }
}

// Sends the slot's complete run list, not a change to it, so it must be called after the records
// have been updated. Both arrays have room for every insert of every position.
void Slot_SendRunStates(int rack, int slot) {
  Slot_Record* s = SlotOf(rack, slot);
  if (!s) return;
  std::uint8_t kinds[KAVI_POSITIONS * KAVI_INSERTS];
  std::uint8_t numbers[KAVI_POSITIONS * KAVI_INSERTS];
  int n = 0;
  for (auto& position : s->instances) {
    for (const Plug_Instance_Record* rec : position) {
      if (!rec || !rec->kind) continue;
      kinds[n] = static_cast<std::uint8_t>(rec->kind->id);
      numbers[n] = rec->instance;
      ++n;
    }
  }
  PlugRunQB8(rack, slot, n, kinds, numbers);
}

// The close comes first because it reaches Destroy through the kind. The window and the instance
// number stay in the record.
void CloseAndClear(Plug_Instance_Record& rec) {
  Plug_Instance_Close(rec);
  rec.kind = nullptr;
  rec.handle = nullptr;
}

// Gives the record the lowest instance number of the named kind that is free in this slot: with 0
// and 2 taken it gets 1, and with two allowed and both taken the result is -1. An empty name just
// clears the record. On -1 the record still holds its former plug-in.
int Instance_Assign(Slot_Record& s, Plug_Instance_Record& rec, const char* name) {
  if (!name || !*name) {
    CloseAndClear(rec);
    return 1;
  }
  Plug_Kind_Entry* kind = nullptr;
  for (Plug_Kind_Entry* k : s.kinds) {
    // Usable kinds are packed at the front of the list, so the first unusable one ends the search.
    if (!Kind_Usable(k)) break;
    if (Library_NameIs(k->library, name)) {
      kind = k;
      break;
    }
  }
  if (!kind) return -1;
  bool used[256] = {};
  for (auto& position : s.instances) {
    for (const Plug_Instance_Record* other : position) {
      // The record's own number counts as free, since its present plug-in is about to be replaced.
      if (other && other != &rec && other->kind == kind) used[other->instance] = true;
    }
  }
  int number = 0;
  while (number < kind->max_instances && used[number]) ++number;
  if (number >= kind->max_instances) return -1;
  // Closed only now that a number is certain, so that a refused request does not destroy the
  // running plug-in.
  CloseAndClear(rec);
  rec.instance = static_cast<std::uint8_t>(number);
  rec.kind = kind;
  return 1;
}

}  // namespace

const Plug_Kind_Entry* Catalogue() { return catalogue; }

const Plug_Kind_Entry* Catalogue_FindById(int id) {
  for (const auto& row : catalogue) {
    if (row.id >= KAVI_KIND_END_ID) break;
    if (row.id == id) return &row;
  }
  return nullptr;
}

const Plug_Kind_Entry* Catalogue_FindByName(const char* name) {
  if (!name) return nullptr;
  for (const auto& row : catalogue) {
    if (row.id >= KAVI_KIND_END_ID) break;
    if (NameEquals(row.name, name)) return &row;
  }
  return nullptr;
}

// Bytes 0 to 15 hold the name, followed by four five-digit numbers: id at 16, instance limit at
// 21, cost at 26 and, at 31, the checksum of the 31 bytes before it. The row is written only after
// all checks pass.
bool Plug_ReadDescriptor(const std::uint8_t* bytes, int size, Plug_Kind_Entry& row) {
  // A short or long file is not a descriptor: it would be read past its end.
  if (size != kDescriptorSize) return false;
  for (int i = 16; i < kDescriptorSize; ++i) {
    if (bytes[i] > 9) return false;
  }
  if (Nex_Crc16(bytes, 31) != Digits5(bytes + 31)) return false;
  const int id = Digits5(bytes + 16);
  // Ids at or above the end id would hide the row from every lookup.
  if (id < 1 || id > kMaxKindId) return false;
  row = Plug_Kind_Entry{};
  std::memcpy(row.name, bytes, kNameSize);
  row.id = id;
  row.max_instances = static_cast<std::uint8_t>(Digits5(bytes + 21));
  row.cpu_cost = Digits5(bytes + 26);
  return true;
}

int Plug_Catalogue_Build(Plug_Library_Record* libraries, const std::string& folder) {
  std::fill(std::begin(catalogue), std::end(catalogue), Plug_Kind_Entry{});
  // Loaded by full path: a library name is matched by its text, and "../plugs/x.so" of
  // another folder must never stand for this one.
  std::error_code error;
  auto path = std::filesystem::absolute(plat::sys::SystemPath(folder), error);
  if (error) path = plat::sys::SystemPath(folder);
  int count = 0;
  int row = 0;
  // Name order, so that the catalogue is the same on every run.
  for (const auto& entry : plat::sys::ListFolder(path, "*.dll")) {
    if (entry.is_folder) continue;
    if (count >= KAVI_LIBRARIES) break;
    // The record is counted even if binding fails, so the result is the number of records used,
    // not of usable libraries. Later loops skip those without a handle.
    Plug_Library_Record& record = libraries[count++];
    if (Plug_Library_Bind((path / entry.name).string(), record) != 0) continue;
    // The last row is kept for the end mark. Further libraries are still bound, but get no
    // catalogue row.
    if (row >= kCatalogueRows - 1) continue;
    // Cut at the first dot: "echo.v2.dll" looks for "echo.dat".
    const std::string stem = entry.name.substr(0, entry.name.find('.'));
    const auto descriptor = plat::sys::FindNoCase(path, stem + ".dat");
    if (!descriptor) continue;
    std::ifstream in(*descriptor, std::ios::binary);
    // One byte more than a descriptor, so that a file that is too long gives a wrong size instead
    // of passing as a valid one.
    std::uint8_t bytes[kDescriptorSize + 1];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // A rejected descriptor does not advance the row, so the next good one takes it and the table
    // has no gaps.
    if (Plug_ReadDescriptor(bytes, static_cast<int>(in.gcount()), catalogue[row])) ++row;
  }
  EndRow(row);
  return count;
}

// Works on a local record and copies it out only at the end, so the caller sees either a complete
// library or a cleared record.
int Plug_Library_Bind(const std::string& path, Plug_Library_Record& record) {
  record = Plug_Library_Record{};
  void* library = OpenLibrary(path);
  if (!library) {
    ShowMessage("Load library " + path + " not found", "kavi");
    return -1;
  }
  Plug_Library_Record r{};
  const char* missing = nullptr;
  auto need = [&](const char* name, auto& slot) {
    // Only the first missing name is kept for the message; after it, nothing more is looked up.
    if (!missing && !Fetch(library, name, slot)) missing = name;
  };
  need("FXGUI_GetPlugInformation", r.GetPlugInformation);
  need("FXGUI_Init", r.Init);
  need("FXGUI_Create", r.Create);
  need("FXGUI_End", r.End);
  need("FXGUI_OpenMainView", r.OpenMainView);
  need("FXGUI_CloseMainView", r.CloseMainView);
  need("FXGUI_GetNbRTData", r.GetNbRTData);
  need("FXGUI_SendRTData", r.SendRTData);
  need("FXGUI_ProvideInformations", r.ProvideInformations);
  need("FXGUI_AskForNewDSPParam", r.AskForNewDSPParam);
  need("FXGUI_AskForAllDSPParam", r.AskForAllDSPParam);
  need("FXGUI_OpenMiniView", r.OpenMiniView);
  need("FXGUI_CloseMiniView", r.CloseMiniView);
  need("FXGUI_GetContextSize", r.GetContextSize);
  need("FXGUI_GetContext", r.GetContext);
  need("FXGUI_SetContext", r.SetContext);
  need("FXGUI_ResetContext", r.ResetContext);
  need("FXGUI_Destroy", r.Destroy);
  need("FXGUI_Config_SetCurrentSampleRate", r.Config_SetCurrentSampleRate);
  // A library that cannot be used is unloaded and leaves no handle behind, so that no
  // later call goes through a record with missing entries.
  if (missing) {
    ShowMessage(std::string(missing) + " not found", "kavi");
    CloseLibrary(library);
    return -1;
  }
  // These three are optional and stay null when the library lacks them, so test them before a
  // call.
  Fetch(library, "FXGUI_GenericRemoteSendValue", r.GenericRemoteSendValue);
  Fetch(library, "FXGUI_GenericRemoteGetValue", r.GenericRemoteGetValue);
  Fetch(library, "FXGUI_GenericRemoteAskForNew", r.GenericRemoteAskForNew);
  if (r.GetPlugInformation(FXGUI_INFO_KIND_ARCH, r.architecture) != 0) {
    CloseLibrary(library);
    return -1;
  }
  r.Init(nullptr);
  r.GetPlugInformation(FXGUI_INFO_KIND_DESCRIPTOR, r.information);
  r.handle = library;
  record = r;
  LoadedLibraries().push_back(library);
  return 0;
}

// Turns the library's type id into the byte order in which the board's keys are compared. Each
// group of four bytes ends up reversed: id bytes 0 to 15 come out as 3 2 1 0, 7 6 5 4, 11 10 9 8,
// 15 14 13 12.
void Library_KindKey(Plug_Library_Record& library, std::uint8_t key[16]) {
  std::fill(key, key + 16, 0);
  if (!library.handle || !library.GetPlugInformation) return;
  // Refreshes the information block as well; Library_FindForKind reads the version from it after
  // this call.
  library.GetPlugInformation(FXGUI_INFO_KIND_DESCRIPTOR, library.information);
  const std::uint8_t* id = library.information + FXGUI_INFO_TYPE_ID;
  auto le = [&](int offset, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | id[offset + i];
    return v;
  };
  int n = 0;
  auto put = [&](std::uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i) key[n++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(le(0, 4), 4);
  put(le(6, 2), 2);
  put(le(4, 2), 2);
  put(le(8, 4), 4);
  put(le(12, 4), 4);
}

int Library_FindForKind(Plug_Kind_Entry& kind, Plug_Library_Record* libraries, int count) {
  for (int i = 0; i < count && i < KAVI_LIBRARIES; ++i) {
    Plug_Library_Record& library = libraries[i];
    if (!library.handle) continue;
    std::uint8_t key[16];
    Library_KindKey(library, key);
    if (std::memcmp(key, kind.type_key, 16) != 0) continue;
    std::int32_t version;
    std::memcpy(&version, library.information + FXGUI_INFO_VERSION, 4);
    // The first library with the right key decides: another version ends the search instead of
    // trying the rest.
    if (version != kind.version) return -1;
    // The record is copied into the kind's own one, and both then share a handle. This works
    // because bound libraries are not unloaded.
    if (kind.library) *kind.library = library;
    return 0;
  }
  return -1;
}

bool Kind_Usable(const Plug_Kind_Entry* kind) {
  return kind && kind->library && kind->library->handle;
}

bool Library_NameIs(const Plug_Library_Record* library, const char* name) {
  if (!library || !name) return false;
  return NameEquals(reinterpret_cast<const char*>(library->information), name);
}

// Asks the board for one kind and unpacks the reply, one byte per value with the high byte first:
// 1 and 44 make the word 300. The kind is left alone unless all 50 values arrived, and its library
// pointer is not set here.
bool Kind_ReadInfo(int slot, Plug_Kind_Entry& kind, int id) {
  std::uint8_t frame[kFrameBufferSize] = {0xFB, static_cast<std::uint8_t>(slot * 8)};
  int length = Kavi_PutValue(frame, 2, 17);
  length = Kavi_PutValue(frame, length, id);
  Kavi_Reply_Record reply;
  if (Kavi_Frame_Send(frame, length, reply, kFrameFullReply) != 0) return false;
  if (reply.count[0] < 50) return false;
  const std::int32_t* v = reply.value[0];
  for (int i = 0; i < 16; ++i) kind.name[i] = static_cast<char>(v[i]);
  for (int i = 0; i < 16; ++i) kind.type_key[i] = static_cast<std::uint8_t>(v[16 + i]);
  kind.id = v[32];
  // The casts to unsigned keep a top byte of 128 or more from overflowing a signed shift.
  kind.version = static_cast<std::int32_t>((static_cast<std::uint32_t>(v[33]) << 24) |
                                           (static_cast<std::uint32_t>(v[34]) << 16) |
                                           (static_cast<std::uint32_t>(v[35]) << 8) |
                                           static_cast<std::uint32_t>(v[36]));
  kind.board_words[0] = v[37] * 256 + v[38];
  kind.board_words[1] = v[39] * 256 + v[40];
  kind.board_word_24 = (v[41] << 16) | (v[42] << 8) | v[43];
  kind.board_words[2] = v[44] * 256 + v[45];
  kind.board_words[3] = v[46] * 256 + v[47];
  kind.board_byte = v[48];
  kind.max_instances = static_cast<std::uint8_t>(v[49]);
  kind.cpu_cost = 0;  // the board does not deliver it
  return true;
}

// Tries up to twelve times: eleven in the loop and a last one inside it. The reply must hold 21
// values, one flag byte and five words of four bytes, high byte first. On failure out is not
// written.
bool Slot_ReadInfo(int slot, Slot_Info& out) {
  auto send = [&](Kavi_Reply_Record& reply) {
    std::uint8_t frame[kFrameBufferSize] = {0xFB, static_cast<std::uint8_t>(slot * 8)};
    const int length = Kavi_PutValue(frame, 2, 32);
    return Kavi_Frame_Send(frame, length, reply, kFrameFullReply);
  };
  Kavi_Reply_Record reply;
  int failures = 0;
  while (send(reply) != 0) {
    if (++failures >= 11) {
      if (send(reply) != 0) return false;
      break;
    }
  }
  if (reply.count[0] < 21) return false;
  const std::int32_t* v = reply.value[0];
  out.flags = static_cast<std::uint8_t>(v[0]);
  for (int w = 0; w < 5; ++w) {
    const int i = 1 + 4 * w;
    out.words[w] = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(v[i]) << 24) | (static_cast<std::uint32_t>(v[i + 1]) << 16) |
        (static_cast<std::uint32_t>(v[i + 2]) << 8) | static_cast<std::uint32_t>(v[i + 3]));
  }
  return true;
}

int Slot_ReadKinds(int, int slot, Plug_Kind_Entry** kinds, int room) {
  std::int32_t info[kBoardInfoWords] = {};
  if (!Board_QueryInfo(slot, info)) return -1;
  // With info[10] at 5, two kinds are read, their ids being the low bytes of info[14] and
  // info[15]. A negative count reads none and returns 0.
  const int n = info[10] - 3;
  if (n > room || n > KAVI_KINDS_PER_SLOT) return -1;
  int filled = 0;
  for (int k = 0; k < n; ++k) {
    Plug_Kind_Entry* row = kinds[filled];
    if (!row) return -1;
    // With no instances allowed, Instance_Assign refuses this row if the read or the match below
    // fails.
    row->max_instances = 0;
    Plug_Library_Record* library = row->library;
    Plug_Kind_Entry read{};
    if (!Kind_ReadInfo(slot, read, info[14 + k] & 0xFF)) return -1;
    // The row must keep pointing at its own library record, because the match copies the library
    // through this pointer.
    read.library = library;
    // A kind without a matching library is dropped and the next one reuses the row, which keeps
    // the filled rows together.
    if (Library_FindForKind(read, Libraries(), LibraryCount()) != 0) continue;
    *row = read;
    ++filled;
  }
  return filled;
}

// Fills the kinds without asking the board: a bound library is used if the catalogue has a row
// with its name, and takes id, cost and instance limit from there. Libraries without a row leave
// no gap.
int Slot_KindsFromCatalogue(Plug_Kind_Entry** kinds) {
  Plug_Library_Record* libraries = Libraries();
  int made = 0;
  for (int i = 0; i < LibraryCount() && made < KAVI_KINDS_PER_SLOT; ++i) {
    Plug_Library_Record& library = libraries[i];
    if (!library.handle) continue;
    const Plug_Kind_Entry* row =
        Catalogue_FindByName(reinterpret_cast<const char*>(library.information));
    if (!row) continue;
    Plug_Kind_Entry* kind = kinds[made];
    if (!kind || !kind->library) break;
    *kind->library = library;
    std::memcpy(kind->name, library.information, kNameSize);
    kind->id = row->id;
    kind->cpu_cost = row->cpu_cost;
    kind->max_instances = row->max_instances;
    ++made;
  }
  return made;
}

// Closes the library side only; the board is not told, so its run list has to be sent separately.
void Slot_ClearInstances(int rack, int slot) {
  Slot_Record* s = SlotOf(rack, slot);
  if (!s || !IsEffectsType(s->board_type)) return;
  for (auto& position : s->instances) {
    for (Plug_Instance_Record* rec : position) {
      if (rec && rec->kind) CloseAndClear(*rec);
    }
  }
}

// Brings a slot to a known state: initialises the board if it asks for it, sets up the outputs and
// gains, then gives each possible instance its outputs.
void Slot_Setup(int rack, int slot) {
  Slot_Record* s = SlotOf(rack, slot);
  if (!s || !IsEffectsType(s->board_type)) return;
  Slot_Info info;
  Slot_ReadInfo(slot, info);
  if (info.flags & kNeedsInit) {
    Slot_ClearInstances(rack, slot);
    Slot_SendKindTable(rack, slot);
    // Both rounds always run, even if the first one already cleared the request.
    for (int i = 0; i < 2; ++i) {
      Slot_Command(slot, 0);
      Slot_ReadInfo(slot, info);
      if (info.flags & kNeedsInit) ShowMessage(" Instanciation KO", "kavi");
    }
    PlugRunQB8(rack, slot, 0, nullptr, nullptr);
    // A board that still asks to be initialised gets no patches or gains.
    if (info.flags & kNeedsInit) return;
  }
  for (int channel = 0; channel < 8; ++channel) {
    // Outputs are numbered across slots, eight to each: slot 2, channel 3 is output 19.
    QB8PatchOutKavi(rack, slot, channel, slot * 8 + channel, kSignalDelay, 0, channel);
    QB8GainOutKavi(rack, slot, channel, 0.0f);
  }
  for (int input = 0; input < 26; ++input) QB8GainInKavi(rack, slot, input, 0.0f);
  int base = 0;
  for (Plug_Kind_Entry* kind : s->kinds) {
    if (!kind) break;
    kind->resource_base = base;
    // Every instance gets ten outputs in a row. A first kind with three instances starts them at
    // 0, 10 and 20, and the second kind begins at 30.
    for (int m = 0; m < kind->max_instances; ++m) {
      Plug_PatchOutputs(rack, slot, kind->id, m, 10 * m + base, 10);
    }
    base += kind->max_instances * 10;
  }
}

// Puts a plug-in into an insert, or empties the insert when the name is null or empty. Returns -1
// for a bad place or when no instance can be assigned.
int Plug_Place(int rack, int slot, int position, int insert, const char* name, bool stereo) {
  Slot_Record* s = SlotOf(rack, slot);
  if (!s || position < 0 || position >= KAVI_POSITIONS || insert < 0 || insert >= KAVI_INSERTS) {
    return -1;
  }
  // A stereo pair is handled through its even position, so the odd one counts as done.
  if (stereo && (position & 1)) return 0;
  Plug_Instance_Record* rec = s->instances[position][insert];
  if (!rec) return -1;
  const bool named = name && *name;
  // The same plug-in is already there, so its instance and settings are kept and only the patches
  // are sent again.
  if (named && rec->kind && Library_NameIs(rec->kind->library, name)) {
    Instance_Chain(rack, slot, position, stereo);
    return 0;
  }
  if (Instance_Assign(*s, *rec, name) < 0) return -1;
  // The record is emptied for a moment so that the chain is first patched around this insert. With
  // A before it and C after it, A feeds C while the run list changes, and only after the wait does
  // the signal pass through the new plug-in.
  const Plug_Instance_Record kept = *rec;
  *rec = Plug_Instance_Record{};
  rec->window = kept.window;
  Instance_Chain(rack, slot, position, stereo);
  *rec = kept;
  Slot_SendRunStates(rack, slot);
  // Gives the board time to start the instance before signal is patched into it; clearing an
  // insert starts nothing and needs no wait.
  if (named) TempoMicroSeconde(30000);
  Instance_Chain(rack, slot, position, stereo);
  if (rec->kind) Plug_Instance_Open(rack, slot, *rec, stereo);
  return 0;
}

void Plug_Instance_Open(int, int slot, Plug_Instance_Record& rec, bool stereo) {
  if (!Kind_Usable(rec.kind)) return;
  const Plug_Library_Record& library = *rec.kind->library;
  // The library keeps the record's address as user data for Plug_Window_Show, so the record must
  // not move while the handle is open.
  rec.handle = library.Create(stereo ? 2 : 1, Plug_Window_Show, &rec);
  if (!rec.handle) return;
  for (int k = 1; k <= 4; ++k) library.ProvideInformations(rec.handle, k, 1, nullptr);
  FXGUI_DSPParamMessage message{};
  // The full parameter set goes out once here; later changes are picked up by Plug_Instance_Poll.
  if (library.AskForAllDSPParam(rec.handle, &message) == 0) {
    SendPlug(0, slot, rec.kind->id, rec.instance, message.a, message.a_length, message.b,
             message.b_length);
  }
}

// Does one step per call. Parameters come first: if the library has some, they are sent, the
// result is 1 and real-time data waits for a later call. Otherwise the result is 0, whether or not
// data was read.
int Plug_Instance_Poll(int, int slot, Plug_Instance_Record& rec) {
  if (!Kind_Usable(rec.kind) || !rec.handle) return 0;
  const Plug_Library_Record& library = *rec.kind->library;
  FXGUI_DSPParamMessage message{};
  if (library.AskForNewDSPParam(rec.handle, &message) == 0) {
    const int id = rec.kind->id;
    auto send = [&](std::uint32_t kind) {
      if (kind == 0) {
        SendPlug(0, slot, id, rec.instance, message.a, message.a_length, message.b,
                 message.b_length);
      } else if (kind == 1) {
        SendPlugDiff(0, slot, id, rec.instance, message.a, message.a_length, message.b,
                     message.b_length);
      }
    };
    // The low half of kinds tells how to send for block a, the high half for block b: 0 is a full
    // send, 1 a difference, other values send nothing. 0x00010000 thus means full for a and
    // difference for b.
    if (message.a_length > 0) send(message.kinds & 0xFFFF);
    if (message.b_length > 0) send(message.kinds >> 16);
    return 1;
  }
  int n = library.GetNbRTData(rec.handle);
  // A board reply holds at most 256 byte values; the plug-in never gets more than arrived.
  n = std::min(n, 256);
  if (n <= 0) return 0;
  // Aligned for float because the library receives these bytes through a float pointer.
  alignas(float) std::uint8_t buffer[kReadPlugMax] = {};
  if (ReadPlug(0, slot, rec.kind->id, rec.instance, buffer, n) == 0) {
    library.SendRTData(rec.handle, n, reinterpret_cast<const float*>(buffer));
  }
  return 0;
}

// Leaves the handle in the record; CloseAndClear resets it, so that it is not destroyed twice.
void Plug_Instance_Close(Plug_Instance_Record& rec) {
  if (!rec.handle || !Kind_Usable(rec.kind)) return;
  if (rec.kind->library->Destroy) rec.kind->library->Destroy(rec.handle);
}

// Callback given to Create, where user is the instance record. It acts on the show code alone and
// answers 0 in every case.
std::int32_t Plug_Window_Show(void* user, std::int32_t code, std::int32_t, void*) {
  if (code != kCodeShowWindow || !user) return 0;
  const auto* rec = static_cast<const Plug_Instance_Record*>(user);
  const auto window = static_cast<plat::ui::WindowId>(reinterpret_cast<std::uintptr_t>(rec->window));
  if (window != plat::ui::kNoWindow) plat::ui::ShowWindow(window, plat::ui::Show::Show);
  return 0;
}

// Clears only the rows; bound libraries stay loaded.
void ResetCatalogueForTest() {
  std::fill(std::begin(catalogue), std::end(catalogue), Plug_Kind_Entry{});
}

}  // namespace kavi
