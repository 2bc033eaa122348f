// kavi's exported entry points: plain C names, bound by the hosts by name. Each forwards
// to kavi's own hidden routine, so that a host exporting a function of the same name
// never captures kavi's internal calls.

#include <cstdint>
#include <string>

#include "kavi/board_commands.h"
#include "kavi/dsp_commands.h"
#include "kavi/ethersound.h"
#include "kavi/flash.h"
#include "kavi/frame.h"
#include "kavi/kavi_api.h"
#include "kavi/link.h"
#include "kavi/reco.h"
#include "kavi/remote_modules.h"
#include "kavi/sysdeps.h"

// C linkage keeps the names unmangled, and default visibility exports them even in a build that
// hides symbols. As hosts bind by name, nothing checks the parameters across that border: a
// changed order or type compiles here and fails only in the host.
#define KAVI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Hosts pass 32-bit integers; this keeps the low eight bits without any range check, so 256
// becomes 0 and -1 becomes 255.
std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(v); }
}  // namespace

// ---- link ----
KAVI_EXPORT std::int32_t status_kavi() { return kavi::Status(); }
KAVI_EXPORT void status_kavi_put(std::int32_t value) { kavi::StatusPut(value); }
// Only the value is narrowed; the address is handed over whole.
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
// A null pointer returns 0 and sends nothing. The length is not compared with anything here, so
// the host must make sure that many bytes are readable.
KAVI_EXPORT std::int32_t kavi_send_CRC(std::int32_t length, const std::uint8_t* bytes) {
  if (!bytes) return 0;
  return kavi::Kavi_Send_CRC(length, bytes);
}
// The out pointer goes through as it is, so the host has to supply storage that suits count.
KAVI_EXPORT std::int32_t RequeteInfoDSP(std::int32_t kind, std::int32_t* out, std::int32_t start,
                                        std::int32_t count) {
  return kavi::RequeteInfoDSP(kind, out, start, count);
}
// The text is made on the first call and lives in a static string, so the returned pointer stays
// valid after the call and later calls give the same one. It belongs to the library: the host must
// neither free it nor write to it.
KAVI_EXPORT const char* VersionDLL() {
  static const std::string text = kavi::OwnVersionText();
  return text.c_str();
}

// ---- recognition and synchronisation ----
KAVI_EXPORT void Init(Kavi_System_Record* record) { kavi::Init(record); }
KAVI_EXPORT std::int32_t Reco() { return kavi::Reco(); }
// Rack and slot are both cut to a byte, unlike in the effects-board calls further down, which pass
// them as full integers.
KAVI_EXPORT void InitRK8(std::int32_t rack, std::int32_t slot) {
  kavi::InitRK8(Byte(rack), Byte(slot));
}
// The routine's truth value is returned as 1 or 0, since bool has no fixed place in a plain C
// interface bound by name.
KAVI_EXPORT std::int32_t Command_Synchro_WT(std::int32_t source) {
  return kavi::Command_Synchro_WT(Byte(source)) ? 1 : 0;
}
KAVI_EXPORT std::int32_t Status_Synchro_WT() { return kavi::Status_Synchro_WT(); }
KAVI_EXPORT double FrequenceSysteme() { return kavi::FrequenceSysteme(); }
KAVI_EXPORT std::int32_t Command_Synchro_DSP(std::int32_t value) {
  return kavi::Command_Synchro_DSP(Byte(value));
}

