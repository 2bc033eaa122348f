#pragma once

// A recording kavi table for deskora's tests: the status, the status changes, the DSP
// stream bytes (with their steady time), the register writes, the checksummed frames and
// the effects-input patches, installed into deskora's system record in place of a bound
// kavi. Entries left empty answer as an unbound table does.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "deskora/engine/kavi_link.h"
#include "platform/sys/clock.h"

namespace recording_kavi {

struct PortWrite {
  int value, address;
  bool operator==(const PortWrite&) const = default;
};

inline int status = kKaviNoSystem;
inline std::vector<int> status_puts;
inline std::vector<std::uint8_t> dsp_bytes;
inline std::vector<plat::sys::SteadyTime> dsp_times;
inline std::vector<PortWrite> port_writes;
inline std::vector<std::vector<std::uint8_t>> frames;
inline std::vector<std::array<int, 4>> qb8_patches;
inline int recos = 0;
inline std::vector<std::array<int, 2>> rk8_inits;
// CommandES2 writes of one word: register, word.
inline std::vector<std::array<int, 2>> es_words;
// Run inside Reco (the racks' answers).
inline std::function<void()> on_reco;

inline std::int32_t Status() { return status; }
inline void StatusPut(std::int32_t value) {
  status_puts.push_back(value);
  if (value >= 0 && value < 6) status = value;
}
inline void Dsp(std::int32_t value) {
  dsp_bytes.push_back(static_cast<std::uint8_t>(value));
  dsp_times.push_back(plat::sys::SteadyNow());
}
inline void Port(std::int32_t value, std::int32_t address) { port_writes.push_back({value, address}); }
inline std::int32_t Crc(std::int32_t length, const std::uint8_t* bytes) {
  frames.emplace_back(bytes, bytes + length);
  return 0;
}
inline std::int32_t Qb8PatchIn(std::int32_t rack, std::int32_t slot, std::int32_t input, std::int32_t source) {
  qb8_patches.push_back({rack, slot, input, source});
  return 0;
}
inline std::int32_t Reco() {
  ++recos;
  if (on_reco) on_reco();
  return 0;
}
inline void InitRk8(std::int32_t rack, std::int32_t slot) { rk8_inits.push_back({rack, slot}); }
inline std::int32_t CommandEs2(std::int32_t direction, std::int32_t reg, std::int32_t b, std::uint16_t* values) {
  if (direction != 2 || b != 0) return 0;
  es_words.push_back({reg, values[0]});
  return 1;
}

// Forgets what was recorded, keeping the status and the table.
inline void Clear() {
  status_puts.clear();
  dsp_bytes.clear();
  dsp_times.clear();
  port_writes.clear();
  frames.clear();
  qb8_patches.clear();
  recos = 0;
  rk8_inits.clear();
  es_words.clear();
}

// Clears the record and installs the table (again after every reset of the system record).
inline void Install(int initial_status = kKaviNoSystem) {
  status = initial_status;
  Clear();
  on_reco = nullptr;
  auto& table = Kavi_SystemRecord().table;
  table.entry[KAVI_POS_STATUS_KAVI] = reinterpret_cast<Kavi_Entry>(&Status);
  table.entry[KAVI_POS_STATUS_KAVI_PUT] = reinterpret_cast<Kavi_Entry>(&StatusPut);
  table.entry[KAVI_POS_OUT_DSP] = reinterpret_cast<Kavi_Entry>(&Dsp);
  table.entry[KAVI_POS_OUT_PORT] = reinterpret_cast<Kavi_Entry>(&Port);
  table.entry[KAVI_POS_KAVI_SEND_CRC] = reinterpret_cast<Kavi_Entry>(&Crc);
  table.entry[KAVI_POS_QB8_PATCH_IN_KAVI] = reinterpret_cast<Kavi_Entry>(&Qb8PatchIn);
  table.entry[KAVI_POS_RECO] = reinterpret_cast<Kavi_Entry>(&Reco);
  table.entry[KAVI_POS_INIT_RK8] = reinterpret_cast<Kavi_Entry>(&InitRk8);
  table.entry[KAVI_POS_COMMAND_ES2] = reinterpret_cast<Kavi_Entry>(&CommandEs2);
}

}  // namespace recording_kavi
