#pragma once
// The system setup screen (the machine's configuration, row by row, and a service set behind
// an access word) and the help screen's table of hot keys. GUI thread only.
#include <array>
#include <cstdint>
#include <string>

struct SetupScreenState {
  int selection = 0;
  int row_count = 10;
  int second_set = 0;
  int service_unlocked = 0;
  std::array<char, 16> typed{};
  int typed_count = 0;
  int pages_to_make = 0;
  int config_changed = 0;
  int send_sysex = 0;
  int cable_test = 0;
};

void SetupScreen_Enter();
void SetupScreen_Run();
// Saves the system configuration; at first start also builds the console. Always leaves.
int SetupScreen_Leave();
// Apply change (-1, 0, +1) to a row of the first or second set and draw it.
void SetupScreen_Row(int selected, int row, int change);
void SetupScreen_ServiceRow(int selected, int row, int change);
void SetupScreen_RowOfSet(int selected, int row, int change);
void SetupScreen_DrawAll(int selection);
void SetupScreen_DrawRow(int x, int y, int selected, const std::string& label, const std::string& value);
// The value text a row shows now (tests and pictures).
std::string SetupScreen_Value(int set, int row);

void HelpScreen_Enter();

// Registers the setup and help screens with the screen manager.
void SetupScreens_Register();

const SetupScreenState& SetupScreen_State();
int DspLimitation();
// Back to the program-start state (tests).
void SetupScreen_ResetForTests();