// ---- EtherSound register access ----
KAVI_EXPORT std::int32_t Es_Read(std::int32_t reg) { return kavi::Es_Read(reg); }
KAVI_EXPORT std::int32_t Es_Write(std::int32_t reg, std::int32_t value) {
  return kavi::Es_Write(reg, value);
}
// The array must hold 2^b entries of 16 bits: b = 3 means 8, and the largest, b = 8, means 256. A
// null array, or b outside 0 to 8, gives 0 without any transfer.
KAVI_EXPORT std::int32_t CommandES2(std::int32_t direction, std::int32_t reg, std::int32_t b,
                                    std::uint16_t* values) {
  return kavi::CommandES2(direction, reg, b, values);
}
// The result is the flag after the call, so a host should test it for 1 after a take. Taking can
// last long, as each of the two bits may be polled up to 500 times.
KAVI_EXPORT std::int32_t Es_Semaphore(std::int32_t take) { return kavi::Es_Semaphore(take); }
// Gives -1 until Es_Semaphore(1) has returned 1. The id is cut to 16 bits, so 65537 addresses
// device 1.
KAVI_EXPORT std::int32_t Es_ReadId(std::int32_t id, std::int32_t reg) {
  return kavi::Es_ReadId(id, reg);
}
// Needs the semaphore as Es_ReadId does, and also refuses id 0xFFFF with -1.
KAVI_EXPORT std::int32_t Es_WriteId(std::int32_t id, std::int32_t reg, std::int32_t value) {
  return kavi::Es_WriteId(id, reg, value);
}
KAVI_EXPORT std::int32_t Es_WriteBroadcast(std::int32_t reg, std::int32_t value) {
  return kavi::Es_WriteBroadcast(reg, value);
}
// The second argument has no effect, but it holds its place in the list: the key is the third.
KAVI_EXPORT std::int32_t Es_Roe(std::int32_t reg, std::int32_t ignored, std::int32_t key) {
  return kavi::Es_Roe(reg, ignored, key);
}
// The address comes as three 16-bit words; only the low 16 bits of each are sent, and only the low
// byte of the register number is used.
KAVI_EXPORT std::int32_t Es_WriteMacAdress(std::int32_t mac1, std::int32_t mac2,
                                           std::int32_t mac3, std::int32_t reg,
                                           std::int32_t value) {
  return kavi::Es_WriteMacAdress(mac1, mac2, mac3, reg, value);
}
// Returns the whole register value, while the table receives its two parts. It may be called at
// any time, since it does not need EtherSound to be marked present.
KAVI_EXPORT std::int32_t FirmwareRead() { return kavi::FirmwareRead(); }
KAVI_EXPORT std::int32_t Es_Read_AVIOM(std::int32_t reg) { return kavi::Es_Read_AVIOM(reg); }
// Gives 0 both for a different device and when no answer came, because a failed read matches
// neither expected value.
KAVI_EXPORT std::int32_t Reco_AVIOM() { return kavi::Reco_AVIOM() ? 1 : 0; }
// The array must hold 16 bytes. A null pointer gives 0, the same as a failed write.
KAVI_EXPORT std::int32_t MonoStereo_AVIOM(const std::uint8_t* flags) {
  return kavi::MonoStereo_AVIOM(flags) ? 1 : 0;
}

// ---- remote rack modules ----
KAVI_EXPORT std::int32_t RemoteVIRO_NEX(std::int32_t id, std::int32_t ignored, std::int32_t first,
                                        std::int32_t count, const std::uint8_t* levels,
                                        const std::uint8_t* flags_a,
                                        const std::uint8_t* flags_b) {
  return kavi::RemoteVIRO_NEX(id, ignored, first, count, levels, flags_a, flags_b);
}
KAVI_EXPORT std::int32_t RemoteKX8D_NEX(std::int32_t id, std::int32_t ignored,
                                        std::int32_t address, std::int32_t ignored2,
                                        std::int32_t c, std::int32_t flag, std::int32_t d,
                                        const std::uint8_t* settings, const std::uint8_t* band_a,
                                        const std::uint8_t* band_b) {
  return kavi::RemoteKX8D_NEX(id, ignored, address, ignored2, c, flag, d, settings, band_a,
                              band_b);
}
KAVI_EXPORT std::int32_t RemoteQB8KX_Equ31_NEX(std::int32_t id, std::int32_t ignored,
                                               std::int32_t address, const std::uint8_t* bands) {
  return kavi::RemoteQB8KX_Equ31_NEX(id, ignored, address, bands);
}
KAVI_EXPORT std::int32_t Nex_Status_Read(std::int32_t id) { return kavi::Nex_Status_Read(id); }
KAVI_EXPORT std::int32_t Nex_Status_Changed(std::int32_t id) {
  return kavi::Nex_Status_Changed(id);
}
KAVI_EXPORT std::int32_t Nex_Status_Raz(std::int32_t id) { return kavi::Nex_Status_Raz(id); }
// The wrapper neither copies nor frees the description; it hands the host the same pointer it
// received.
KAVI_EXPORT const Nex_Rack_Description* reco_RackES(std::int32_t id, std::int32_t ignored) {
  return kavi::reco_RackES(id, ignored);
}

