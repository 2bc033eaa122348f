#pragma once
// Hand-overs to the service programs: the board firmware loader, which takes the console
// over (deskora shuts down and ends), and the system's command interpreter. The programs
// are fixed paths of the run tree and the system, never taken from outside input.
#include <string>
#include <vector>

// The firmware loader, beside deskora's folder, and the system's command interpreter.
inline constexpr const char* kFirmwareProgram = "..\\FIRMWARE\\Firmware.exe";
inline constexpr const char* kTaskManagerProgram = "C:\\WINDOWS\\SYSTEM32\\cmd.exe";

// The firmware loader's arguments: one empty text, so that it starts nothing back when it
// closes (the console PC restarts deskora on its own).
std::vector<std::string> Firmware_Restart_Argument();

// 1 when the program is there to run; otherwise 0 after a message naming it.
int ServiceTool_Check(const std::string& system_path);

// The setup screen's rows: each checks and asks for itself.
void Setup_FirmwareUpdate();
void Setup_StartTaskManager();
