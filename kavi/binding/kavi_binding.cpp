#include "kavi/binding/kavi_binding.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "platform/sys/dynlib.h"
#include "platform/sys/paths.h"
#include "platform/ui/message_box.h"

// Each name is looked up in the library exactly as spelled, and the number is its index in the
// table, not its place here: SendPW, far down the list, goes to position 3. The order of the list
// decides which missing entry is reported first.
const KaviBindingEntry kKaviBindingOrder[kKaviBoundEntries] = {
    {"status_kavi", 6}, {"OutPort", 7}, {"InPort", 8}, {"OutDsp", 9},
    {"status_kavi_put", 10}, {"TimeOutErrorGet", 11}, {"RazPortParallele", 12},
    {"waitACK", 13}, {"bit_trans", 14}, {"Tempo_Micro_Seconde", 15}, {"LecRap", 16},
    {"kavi_send_CRC", 17}, {"Es_Read", 18}, {"FirmwareRead", 19}, {"FirmwareGet", 20},
    {"Es_Write", 21}, {"FirmwareSet", 22}, {"RequeteInfoDSP", 23},
    {"Init_Port_Parallele", 24}, {"SendKX", 25}, {"SendPlug", 26}, {"SendPlugDiff", 27},
    {"ReadPlug", 28}, {"FrequenceSysteme", 29}, {"Status_Synchro_WT", 30},
    {"Command_Synchro_DSP", 31}, {"Command_Synchro_WT", 32}, {"CommandES2", 33},
    {"Es_Roe", 34}, {"Es_WriteMacAdress", 35}, {"Es_ReadId", 36}, {"Es_WriteBroadcast", 37},
    {"Nex_Status_Changed", 38}, {"Es_WriteId", 39}, {"Nex_Status_Read", 40},
    {"Nex_Status_Raz", 41}, {"Es_Semaphore", 42}, {"RemoteVIRO_NEX", 43},
    {"RemoteQB8KX_Equ31_NEX", 44}, {"RemoteKX8D_NEX", 45}, {"SendPW", 3}, {"SendGN", 82},
    {"SendQY", 83}, {"ReadVumeter", 2}, {"FreeCPUCycle_Measure", 4}, {"PlugPatchKeyIn", 5},
    {"Reco_AVIOM", 46}, {"MonoStereo_AVIOM", 47}, {"Es_Read_AVIOM", 48},
    {"UpdateFlash_ModeProg_QB8", 49}, {"UpdateFlash_Fin_ModeProg_QB8", 50},
    {"UpdateFlash_CS_FLASH_QB8", 51}, {"UpdateFlash_WriteFlash_QB8", 52},
    {"UpdateFlash_ReadFlash_QB8", 53}, {"UpdateFlash_TestCRC_QB8", 54},
    {"UpdateFlash_EraseFlash_QB8", 55}, {"UpdateFlash_ModeProg_DSP", 56},
    {"UpdateFlash_Fin_ModeProg_DSP", 57}, {"UpdateFlash_Version_FPGA_DSP", 58},
    {"UpdateFlash_EraseFlash_DSP", 59}, {"UpdateFlash_WriteFlash_DSP", 60},
    {"UpdateFlash_ReadFlash_DSP", 61}, {"VersionDLL", 62}, {"Init", 0}, {"Reco", 1},
    {"QB8PatchInKavi", 63}, {"QB8PatchOutKavi", 64}, {"QB8GainOutKavi", 65},
    {"QB8GainInKavi", 66}, {"PlugPatchIn", 67}, {"PlugRunQB8", 68}, {"PatchPlugDelay", 70},
    {"ParamPlugDelay", 71}, {"RessourcePlugFreeQB8", 72}, {"QB8plug", 73},
    {"QB8plugCheck", 74}, {"TAPTimingQB8", 75}, {"InitRK8", 76}, {"reco_RackES", 77},
    {"DSP_sinus", 78}, {"DSP_MesureAudio", 81}, {"DSP_ConfigWriteKavi", 80},
    {"DSP_PatchOutKavi", 79}, {"DSP_Delay", 84}, {"DSP_Process", 85},
    {"DSP_MixProcess", 86}, {"DSP_MixMix", 87}, {"DSP_Balistique", 88}, {"QB8test", 89},
};

namespace {

// Stand-ins for entries that are not bound. Each keeps the result type of its entry and
// ignores the arguments (they travel in registers and are never read).
std::int32_t NoSystem() { return KAVI_STATUS_NO_SYSTEM; }
// For entries where 0 is the quiet answer.
std::int32_t ReadsZero() { return 0; }
// The answer of every entry that SafeEntry does not list by name, such as SendKX.
std::int32_t Refused() { return -1; }
void Nothing() {}
double NoFrequency() { return 0.0; }
// An empty string, not null, so the result can be read as text.
const char* NoText() { return ""; }
// Null here, unlike NoText, so a caller must test the pointer before reading through it.
const void* NoDescription() { return nullptr; }

bool Among(const char* name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (std::strcmp(name, n) == 0) return true;
  }
  return false;
}

