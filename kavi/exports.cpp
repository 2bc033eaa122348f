// kavi's exported entry points: plain C names, bound by the hosts by name. Each forwards
// to kavi's own hidden routine, so that a host exporting a function of the same name
// never captures kavi's internal calls.

#include <cstdint>
#include <string>

#include "kavi/frame.h"
#include "kavi/kavi_api.h"
#include "kavi/link.h"
#include "kavi/reco.h"
#include "kavi/sysdeps.h"

#define KAVI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(v); }
}  // namespace

// ---- link ----
KAVI_EXPORT std::int32_t status_kavi() { return kavi::Status(); }
KAVI_EXPORT void status_kavi_put(std::int32_t value) { kavi::StatusPut(value); }
KAVI_EXPORT void OutPort(std::int32_t value, std::int32_t address) {
  kavi::OutPort(Byte(value), address);
}
KAVI_EXPORT std::int32_t InPort(std::int32_t value, std::int32_t address) {
  return kavi::InPort(Byte(value), address);
}
KAVI_EXPORT void OutDsp(std::int32_t value) { kavi::OutDsp(Byte(value)); }
KAVI_EXPORT std::int32_t LecRap(std::int32_t code) { return kavi::LecRap(Byte(code)); }
KAVI_EXPORT std::int32_t waitACK(std::int32_t level) { return kavi::WaitAck(level); }
KAVI_EXPORT std::int32_t bit_trans() { return kavi::BitTrans(); }
KAVI_EXPORT std::int32_t Tempo_Micro_Seconde(std::int32_t reads) {
  return kavi::TempoMicroSeconde(reads);
}
KAVI_EXPORT std::int32_t TimeOutErrorGet() { return kavi::TimeOutError(); }
KAVI_EXPORT void RazPortParallele() { kavi::RazPortParallele(); }
KAVI_EXPORT void Init_Port_Parallele(std::int32_t select) { kavi::InitPortParallele(select); }
KAVI_EXPORT std::int32_t FirmwareGet(std::int32_t group, std::int32_t index) {
  return kavi::FirmwareGet(group, index);
}
KAVI_EXPORT std::int32_t FirmwareSet(std::int32_t group, std::int32_t index, std::int32_t value) {
  return kavi::FirmwareSet(group, index, value);
}
KAVI_EXPORT std::int32_t kavi_send_CRC(std::int32_t length, const std::uint8_t* bytes) {
  if (!bytes) return 0;
  return kavi::Kavi_Send_CRC(length, bytes);
}
KAVI_EXPORT std::int32_t RequeteInfoDSP(std::int32_t kind, std::int32_t* out, std::int32_t start,
                                        std::int32_t count) {
  return kavi::RequeteInfoDSP(kind, out, start, count);
}
KAVI_EXPORT const char* VersionDLL() {
  static const std::string text = kavi::OwnVersionText();
  return text.c_str();
}

// ---- recognition and synchronisation ----
KAVI_EXPORT void Init(Kavi_System_Record* record) { kavi::Init(record); }
KAVI_EXPORT std::int32_t Reco() { return kavi::Reco(); }
KAVI_EXPORT void InitRK8(std::int32_t rack, std::int32_t slot) {
  kavi::InitRK8(Byte(rack), Byte(slot));
}
KAVI_EXPORT std::int32_t Command_Synchro_WT(std::int32_t source) {
  return kavi::Command_Synchro_WT(Byte(source)) ? 1 : 0;
}
KAVI_EXPORT std::int32_t Status_Synchro_WT() { return kavi::Status_Synchro_WT(); }
KAVI_EXPORT double FrequenceSysteme() { return kavi::FrequenceSysteme(); }
KAVI_EXPORT std::int32_t Command_Synchro_DSP(std::int32_t value) {
  return kavi::Command_Synchro_DSP(Byte(value));
}
