/*
 * Reaches kavi through a table of function pointers in one record shared by the whole process. The
 * wrappers in kavi_call look their entry up by position at the time of the call, so they pick up
 * whatever the last binding stored. With a null entry nothing is called, and the wrapper returns a
 * fixed fallback or, when void, does nothing.
 */
#include "tools/firmware/kavi_host.h"

#include "kavi/binding/kavi_binding.h"

namespace {

// The cast is unchecked: Fn has to be the function type that belongs to this position, or the call
// goes out with the wrong signature.
template <class Fn>
Fn Entry(int position) {
  return reinterpret_cast<Fn>(Firmware_KaviRecord().table.entry[position]);
}

}  // namespace

Kavi_System_Record& Firmware_KaviRecord() {
  static Kavi_System_Record record{};
  return record;
}

int Firmware_BindKavi() { return Kavi_BindLibrary("../kavi/kavi.dll", Firmware_KaviRecord()); }

namespace kavi_call {

std::int32_t status_kavi() {
  if (auto f = Entry<Kavi_status_kavi_Fn>(KAVI_POS_STATUS_KAVI)) return f();
  return KAVI_STATUS_NO_SYSTEM;
}

void status_kavi_put(std::int32_t status) {
  if (auto f = Entry<Kavi_status_kavi_put_Fn>(KAVI_POS_STATUS_KAVI_PUT)) f(status);
}

std::int32_t Reco() {
  if (auto f = Entry<Kavi_Reco_Fn>(KAVI_POS_RECO)) return f();
  return 0;
}

bool UpdateFlash_ModeProg_DSP() {
  auto f = Entry<Kavi_UpdateFlash_ModeProg_DSP_Fn>(KAVI_POS_UPDATE_FLASH_MODE_PROG_DSP);
  return f && f() != 0;
}

void UpdateFlash_Fin_ModeProg_DSP() {
  if (auto f = Entry<Kavi_UpdateFlash_Fin_ModeProg_DSP_Fn>(KAVI_POS_UPDATE_FLASH_FIN_MODE_PROG_DSP)) f();
}

// Zeroed first, so a missing entry leaves 0 and not the caller's old value.
bool UpdateFlash_Version_FPGA_DSP(std::uint8_t& version) {
  version = 0;
  auto f = Entry<Kavi_UpdateFlash_Version_FPGA_DSP_Fn>(KAVI_POS_UPDATE_FLASH_VERSION_FPGA_DSP);
  return f && f(&version) != 0;
}

bool UpdateFlash_ReadFlash_DSP(std::int32_t address, std::uint8_t& value) {
  value = 0;
  auto f = Entry<Kavi_UpdateFlash_ReadFlash_DSP_Fn>(KAVI_POS_UPDATE_FLASH_READ_FLASH_DSP);
  return f && f(address, &value) != 0;
}

bool UpdateFlash_EraseFlash_DSP() {
  auto f = Entry<Kavi_UpdateFlash_EraseFlash_DSP_Fn>(KAVI_POS_UPDATE_FLASH_ERASE_FLASH_DSP);
  return f && f() != 0;
}

// Tells a missing entry apart from a failed write, since UpdateFlash_WriteFlash_DSP answers false
// to both.
bool HasWriteFlash_DSP() { return Firmware_KaviRecord().table.entry[KAVI_POS_UPDATE_FLASH_WRITE_FLASH_DSP] != nullptr; }

bool UpdateFlash_WriteFlash_DSP(std::int32_t address, std::uint8_t value) {
  auto f = Entry<Kavi_UpdateFlash_WriteFlash_DSP_Fn>(KAVI_POS_UPDATE_FLASH_WRITE_FLASH_DSP);
  return f && f(address, value) != 0;
}

bool UpdateFlash_EraseFlash_QB8(std::uint8_t board) {
  auto f = Entry<Kavi_UpdateFlash_EraseFlash_QB8_Fn>(KAVI_POS_UPDATE_FLASH_ERASE_FLASH_QB8);
  return f && f(board) != 0;
}

bool HasWriteFlash_QB8() { return Firmware_KaviRecord().table.entry[KAVI_POS_UPDATE_FLASH_WRITE_FLASH_QB8] != nullptr; }

bool UpdateFlash_WriteFlash_QB8(std::uint8_t board, const std::uint8_t* image, std::int32_t length,
                                Kavi_Progress_Fn progress, void* user) {
  auto f = Entry<Kavi_UpdateFlash_WriteFlash_QB8_Fn>(KAVI_POS_UPDATE_FLASH_WRITE_FLASH_QB8);
  return f && f(board, image, length, progress, user) != 0;
}

}  // namespace kavi_call
