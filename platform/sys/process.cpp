/*
 * Starts other programs without waiting for them, lowers a thread's priority and powers off the
 * console PC. StartProgram, StartCommand and PowerOff each build an argument vector and offer it
 * to Record; only when recording is off does it go on to Spawn, which launches the child and has
 * it reaped. The recorder is shared by the whole process under its own mutex. A test switches it
 * on before the calls and takes the lists before switching it off, since that clears them.
 */
#include "platform/sys/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string_view>
#include <thread>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"
#include "platform/sys/thread_launcher.h"

extern char** environ;

namespace plat::sys {
namespace {

struct Recorder {
  std::mutex mutex;
  bool on = false;
  Status answer;
  std::vector<RecordedStart> starts;
  std::vector<RecordedStart> power_offs;
};

// Never destroyed, so a start made while static objects are being torn down can still lock the
// mutex.
Recorder& recorder() {
  static Recorder* r = new Recorder;
  return *r;
}

// Records instead of starting when a test asked for it; true when recorded.
bool Record(std::vector<RecordedStart> Recorder::*list, const std::vector<std::string>& argv,
            Status* result) {
  auto& r = recorder();
  std::lock_guard lock(r.mutex);
  if (!r.on) return false;
  RecordedStart start;
  // Needs a non-empty argv, which each caller ensures before it gets here.
  start.program = argv.front();
  start.args.assign(argv.begin() + 1, argv.end());
  (r.*list).push_back(std::move(start));
  *result = r.answer;
  return true;
}

// Our environment without the scenario control socket's name: a program we start must not
// listen on the socket that drives us, nor take it over when we end.
std::vector<char*> ChildEnvironment() {
  constexpr std::string_view kControl = "DESKORA_CONTROL=";
  std::vector<char*> env;
  // The '=' belongs to the compared prefix, so a variable whose name merely begins the same way is
  // kept. The pointers refer to our own environment's strings; nothing is copied.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).substr(0, kControl.size()) != kControl) env.push_back(*e);
  env.push_back(nullptr);
  return env;
}

// Starts argv[0] with its arguments; the child is reaped in the background.
Status Spawn(const std::vector<std::string>& argv, bool search_path, std::string_view shown) {
  // These pointers borrow the strings of `argv`, which must stay unchanged until the spawn call
  // returns.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The child starts with no signal blocked, whatever the caller's thread holds back.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> env = ChildEnvironment();
  const int err = search_path ? ::posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), env.data())
                              : ::posix_spawn(&pid, args[0], nullptr, &attr, args.data(), env.data());
  ::posix_spawnattr_destroy(&attr);
  // The posix_spawn functions return the error number itself, so errno is not consulted here.
  if (err != 0)
    return Error{"Cannot start " + std::string(shown) + " (" + argv.front() + "): " + ErrorText(err)};
  // Without a wait the ended child would remain a zombie. The thread may outlive this call, so it
  // captures the pid by value and nothing else.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

// A run of blanks separates once, and quotes have no special meaning, so no argument can contain a
// space: "run  'a b'" gives the three words run, 'a and b'.
std::vector<std::string> SplitCommand(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is cleared before the next word is
      // collected.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

namespace {
// The translated path of `program`, resolved without regard to case; empty for no name.
std::string ProgramPath(std::string_view program) {
  std::string path = TranslatePath(program);
  if (path.empty()) return path;
  if (path.find('/') == std::string::npos) path = "./" + path;
  return ResolveNoCase(path).string();
}

bool IsScript(const std::string& path) { return path.size() > 3 && path.compare(path.size() - 3, 3, ".sh") == 0; }
}  // namespace

Result<std::string> FindProgram(std::string_view program) {
  const std::string path = ProgramPath(program);
  if (path.empty()) return Error{"Cannot start a program without a name"};
  const std::string shown = "\"" + std::string(program) + "\"";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Error{"Cannot find " + shown + " (" + path + "): " + ErrorText(errno)};
  if (!S_ISREG(st.st_mode)) return Error{"Cannot start " + shown + " (" + path + "): not a file"};
  // A script is only read by /bin/sh and needs no execute permission; a program does.
  if (::access(path.c_str(), IsScript(path) ? R_OK : X_OK) != 0)
    return Error{"Cannot start " + shown + " (" + path + "): " + ErrorText(errno)};
  return path;
}

Status StartProgram(std::string_view program, const std::vector<std::string>& args) {
  const std::string path = ProgramPath(program);
  if (path.empty()) return Error{"Cannot start a program without a name"};
  std::vector<std::string> argv;
  const bool script = IsScript(path);
  if (script) argv.push_back("/bin/sh");
  argv.push_back(path);
  argv.insert(argv.end(), args.begin(), args.end());

  Status recorded;
  // The record leaves out "/bin/sh", so a script shows up as the program itself.
  std::vector<std::string> record_argv(argv.begin() + (script ? 1 : 0), argv.end());
  if (Record(&Recorder::starts, record_argv, &recorded)) return recorded;
  const std::string shown = "\"" + std::string(program) + "\"";
  // Spawning would succeed even without the script, because /bin/sh exists; the failure would then
  // appear only inside the child.
  if (script && !FileExists(path))
    return Error{"Cannot start " + shown + " (" + path + "): " + ErrorText(ENOENT)};
  return Spawn(argv, false, shown);
}

Status StartCommand(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return Error{"No command to start"};
  Status recorded;
  if (Record(&Recorder::starts, argv, &recorded)) return recorded;
  return Spawn(argv, true, "\"" + argv.front() + "\"");
}

Status SetIdlePriority() {
  // Comes before the change because on Linux a new thread inherits the nice value of its creator,
  // and raising priority again normally needs privilege.
  detail::KeepNormalPriorityLauncher();
  // Linux keeps nice values per thread, so passing a thread id here affects the calling thread
  // alone; 19 is the lowest priority.
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19) != 0)
    return Error{"Cannot lower the priority: " + ErrorText(errno)};
  return {};
}

bool IsConsolePc() { return FileExists(SystemPath("\\WINDOWS\\SYSTEM32\\embedded.txt")); }

Status PowerOff() {
  if (!IsConsolePc()) return Error{"Power-off refused: this is not the console PC"};
  // A setting of nothing but blanks also splits into an empty list and is refused below.
  const auto argv = SplitCommand(StringSetting(kPlatformKey, "Power-off command", ""));
  if (argv.empty()) return Error{"Power-off refused: no power-off command is configured"};
  Status recorded;
  if (Record(&Recorder::power_offs, argv, &recorded)) return recorded;
  return Spawn(argv, true, "the power-off command");
}

// Switching on while already on replaces the answer and keeps what has been recorded so far.
void SetProcessRecording(bool on, Status answer) {
  auto& r = recorder();
  std::lock_guard lock(r.mutex);
  r.on = on;
  r.answer = std::move(answer);
  if (!on) {
    r.starts.clear();
    r.power_offs.clear();
  }
}

std::vector<RecordedStart> TakeRecordedStarts() {
  auto& r = recorder();
  std::lock_guard lock(r.mutex);
  // The list is emptied as it is read, so a recorded start is handed out once.
  return std::exchange(r.starts, {});
}

std::vector<RecordedStart> TakeRecordedPowerOffs() {
  auto& r = recorder();
  std::lock_guard lock(r.mutex);
  return std::exchange(r.power_offs, {});
}

}  // namespace plat::sys