// ---- board flash update ----
KAVI_EXPORT void UpdateFlash_Fin_ModeProg_DSP() { kavi::UpdateFlash_Fin_ModeProg_DSP(); }
KAVI_EXPORT std::int32_t UpdateFlash_ModeProg_DSP() { return kavi::UpdateFlash_ModeProg_DSP(); }
// The routine writes to a local byte, so a host may pass null for out and still learn the result.
// If out is given it is written even on failure, and then holds 0 unless the routine stored
// something else; the return value tells the cases apart.
KAVI_EXPORT std::int32_t UpdateFlash_Version_FPGA_DSP(std::uint8_t* out) {
  std::uint8_t version = 0;
  const bool ok = kavi::UpdateFlash_Version_FPGA_DSP(&version);
  if (out) *out = version;
  return ok;
}
// Uses a local byte in the same way as the version call: out may be null, and a 0 found there
// means something only when the return value is nonzero.
KAVI_EXPORT std::int32_t UpdateFlash_ReadFlash_DSP(std::int32_t address, std::uint8_t* out) {
  std::uint8_t value = 0;
  const bool ok = kavi::UpdateFlash_ReadFlash_DSP(address, &value);
  if (out) *out = value;
  return ok;
}
KAVI_EXPORT std::int32_t UpdateFlash_EraseFlash_DSP() { return kavi::UpdateFlash_EraseFlash_DSP(); }
// The value is cut to one byte while the address keeps its 32 bits, so a call stores a single
// byte.
KAVI_EXPORT std::int32_t UpdateFlash_WriteFlash_DSP(std::int32_t address, std::int32_t value) {
  return kavi::UpdateFlash_WriteFlash_DSP(address, Byte(value));
}
KAVI_EXPORT std::int32_t UpdateFlash_ModeProg_QB8(std::int32_t board) {
  return kavi::UpdateFlash_ModeProg_QB8(Byte(board));
}
KAVI_EXPORT void UpdateFlash_Fin_ModeProg_QB8() { kavi::UpdateFlash_Fin_ModeProg_QB8(); }
KAVI_EXPORT void UpdateFlash_CS_FLASH_QB8(std::int32_t select) {
  kavi::UpdateFlash_CS_FLASH_QB8(Byte(select));
}
KAVI_EXPORT std::int32_t UpdateFlash_EraseFlash_QB8(std::int32_t board) {
  return kavi::UpdateFlash_EraseFlash_QB8(Byte(board));
}
// The user pointer is handed on together with progress and not looked at here. Image, callback and
// whatever user points to must outlive the call.
KAVI_EXPORT std::int32_t UpdateFlash_WriteFlash_QB8(std::int32_t board, const std::uint8_t* image,
                                                    std::int32_t length,
                                                    Kavi_Progress_Fn progress, void* user) {
  return kavi::UpdateFlash_WriteFlash_QB8(Byte(board), image, length, progress, user);
}
// The last argument is accepted but not passed on, so it puts no limit on what is read into out. A
// null out gives 0 before the board is addressed.
KAVI_EXPORT std::int32_t UpdateFlash_ReadFlash_QB8(std::int32_t board, std::uint8_t* out,
                                                   std::int32_t) {
  if (!out) return 0;
  return kavi::UpdateFlash_ReadFlash_QB8(Byte(board), out);
}
// Data and length go on unchanged; the board number alone is narrowed.
KAVI_EXPORT std::int32_t UpdateFlash_TestCRC_QB8(std::int32_t board, const std::uint8_t* data,
                                                 std::int32_t length) {
  return kavi::UpdateFlash_TestCRC_QB8(Byte(board), data, length);
}

