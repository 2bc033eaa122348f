#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/sys/result.h"

// Starting programs, process priority and powering the PC off.
namespace plat::sys {

// Starts a program without waiting for it, with an argument vector (never through a
// shell string). `program` is one of the system's paths ("..\FIRMWARE\Firmware.exe"),
// translated and resolved without regard to case; a name without a folder is taken from
// the current folder, never from a search path. A ".bat" program is the ".sh" file
// beside it, run by /bin/sh. The child inherits the current folder and the environment,
// less DESKORA_CONTROL (as every program started here).
PLAT_API Status StartProgram(std::string_view program, const std::vector<std::string>& args);

// The file StartProgram would run for `program` (the same translation and lookup), when it
// is there to run: an executable file, or a readable ".sh". Looks at the file system even
// while process recording is on.
PLAT_API Result<std::string> FindProgram(std::string_view program);

// Starts a configured command (a program and its arguments, as the operator set them in
// a setting); a program name without a folder is looked up on the PATH.
PLAT_API Status StartCommand(const std::vector<std::string>& argv);

// Lowers the calling thread, and the threads it starts later, to idle priority. Timer
// threads (timer.h) keep the normal priority wherever they are started.
PLAT_API Status SetIdlePriority();

// The console PC: its marker file "\WINDOWS\SYSTEM32\embedded.txt" exists (see
// TranslatePath for where that folder is).
PLAT_API bool IsConsolePc();

// Powers the PC off, only on the console PC and only when the setting "Power-off command"
// (kPlatformKey: a program and its arguments separated by spaces) is configured.
PLAT_API Status PowerOff();

// ---- Tests ----
// While recording, StartProgram, StartCommand and PowerOff record what they would do
// (the program and arguments that would run, once the refusals of PowerOff are passed)
// instead of doing it, and answer `answer`. Turning recording off forgets the record.
struct RecordedStart {
  std::string program;  // the Linux path (or command name) that would run
  std::vector<std::string> args;
};
PLAT_API void SetProcessRecording(bool on, Status answer = {});
PLAT_API std::vector<RecordedStart> TakeRecordedStarts();
PLAT_API std::vector<RecordedStart> TakeRecordedPowerOffs();

}  // namespace plat::sys
