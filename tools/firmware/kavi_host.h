#pragma once

// The loader's side of kavi: its own Kavi_System_Record, bound by the hosts' common binding
// code, and the kavi entries it calls through the record's table. A table without an entry
// (before binding) answers as kavi does without a system: status 5, every call failed.

#include <cstdint>

#include "kavi/kavi_api.h"

Kavi_System_Record& Firmware_KaviRecord();

// Binds "../kavi/kavi.dll" into the record (a missing library or entry is reported by the
// binding and leaves its safe stand-ins): 0 bound, -1 not.
int Firmware_BindKavi();

namespace kavi_call {

std::int32_t status_kavi();
void status_kavi_put(std::int32_t status);
std::int32_t Reco();
bool UpdateFlash_ModeProg_DSP();
void UpdateFlash_Fin_ModeProg_DSP();
bool UpdateFlash_Version_FPGA_DSP(std::uint8_t& version);
bool UpdateFlash_ReadFlash_DSP(std::int32_t address, std::uint8_t& value);
bool UpdateFlash_EraseFlash_DSP();
bool HasWriteFlash_DSP();
bool UpdateFlash_WriteFlash_DSP(std::int32_t address, std::uint8_t value);
bool UpdateFlash_EraseFlash_QB8(std::uint8_t board);
bool HasWriteFlash_QB8();
bool UpdateFlash_WriteFlash_QB8(std::uint8_t board, const std::uint8_t* image, std::int32_t length,
                                Kavi_Progress_Fn progress, void* user);

}  // namespace kavi_call