// ---- DSP commands and converter-board settings ----
KAVI_EXPORT std::int32_t DSP_sinus(std::int32_t, std::int32_t, std::int32_t on) {
  kavi::DSP_sinus(on);
  return 0;
}
// Attack, hold and release start at the third place. Each is replaced by the table step strictly
// below it, so a hold of 10 is sent as 9.
KAVI_EXPORT std::int32_t DSP_Balistique(std::int32_t, std::int32_t, float attack, float hold,
                                        float release) {
  kavi::DSP_Balistique(attack, hold, release);
  return 0;
}
// The level is in dB and is limited to -90 to +30: 0 dB is sent as code 180, and 50 dB as 240.
KAVI_EXPORT std::int32_t DSP_PatchOutKavi(std::int32_t, std::int32_t, std::int32_t output,
                                          std::int32_t source, std::int32_t offset, float level) {
  kavi::DSP_PatchOutKavi(output, source, offset, level);
  return 0;
}
// Only the first argument is unused here, so board is the second, whereas most neighbouring calls
// skip two.
KAVI_EXPORT std::int32_t DSP_ConfigWriteKavi(std::int32_t, std::int32_t board, std::int32_t value1,
                                             std::int32_t value2) {
  return kavi::DSP_ConfigWriteKavi(board, value1, value2);
}
// The two delays share one command, so changing one of them means sending both again.
KAVI_EXPORT std::int32_t DSP_Delay(std::int32_t, std::int32_t, std::int32_t channel,
                                   std::int32_t delay1, std::int32_t delay2) {
  kavi::DSP_Delay(channel, delay1, delay2);
  return 0;
}
// A null record sends nothing yet still returns 0. Otherwise the record must hold at least 53
// bytes, as place 52 is read.
KAVI_EXPORT std::int32_t DSP_Process(std::int32_t, std::int32_t, std::int32_t channel,
                                     const std::uint8_t* record) {
  if (record) kavi::DSP_Process(channel, record);
  return 0;
}
KAVI_EXPORT std::int32_t DSP_MixProcess(std::int32_t, std::int32_t, std::int32_t block,
                                        std::int32_t, const float* levels, std::int32_t count) {
  // The test uses the same low byte of the count as the sending loop. A null levels is therefore
  // accepted exactly when the loop reads nothing, and the two opening bytes still go out; with
  // levels to send, null suppresses the whole command.
  if (levels || (count & 0xFF) == 0) kavi::DSP_MixProcess(block, levels, count);
  return 0;
}
// Differs from DSP_MixProcess in its arguments: no unused place stands between block and levels,
// so the two are not interchangeable for a host.
KAVI_EXPORT std::int32_t DSP_MixMix(std::int32_t, std::int32_t, std::int32_t block,
                                    const float* levels, std::int32_t count) {
  if (levels || (count & 0xFF) == 0) kavi::DSP_MixMix(block, levels, count);
  return 0;
}
// Blocks during the pause between stimulus and readings. Either output may be null; with both, the
// second is a difference and not a level.
KAVI_EXPORT std::int32_t DSP_MesureAudio(std::int32_t, std::int32_t slot, std::int32_t point,
                                         float* out1, float* out2) {
  kavi::DSP_MesureAudio(slot, point, out1, out2);
  return 0;
}
KAVI_EXPORT std::int32_t SendPW(std::int32_t partner, std::int32_t board, std::int32_t channel,
                                float gain, std::int32_t link) {
  kavi::SendPW(partner, board, channel, gain, link);
  return 0;
}
// The fifth argument is unused. The value is written as a raw byte with no dB conversion, in
// contrast to the gains of SendPW and SendQY.
KAVI_EXPORT std::int32_t SendGN(std::int32_t partner, std::int32_t board, std::int32_t channel,
                                std::int32_t value, std::int32_t) {
  kavi::SendGN(partner, board, channel, value);
  return 0;
}
// The first argument is unused: this board type is written through port address 2 only, with no
// partner choice.
KAVI_EXPORT std::int32_t SendQY(std::int32_t, std::int32_t board, std::int32_t channel, float gain,
                                std::int32_t settings) {
  kavi::SendQY(board, channel, gain, settings);
  return 0;
}
// Unlike the other board settings this returns the result of the frame transfer. The 0 for a null
// record means that nothing was sent.
KAVI_EXPORT std::int32_t SendKX(std::int32_t, std::int32_t board, std::int32_t channel,
                                const std::uint8_t* record) {
  if (!record) return 0;
  return kavi::SendKX(board, channel, record);
}

