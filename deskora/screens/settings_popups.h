#pragma once
// The settings popups: FLAT, GENERAL PREFERENCES, TEST, INSERT and TALKBACK.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

void FlatPopup_Open();
void FlatPopup_Run();
void FlatPopup_Close();
void PrefsPopup_Open();
void PrefsPopup_Run();
void PrefsPopup_Close();
void TestPopup_Open();
void TestPopup_Run();
void InsertPopup_Open();
void InsertPopup_Run();
void TalkbackPopup_Open();
void TalkbackPopup_Run();
void TalkbackPopup_Close();

struct FlatState {
  std::array<std::uint8_t, 4> flags{};  // GATE, COMPRESSOR, P EQU, G EQU
  std::uint8_t cycle = 0;                // the surface EQ key's turn, 0..3
  std::uint8_t result = 0;               // 0 none, 1 OK, 2 cancel
};
FlatState& FlatPopup_State();
// Whether the selected channel offers G EQU.
bool FlatPopup_HasGraphicEq();

// The meter time tables: 0 hold, 1 attack, 2 release.
const std::vector<std::string>& Prefs_TimeTable(int k);
// The text of a time step box for index `index` of table k ("err%d" past the table).
std::string Prefs_TimeText(int k, int index);
// The texts of the preferences' step boxes.
std::string Prefs_BrightnessText(int value);
std::string Prefs_HoldTimeText(int value);
std::string Prefs_GainOffsetText(int value);
// Whether the gain-offset change was confirmed during this opening.
int Prefs_GainOffsetConfirmed();

// The test state read on opening: 0 off, 1 on, 255 no processing object.
int TestPopup_State();
// The prompt of the state: " PUT TEST ON ? ", " PUT TEST OFF ? " or "NO PROCESSING !".
std::string TestPopup_Prompt(int state);
// The oscillator's frequency text of step n.
std::string TestPopup_FrequencyText(int step);

struct InsertRow {
  std::uint8_t entry = 255;
  std::string name, send, ret, channel, input, on_off;  // bounded: 16, 5, 5, 5, 20, 4
  std::uint8_t user = 255;
  std::uint8_t internal_process = 0;
  std::uint8_t table = 255;
};
const std::vector<InsertRow>& InsertPopup_Rows();
// Builds the rows for the current selection.
void InsertPopup_BuildRows();
// The list item of a row, cut at the list's 41 characters.
std::string InsertPopup_ItemText(const InsertRow& row);

// The talkback set remembered on opening.
int TalkbackPopup_OpenedSet();
// The destination strip of strip s (255 none).
int Talkback_Destination(int page, int strip);
