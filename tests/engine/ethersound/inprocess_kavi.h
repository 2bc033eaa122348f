/*
 * Lets tests run the link code against kavi functions linked into the same program. BindInProcess
 * overwrites chosen slots of the entry table in the shared system record, so a call through one of
 * those slots lands directly in kavi. Slots it does not assign keep what they held.
 * WriteUnlockSettings is separate from the table: it stores four values and then triggers a
 * reload. Neither function puts back what it replaced.
 */
#pragma once
// kavi's EtherSound and remote-module entries, in-process, bound into deskora's table in
// place of kavi.so (the port goes wherever kavi::SetPortBackend points), and the write
// protection codec's settings of the tests and benchmarks.
#include <cstdint>

#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/kavi_link.h"
#include "kavi/ethersound.h"
#include "kavi/link.h"
#include "kavi/remote_modules.h"
#include "platform/sys/settings.h"

namespace es_test {

// Erases the signature so that differently typed functions fit one table. The caller must cast the
// entry back to the exact type stored, since calling through another type is undefined.
template <class F>
Kavi_Entry E(F f) {
  return reinterpret_cast<Kavi_Entry>(f);
}

// kavi's entries the link uses, in-process.
inline void BindInProcess() {
  // Bound by reference so that the assignments below change the record's own table.
  auto& t = Kavi_SystemRecord().table.entry;
  // The unary plus turns the captureless lambda into a plain function pointer, which the cast in E
  // needs; a closure object would not compile there.
  t[KAVI_POS_STATUS_KAVI] = E(+[]() -> std::int32_t { return kavi::Status(); });
  t[18] = E(+[](std::int32_t r) -> std::int32_t { return kavi::Es_Read(r); });
  t[21] = E(+[](std::int32_t r, std::int32_t v) -> std::int32_t { return kavi::Es_Write(r, v); });
  t[33] = E(+[](std::int32_t d, std::int32_t r, std::int32_t b, std::uint16_t* v) -> std::int32_t {
    return kavi::CommandES2(d, r, b, v);
  });
  t[34] = E(+[](std::int32_t r, std::int32_t i, std::int32_t k) -> std::int32_t { return kavi::Es_Roe(r, i, k); });
  t[35] = E(+[](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t r, std::int32_t v) -> std::int32_t {
    return kavi::Es_WriteMacAdress(a, b, c, r, v);
  });
  t[36] = E(+[](std::int32_t id, std::int32_t r) -> std::int32_t { return kavi::Es_ReadId(id, r); });
  t[37] = E(+[](std::int32_t r, std::int32_t v) -> std::int32_t { return kavi::Es_WriteBroadcast(r, v); });
  t[38] = E(+[](std::int32_t id) -> std::int32_t { return kavi::Nex_Status_Changed(id); });
  t[39] = E(+[](std::int32_t id, std::int32_t r, std::int32_t v) -> std::int32_t { return kavi::Es_WriteId(id, r, v); });
  t[40] = E(+[](std::int32_t id) -> std::int32_t { return kavi::Nex_Status_Read(id); });
  t[41] = E(+[](std::int32_t id) -> std::int32_t { return kavi::Nex_Status_Raz(id); });
  t[42] = E(+[](std::int32_t take) -> std::int32_t { return kavi::Es_Semaphore(take); });
  t[43] = E(+[](std::int32_t id, std::int32_t i, std::int32_t f, std::int32_t n, const std::uint8_t* l,
                const std::uint8_t* a, const std::uint8_t* b) -> std::int32_t {
    return kavi::RemoteVIRO_NEX(id, i, f, n, l, a, b);
  });
  t[44] = E(+[](std::int32_t id, std::int32_t i, std::int32_t a, const std::uint8_t* b) -> std::int32_t {
    return kavi::RemoteQB8KX_Equ31_NEX(id, i, a, b);
  });
  t[45] = E(+[](std::int32_t id, std::int32_t i, std::int32_t a, std::int32_t i2, std::int32_t c, std::int32_t f,
                std::int32_t d, const std::uint8_t* s, const std::uint8_t* ba, const std::uint8_t* bb) -> std::int32_t {
    return kavi::RemoteKX8D_NEX(id, i, a, i2, c, f, d, s, ba, bb);
  });
  // This entry returns a pointer, unlike the std::int32_t of the others, so reading it through an
  // integer signature could cut the address short.
  t[KAVI_POS_RECO_RACK_ES] =
      E(+[](std::int32_t id, std::int32_t i) -> const Nex_Rack_Description* { return kavi::reco_RackES(id, i); });
}

// The codec's settings of these tests.
inline bool WriteUnlockSettings() {
  const std::uint8_t order[8] = {3, 1, 4, 0, 6, 2, 7, 5};
  // The && chain stops at the first failed write, leaving the later values as they were.
  const bool ok = plat::sys::WriteDwordSetting("EtherSound", "Unlock word", 0xA5C3).ok() &&
                  plat::sys::WriteDwordSetting("EtherSound", "Open guard", 0x1234).ok() &&
                  plat::sys::WriteDwordSetting("EtherSound", "Close guard", 0x4321).ok() &&
                  plat::sys::WriteBinarySetting("EtherSound", "Unlock order", order, sizeof order).ok();
  // Must follow the writes to pick them up, and runs even when one failed; the returned flag
  // covers the writes only.
  EsRemote_ReloadUnlockSettings();
  return ok;
}

}  // namespace es_test