// ---- effects boards: parameter blocks, patches, placement ----
KAVI_EXPORT std::int32_t SendPlug(std::int32_t rack, std::int32_t slot, std::int32_t kind,
                                  std::int32_t instance, const std::uint8_t* a,
                                  std::int32_t a_length, const std::uint8_t* b,
                                  std::int32_t b_length) {
  return kavi::SendPlug(rack, slot, kind, instance, a, a_length, b, b_length);
}
// Takes the same argument list as SendPlug, so a host can switch between the two without
// rearranging anything.
KAVI_EXPORT std::int32_t SendPlugDiff(std::int32_t rack, std::int32_t slot, std::int32_t kind,
                                      std::int32_t instance, const std::uint8_t* a,
                                      std::int32_t a_length, const std::uint8_t* b,
                                      std::int32_t b_length) {
  return kavi::SendPlugDiff(rack, slot, kind, instance, a, a_length, b, b_length);
}
// The host owns out and must size it for count bytes before the call.
KAVI_EXPORT std::int32_t ReadPlug(std::int32_t rack, std::int32_t slot, std::int32_t kind,
                                  std::int32_t instance, std::uint8_t* out, std::int32_t count) {
  return kavi::ReadPlug(rack, slot, kind, instance, out, count);
}
KAVI_EXPORT std::int32_t PlugRunQB8(std::int32_t rack, std::int32_t slot, std::int32_t count,
                                    const std::uint8_t* kinds, const std::uint8_t* instances) {
  return kavi::PlugRunQB8(rack, slot, count, kinds, instances) ? 1 : 0;
}
KAVI_EXPORT std::int32_t PlugPatchIn(std::int32_t rack, std::int32_t slot, std::int32_t kind,
                                     std::int32_t instance, std::int32_t input,
                                     std::int32_t source_kind, std::int32_t source_instance,
                                     std::int32_t source_channel) {
  return kavi::PlugPatchIn(rack, slot, kind, instance, input, source_kind, source_instance,
                           source_channel);
}
KAVI_EXPORT std::int32_t PlugPatchKeyIn(std::int32_t rack, std::int32_t slot,
                                        std::int32_t position, std::int32_t insert,
                                        std::int32_t key_rack, std::int32_t key_position,
                                        std::int32_t key_insert) {
  return kavi::PlugPatchKeyIn(rack, slot, position, insert, key_rack, key_position, key_insert);
}
KAVI_EXPORT std::int32_t PatchPlugDelay(std::int32_t rack, std::int32_t slot,
                                        std::int32_t position, std::int32_t source_kind,
                                        std::int32_t source_instance,
                                        std::int32_t source_channel) {
  return kavi::PatchPlugDelay(rack, slot, position, source_kind, source_instance,
                              source_channel);
}
KAVI_EXPORT std::int32_t ParamPlugDelay(std::int32_t rack, std::int32_t slot,
                                        std::int32_t channel, std::int32_t delay) {
  return kavi::ParamPlugDelay(rack, slot, channel, delay);
}
KAVI_EXPORT std::int32_t QB8PatchInKavi(std::int32_t rack, std::int32_t slot, std::int32_t input,
                                        std::int32_t source) {
  return kavi::QB8PatchInKavi(rack, slot, input, source);
}
KAVI_EXPORT std::int32_t QB8PatchOutKavi(std::int32_t rack, std::int32_t slot,
                                         std::int32_t output, std::int32_t interface_channel,
                                         std::int32_t source_kind, std::int32_t source_instance,
                                         std::int32_t source_channel) {
  return kavi::QB8PatchOutKavi(rack, slot, output, interface_channel, source_kind,
                               source_instance, source_channel);
}
KAVI_EXPORT std::int32_t QB8GainInKavi(std::int32_t rack, std::int32_t slot, std::int32_t channel,
                                       float db) {
  return kavi::QB8GainInKavi(rack, slot, channel, db);
}
KAVI_EXPORT std::int32_t QB8GainOutKavi(std::int32_t rack, std::int32_t slot,
                                        std::int32_t channel, float db) {
  return kavi::QB8GainOutKavi(rack, slot, channel, db);
}
KAVI_EXPORT std::int32_t RessourcePlugFreeQB8(std::int32_t rack, std::int32_t slot,
                                              Kavi_String_List* list) {
  return kavi::RessourcePlugFreeQB8(rack, slot, list);
}
// Any nonzero stereo counts as true, so a host's own truth value, such as -1, works. The name is
// handed on as a plain C string and must end with a zero byte.
KAVI_EXPORT std::int32_t QB8plug(std::int32_t rack, std::int32_t slot, std::int32_t position,
                                 std::int32_t insert, const char* name, std::int32_t stereo) {
  return kavi::QB8plug(rack, slot, position, insert, name, stereo != 0);
}
KAVI_EXPORT std::int32_t QB8plugCheck(std::int32_t rack, std::int32_t slot) {
  return kavi::QB8plugCheck(rack, slot);
}
KAVI_EXPORT std::int32_t TAPTimingQB8(std::int32_t rack, std::int32_t slot, float* out) {
  return kavi::TAPTimingQB8(rack, slot, out);
}
// Two separate outputs, both passed on without a null test in this wrapper.
KAVI_EXPORT std::int32_t FreeCPUCycle_Measure(std::int32_t rack, std::int32_t slot,
                                              std::int32_t* out1, std::int32_t* out2) {
  return kavi::FreeCPUCycle_Measure(rack, slot, out1, out2);
}
KAVI_EXPORT std::int32_t QB8test(std::int32_t rack, std::int32_t slot) {
  return kavi::QB8test(rack, slot);
}
KAVI_EXPORT std::int32_t ReadVumeter(std::int32_t* out, std::int32_t count) {
  return kavi::ReadVumeter(out, count);
}
