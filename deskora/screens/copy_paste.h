#pragma once
// Copy and paste of strips, and overram: the marked objects of the current page written into
// a set of pages. Both work on whole pages through the page buffers and choose the parts to
// take through a copy-options record of the system configuration. GUI thread only.
#include <array>
#include <cstdint>

#include "deskora/model/page_buffers.h"

// Copies strip `strip`; quiet also opens the paste screen at once.
void CopyPaste_Copy(int strip, int quiet);
// Opens the paste screen for the copied strip.
void CopyPaste_Paste();

// Screen routines of the paste (13) and overram (8) screens.
void PasteScreen_Enter();
void PasteScreen_Run();
int PasteScreen_Leave();
void OverramScreen_Enter();
void OverramScreen_Run();
int OverramScreen_Leave();
// Registers both screens with the screen manager.
void CopyPaste_Register();

// The options panel: frame "Preferences" at (x, y), w x h, bound to a 20-byte record.
void CopyOptions_Setup(int x, int y, int w, int h, std::uint8_t* record, int show_deployment);
// One pass with grey mask (1 mix copy, 2 outputs locked, 4 matrix); answers the options
// shown ticked (a greyed one is shown unticked and keeps its value in the record).
int CopyOptions_Run(int grey_mask);
// The record as the panel shows it under grey mask: the greyed options cleared.
std::array<std::uint8_t, 20> CopyOptions_Shown(const std::uint8_t* record, int grey_mask);
// Every option that is not greyed := value.
void CopyOptions_SetAll(int value);

// ---- The steps of the screens, for their tests ----

// 12 bytes describing a strip of a page.
struct StripDescriptor {
  std::array<std::uint8_t, 12> b{};
};
// Source entry: used, owner, sub-index, resource, feeds a processing channel. Destination
// entry: selected, owner, sub-index, resource, spare, created, reset.
struct PasteObjectEntry {
  std::array<std::uint8_t, 7> b{};
};

struct ClipboardState {
  StripDescriptor copied;
  PageId source_page = kNoPageId;  // held by what it is: the rows may move before the paste
  char source_name[9] = {};
  int copied_flag = 0;  // 2 once something was copied
  int section = 0;
  int count = 0;
  int clipboard = 0;
  int work = 0;
  std::array<StripDescriptor, 84> destinations{};
  std::array<PasteObjectEntry, 105> source{};
  std::array<PasteObjectEntry, 105> target{};
  int last_current = -1;
  std::array<std::uint8_t, 80> led{};
  std::array<std::uint8_t, 80> mark{};
};
const ClipboardState& CopyPaste_State();

// Rebuilds the destination tables from the current page, nothing selected.
void Paste_Prepare();
// Flips strip a (and what it stands for) as a paste destination.
void Paste_ToggleDestination(int strip);
// The paste with the options record: 0 done, 1 no free bus or mix, 2 no free resource. On
// an error nothing of the show changes.
int Paste_Apply(const std::uint8_t* options);
// The mark of strip i on the paste screen: 255 none, 0 clear, 1 selected, 3 copied source.
int Paste_Mark(int strip);
// The range event's strips from value1 to the current strip, the current one excluded.
void Paste_ToggleRange(int value1);

struct OverramSelection {
  std::array<std::uint8_t, 84> strips{};
  std::array<std::uint8_t, 105> buses{};
  std::array<std::uint8_t, 50> mixes{};
};
const OverramSelection& Overram_Selection();
void Overram_ClearSelection();
// Flips strip s when toggle is set; answers the shown state.
int Overram_ToggleStrip(int strip, int toggle);
// 2 no option, 0 no page marked, 1 nothing selected, 3 ready.
int Overram_Check(int option_count);
// Writes the selection of the current page into every page marked in list box 0.
void Overram_Apply();
// Marks of pages in the overram list, read by Overram_Apply.
void Overram_SetPageMark(int page, int mark);
int Overram_GetPageMark(int page);

void CopyPaste_ResetForTests();