Kavi_Entry SafeEntry(const char* name) {
  if (std::strcmp(name, "status_kavi") == 0) return reinterpret_cast<Kavi_Entry>(&NoSystem);
  if (Among(name, {"OutPort", "OutDsp", "status_kavi_put", "RazPortParallele",
                   "Init_Port_Parallele", "Init", "InitRK8", "UpdateFlash_Fin_ModeProg_QB8",
                   "UpdateFlash_CS_FLASH_QB8", "UpdateFlash_Fin_ModeProg_DSP"})) {
    return reinterpret_cast<Kavi_Entry>(&Nothing);
  }
  if (std::strcmp(name, "FrequenceSysteme") == 0) return reinterpret_cast<Kavi_Entry>(&NoFrequency);
  if (std::strcmp(name, "VersionDLL") == 0) return reinterpret_cast<Kavi_Entry>(&NoText);
  if (std::strcmp(name, "reco_RackES") == 0) return reinterpret_cast<Kavi_Entry>(&NoDescription);
  if (Among(name, {"InPort", "LecRap", "waitACK", "bit_trans", "Tempo_Micro_Seconde",
                   "TimeOutErrorGet", "FirmwareGet", "RequeteInfoDSP", "Status_Synchro_WT",
                   "Command_Synchro_WT", "Reco", "Nex_Status_Read", "Nex_Status_Changed",
                   "Nex_Status_Raz", "Reco_AVIOM", "MonoStereo_AVIOM", "ReadVumeter",
                   "RessourcePlugFreeQB8", "QB8test", "PlugRunQB8", "Es_Semaphore",
                   "UpdateFlash_ModeProg_QB8", "UpdateFlash_WriteFlash_QB8",
                   "UpdateFlash_ReadFlash_QB8", "UpdateFlash_TestCRC_QB8",
                   "UpdateFlash_EraseFlash_QB8", "UpdateFlash_ModeProg_DSP",
                   "UpdateFlash_Version_FPGA_DSP", "UpdateFlash_EraseFlash_DSP",
                   "UpdateFlash_WriteFlash_DSP", "UpdateFlash_ReadFlash_DSP"})) {
    return reinterpret_cast<Kavi_Entry>(&ReadsZero);
  }
  return reinterpret_cast<Kavi_Entry>(&Refused);
}

void Show(const std::string& text) {
  plat::ui::MessageBox(text, text, plat::ui::MsgButtons::Ok);
}

}  // namespace

void Kavi_BindSafeEntries(Kavi_Pointer_Table& table) {
  // Writes only the positions named in the order; any other slot of the table keeps its content.
  for (const KaviBindingEntry& e : kKaviBindingOrder) table.entry[e.position] = SafeEntry(e.name);
}

bool Kavi_BindingFailed(const Kavi_Pointer_Table& table) {
  return table.entry[KAVI_POS_STATUS_KAVI] == reinterpret_cast<Kavi_Entry>(&NoSystem);
}

int Kavi_BindLibrary(const std::string& path, Kavi_System_Record& record) {
  // By full path: a library already loaded from another folder under the same relative
  // name must not stand in for this one.
  std::error_code error;
  const auto full = std::filesystem::absolute(plat::sys::SystemPath(path), error);
  // If no absolute path can be formed, the path is tried as it was given.
  auto library = plat::sys::Library::Open(error ? path : full.string());
  if (!library) {
    Show("kavi.dll not found");
    Kavi_BindSafeEntries(record.table);
    return -1;
  }
  // Loaded once and never freed: the table points into it until the process ends.
  auto* kept = new plat::sys::Library(std::move(*library));
  // The vector itself is never destroyed either, so nothing is torn down at exit while the table
  // may still be in use.
  static auto& libraries = *new std::vector<plat::sys::Library*>;
  libraries.push_back(kept);
  // Set before the entries are looked up and not cleared if one is missing, so a non-null library
  // does not prove that binding succeeded.
  record.library = kept;
  for (const KaviBindingEntry& e : kKaviBindingOrder) {
    void* entry = kept->Find(e.name);
    if (!entry) {
      Show(std::string(e.name) + " missing in kavi.dll");
      // The entries found so far are dropped too: a partial library must not drive the port.
      Kavi_BindSafeEntries(record.table);
      return -1;
    }
    record.table.entry[e.position] = reinterpret_cast<Kavi_Entry>(entry);
  }
  // Called last, because the library receives the record and with it the table, which must be
  // complete by then.
  reinterpret_cast<Kavi_Init_Fn>(record.table.entry[KAVI_POS_INIT])(&record);
  return 0;
}
