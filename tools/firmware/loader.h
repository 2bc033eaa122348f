#pragma once

// The board firmware loader: the slots of the local rack as kavi recognises them, the
// selected slot and file, and the routines behind the three forms (warning, board loader,
// download). Everything runs on the GUI thread; kavi's flash calls block until done.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/ui_types.h"
#include "tools/firmware/image_files.h"

// One board slot of the local rack as recognised.
struct Firmware_Slot {
  std::int32_t type = 0;  // Board_Type
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t build = 0;
};

// Slots 0..7 the board slots "SLOT A".."SLOT H", 8 the control board, 9 the DSP board.
inline constexpr int kFirmwareSlots = 10;
inline constexpr int kFirmwareDspSlot = 9;
using Firmware_SlotTable = std::array<Firmware_Slot, kFirmwareSlots>;

// The loader's state.
Firmware_SlotTable& Firmware_Slots();
int Firmware_SelectedSlot();
Firmware_SelectedFile& Firmware_File();
// The program to start on close: the arguments after the loader's own name, joined by
// blanks (empty when there are none).
const std::string& Firmware_RestartProgram();
void Firmware_SetRestartProgram(int argc, const char* const* argv);

// The 44 x 43 warning picture of the loader's forms (empty when the binary has none).
plat::gfx::Image Firmware_WarningPicture();

// "NO BOARD", "PW8D", ... "DSP Vr" by board type.
std::string Hardreco_Board_Name(int type);
// "SLOT A".."SLOT H", "SLOT CTRL", "SLOT DSP".
std::string Firmware_SlotName(int slot);

// The program: warning form first, then the message loop until the warning form closes.
int Firmware_Main(int argc, const char* const* argv);
// Creates the warning form as the main form (binding kavi on the way) and shows it.
void Firmware_CreateWarningForm();
// CONTINUE: the board loader and the download dialog, then the link check.
void Firmware_CreateLoaderForms();

// Link status 5 (no system): Firmware_Link_Problem. True when the link was fine.
bool Firmware_Link_Check();
// The warning form tells the link problem and comes back; the loader's forms go (their
// handlers may still be running: they are freed once the current message is done); the
// link status is reset so that CONTINUE tries again.
void Firmware_Link_Problem();

void Firmware_SetupGrids();
// kavi's recognition, then rack 0's slots into the slot table.
void Hardreco_Copy();
// The DSP board's firmware version from its flash (an erased flash shows as 1.19).
bool Firmware_Dsp_Version();
void Firmware_FillRecoGrid();
// Hardreco_Copy, Firmware_Dsp_Version, Firmware_FillRecoGrid.
void Firmware_Recognise();
void Firmware_SelectSlot(int slot);

// Erases and programs the selected slot's board with the selected file.
bool Firmware_Download();
bool Firmware_Download_QB8(const Firmware_SelectedFile& file);
bool Firmware_Download_Dsp(const Firmware_SelectedFile& file);
// The display shows what was repainted, while the flash calls hold the message loop.
void Firmware_ShowNow();
// Moves the download dialog's bar; it is repainted only when its value changes.
void Firmware_MoveProgress(int percent);

// Posted to the warning form: frees the forms that Firmware_Link_Problem took away.
inline constexpr unsigned kFirmwareFreeFormsMessage = plat::ui::msg::kUser + 1;
void Firmware_FreeRetiredForms();

// At the end of the program: deskora on the console PC, else the restart program.
void Firmware_StartOnClose();

// A stop signal or the display's loss, from any thread: the loader ends without starting a
// program. A download under way goes on to its end first (a board's flash is better
// written whole than left erased), and what it left the board with is said on standard
// error.
void Firmware_AskToQuit();
bool Firmware_QuitAsked();
// Posted to the warning form by Firmware_AskToQuit.
inline constexpr unsigned kFirmwareQuitMessage = plat::ui::msg::kUser + 2;
// What the last download left its board with, in a line for standard error ("" when no
// download ran).
std::string Firmware_BoardStateText();

// ---- Tests ----
// Drops every form and the whole state, the kavi record and a quit asked for included.
void Firmware_ResetForTests();
// Repaints of the download bar since the last reset.
int Firmware_ProgressRepaints();
