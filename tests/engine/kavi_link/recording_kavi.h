#pragma once

// A recording kavi table for deskora's tests: the status, the status changes and the DSP
// stream bytes, installed into deskora's system record in place of a bound kavi. Entries
// left empty answer as an unbound table does.

#include <cstdint>
#include <vector>

#include "deskora/engine/kavi_link.h"

namespace recording_kavi {

inline int status = kKaviNoSystem;
inline std::vector<int> status_puts;
inline std::vector<std::uint8_t> dsp_bytes;

inline std::int32_t Status() { return status; }
inline void StatusPut(std::int32_t value) {
  status_puts.push_back(value);
  if (value >= 0 && value < 6) status = value;
}
inline void Dsp(std::int32_t value) { dsp_bytes.push_back(static_cast<std::uint8_t>(value)); }

// Clears the record and installs the table (again after every reset of the system record).
inline void Install(int initial_status = kKaviNoSystem) {
  status = initial_status;
  status_puts.clear();
  dsp_bytes.clear();
  auto& table = Kavi_SystemRecord().table;
  table.entry[KAVI_POS_STATUS_KAVI] = reinterpret_cast<Kavi_Entry>(&Status);
  table.entry[KAVI_POS_STATUS_KAVI_PUT] = reinterpret_cast<Kavi_Entry>(&StatusPut);
  table.entry[KAVI_POS_OUT_DSP] = reinterpret_cast<Kavi_Entry>(&Dsp);
}

}  // namespace recording_kavi
