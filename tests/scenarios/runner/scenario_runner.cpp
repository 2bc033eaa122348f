// Runs one operator scenario against the real deskora and the simulated console.
//   scenario_runner --build DIR --source DIR [--display xvfb] [--work DIR] FILE
// The run tree is laid out afresh under the work folder (its own data folder, settings root
// and runtime folder), the simulated surface and MIDI device are started beside it, and the
// scenario's steps are played in order; the first failed check ends the run with its line,
// what it found, and the end of deskora's log. The language is described in
// tests/scenarios/README.md.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/image_file.h"
#include "sim/sim_socket.h"

// Last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status
#undef Bool

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) { throw Failure(what); }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false;
  bool have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (have) out.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  if (have) out.push_back(word);
  return out;
}

// The words after the first `n`, as written.
std::string RestAfter(const std::string& line, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return {};
  }
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? std::string() : line.substr(at);
}

std::string Unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

long Number(const std::string& s) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (end == s.c_str() || *end != 0) Fail("not a number: " + s);
  return v;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) Fail("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Tail(const fs::path& p, std::size_t bytes) {
  std::error_code ec;
  if (!fs::exists(p, ec)) return {};
  std::string s = ReadFile(p);
  return s.size() > bytes ? "..." + s.substr(s.size() - bytes) : s;
}

// In a child just forked: it ends with the runner, however that ends (a runner stopped by a
// signal left the console, its peers and the display running, each in a group of its own).
void EndWithRunner(pid_t runner) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != runner) _exit(126);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra, const fs::path& cwd,
            const fs::path& log) {
  const pid_t runner = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    EndWithRunner(runner);
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    for (const auto& e : env_extra) {
      const auto eq = e.find('=');
      if (eq == std::string::npos) ::unsetenv(e.c_str());
      else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    ::setpgid(0, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// How long the disk keeps a sync waiting while a program quits. A quit syncs what it writes,
// and where another program writes much at the same time (the test command's other build), a
// sync waits behind that program's data: the wait is the disk's, not the quit's. A file of its
// own in `folder` is synced over and over; what a sync takes beyond a quick one adds up.
class DiskWaits {
 public:
  explicit DiskWaits(const fs::path& folder) : path_(folder / ".disk-probe") {
    thread_ = std::thread([this] { Run(); });
  }
  ~DiskWaits() {
    stop_ = true;
    thread_.join();
    std::error_code ec;
    fs::remove(path_, ec);
  }
  DiskWaits(const DiskWaits&) = delete;
  DiskWaits& operator=(const DiskWaits&) = delete;
  // What the syncs have waited, the one under way included.
  int Ms() const {
    const Clock::rep since = syncing_since_.load();
    return static_cast<int>(waited_ms_.load() + (since != 0 ? Beyond(Clock::time_point(Clock::duration(since))) : 0));
  }

 private:
  static constexpr auto kQuick = std::chrono::milliseconds(20);
  // What a sync begun at `start` has taken beyond a quick one, in ms.
  static long long Beyond(Clock::time_point start) {
    const auto took = Clock::now() - start;
    return took > kQuick ? std::chrono::duration_cast<std::chrono::milliseconds>(took - kQuick).count() : 0;
  }
  void Run() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    for (std::uint8_t b = 0; !stop_; ++b) {
      const auto before = Clock::now();
      syncing_since_ = before.time_since_epoch().count();
      const bool synced = ::pwrite(fd, &b, 1, 0) == 1 && ::fsync(fd) == 0;
      waited_ms_ += Beyond(before);
      syncing_since_ = 0;
      if (!synced) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
  }
  fs::path path_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> waited_ms_{0};
  std::atomic<Clock::rep> syncing_since_{0};  // 0: no sync under way
  std::thread thread_;
};

// The program's control socket: one line out, one answer back.
class Control {
 public:
  ~Control() { Close(); }
  bool Connect(const fs::path& path) {
    Close();
    fd_ = sim::ConnectLocal(path.string(), nullptr);
    return fd_ >= 0;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }
  bool open() const { return fd_ >= 0; }
  // The answer, or nothing when the program did not answer in time (or is gone). Several
  // lines go in one write, so that the program takes them together (a double click's
  // presses, which a slow pass between them would put too far apart): the first error among
  // their answers, else the last.
  std::optional<std::string> Ask(const std::string& line, int timeout_ms) {
    if (fd_ < 0) return std::nullopt;
    const std::string out = line + "\n";
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
      Close();  // the program closed its end: it is on its way out
      return std::nullopt;
    }
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto lines = std::count(out.begin(), out.end(), '\n');
    std::optional<std::string> error;
    for (;;) {
      if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string answer = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (!error && answer.rfind("error", 0) == 0) error = answer;
        if (--lines == 0) return error ? *error : answer;
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      timeval tv{static_cast<time_t>(left / 1000), static_cast<suseconds_t>((left % 1000) * 1000)};
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        Close();
        return std::nullopt;
      }
    }
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

struct Options {
  fs::path build;
  fs::path source;
  fs::path work;
  fs::path file;
  bool xvfb = false;
};

class Runner {
 public:
  explicit Runner(Options o) : o_(std::move(o)) {
    // Sanitizer builds and loaded machines are slow: every wait scales with this.
    if (const char* s = std::getenv("SCENARIO_TIME_SCALE")) scale_ = std::max(1.0, std::atof(s));
    const fs::path cache = o_.build / "CMakeCache.txt";
    if (std::getenv("ASAN_OPTIONS") ||
        (fs::exists(cache) && ReadFile(cache).find("DK_SANITIZE:BOOL=ON") != std::string::npos))
      scale_ = std::max(scale_, 3.0);
  }
  ~Runner() { StopAll(); }

  int Run() {
    std::ifstream in(o_.file);
    if (!in) {
      std::fprintf(stderr, "scenario: cannot read %s\n", o_.file.c_str());
      return 2;
    }
    line_file_ = o_.file;
    try {
      const std::vector<Line> lines = ReadLines(o_.file, in);
      Prepare();
      began_ = Clock::now();
      for (const Line& line : lines) {
        line_file_ = line.file;
        line_no_ = line.no;
        std::string l = line.text;
        if (const auto hash = l.find_first_not_of(" \t"); hash == std::string::npos || l[hash] == '#') continue;
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        if (l == "end") {
          until_.reset();
          continue;
        }
        if (until_ && Clock::now() >= *until_) continue;
        current_ = l;
        Step(l);
      }
      CheckLog();
    } catch (const Failure& f) {
      std::fprintf(stderr, "%s:%d: %s\n  step: %s\n", line_file_.c_str(), line_no_, f.what(), current_.c_str());
      std::fprintf(stderr, "--- deskora's log (end) ---\n%s\n", Tail(o_.work / "deskora.log", 3000).c_str());
      // The screen as the failure left it, for a failure nobody watched.
      if (Alive()) {
        try {
          Screen("failed");
          std::fprintf(stderr, "the screen at the failure: %s\n", (o_.work / "failed.png").c_str());
        } catch (const std::exception&) {
        }
      }
      StopAll();
      return 1;
    }
    StopAll();
    std::printf("scenario %s: passed (%d steps)\n", o_.file.filename().c_str(), steps_);
    return 0;
  }

 private:
  struct Line {
    fs::path file;
    int no;
    std::string text;
  };
  // The file's lines, each "include NAME" replaced by the lines of NAME beside it: steps that
  // several scenarios share.
  static std::vector<Line> ReadLines(const fs::path& file, std::istream& in, int depth = 0) {
    std::vector<Line> lines;
    int no = 0;
    for (std::string l; std::getline(in, l);) {
      ++no;
      const auto w = Words(l);
      if (w.size() != 2 || w[0] != "include") {
        lines.push_back({file, no, l});
        continue;
      }
      const fs::path included = file.parent_path() / w[1];
      std::ifstream part(included);
      if (!part || depth > 4) Fail(file.string() + ":" + std::to_string(no) + ": cannot include " + w[1]);
      for (Line& inner : ReadLines(included, part, depth + 1)) lines.push_back(std::move(inner));
    }
    return lines;
  }

  int Ms(int ms) const { return static_cast<int>(ms * scale_); }

  // The time between the clicks of a double click in a window, well inside the program's.
  static constexpr int kClickGapMs = 80;

  void Prepare() {
    std::error_code ec;
    fs::remove_all(o_.work, ec);
    fs::create_directories(o_.work / "run");
    fs::permissions(o_.work / "run", fs::perms::owner_all, ec);
    // deskora's control socket and its shots live here: a folder only we can enter.
    fs::permissions(o_.work, fs::perms::owner_all, ec);
    root_ = o_.work / "tree";
    LayRunTree();
    if (o_.xvfb) StartXvfb();
    StartPeers();
  }

  // --- the run tree --------------------------------------------------------------------

  // lay_run_tree.sh runs once for each build of what it lays out, into a template under the
  // build (under a lock: scenarios start side by side); each scenario's tree is cloned from it,
  // the programs, libraries and fonts linked as the script links them, every other file
  // copied with the template's root renamed to the tree's own.
  void LayRunTree() {
    const fs::path templates = o_.build / "scenarios" / ".tree";
    fs::create_directories(templates);
    const fs::path lock_path = templates / "lock";
    const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) Fail("cannot open " + lock_path.string());
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct Unlock {
      int fd;
      ~Unlock() { ::close(fd); }
    } unlock{lock};
    const fs::path tree = templates / TreeKey();
    std::error_code ec;
    if (!fs::exists(tree / "laid", ec)) {
      for (const auto& old : fs::directory_iterator(templates))
        if (old.path().filename() != "lock") fs::remove_all(old.path(), ec);
      const std::string lay = "bash '" + (o_.source / "scripts/lay_run_tree.sh").string() + "' '" +
                              o_.build.string() + "' '" + tree.string() + "' > '" + (o_.work / "lay.log").string() +
                              "' 2>&1";
      if (std::system(lay.c_str()) != 0) {
        fs::remove_all(tree, ec);
        Fail("laying out the run tree failed:\n" + Tail(o_.work / "lay.log", 2000));
      }
      std::ofstream(tree / "laid") << "";
    }
    CloneTree(tree, root_);
  }

  // What the template is laid from: the build's run tree, the simulated console's programs,
  // the show's writer, and the script with what it reads. Any of them rebuilt or edited lays a
  // new one.
  std::string TreeKey() const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::string& s) {
      for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    };
    auto add = [&](const fs::path& p) {
      struct stat st {};
      if (::stat(p.c_str(), &st) != 0) return mix(p.string() + " none\n");
      mix(p.string() + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n");
    };
    std::vector<fs::path> dist;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(o_.build / "dist", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      dist.push_back(it->path());
    std::sort(dist.begin(), dist.end());
    for (const auto& p : dist) add(p);
    for (const char* p : {"simctl", "sim_surface_peer", "sim_midi_peer", "rehearsal_show"}) add(o_.build / "sim" / p);
    for (const char* p : {"lay_run_tree.sh", "settings_store.sh", "rehearse/console.sim"}) add(o_.source / "scripts" / p);
    add(o_.source / "sim/rehearsal_boards.cfg");
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(h));
    return key;
  }

  static bool LinkedInTree(const fs::path& p, const struct stat& st) {
    const std::string ext = p.extension().string();
    return (st.st_mode & S_IXUSR) || ext == ".so" || ext == ".ttf" || ext == ".otf";
  }

  static void CloneTree(const fs::path& from, const fs::path& to) {
    const std::string old_root = from.string(), new_root = to.string();
    std::error_code ec;
    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = it->path().lexically_relative(from);
      if (rel == "laid") continue;
      const fs::path dest = to / rel;
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) != 0) Fail("cannot read " + it->path().string());
      if (S_ISDIR(st.st_mode)) {
        fs::create_directories(dest);
      } else if (S_ISLNK(st.st_mode)) {
        fs::copy_symlink(it->path(), dest);
      } else if (LinkedInTree(it->path(), st)) {
        fs::create_hard_link(it->path(), dest, ec);
        if (ec) fs::copy_file(it->path(), dest);
      } else {
        std::string data = ReadFile(it->path());
        for (std::size_t at = 0; (at = data.find(old_root, at)) != std::string::npos; at += new_root.size())
          data.replace(at, old_root.size(), new_root);
        std::ofstream out(dest, std::ios::binary);
        out << data;
        if (!out.flush()) Fail("cannot write " + dest.string());
        fs::permissions(dest, static_cast<fs::perms>(st.st_mode & 07777), ec);
      }
    }
  }

  void StartXvfb() {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) Fail("pipe failed");
    const pid_t runner = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      EndWithRunner(runner);
      ::close(pipe_fds[0]);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(pipe_fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(pipe_fds[1]);
    xvfb_ = pid;
    std::string number;
    char c;
    timeval tv{10, 0};
    fd_set set;
    FD_ZERO(&set);
    FD_SET(pipe_fds[0], &set);
    while (::select(pipe_fds[0] + 1, &set, nullptr, nullptr, &tv) > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    ::close(pipe_fds[0]);
    if (number.empty()) Fail("Xvfb did not start");
    display_ = ":" + number;
  }

  fs::path SimDir() const { return root_ / "sim"; }

  // The simulated surface or MIDI device (the peer `base`), started when it is not running.
  void StartPeer(const std::string& base) {
    pid_t& pid = base == "surface" ? surface_ : midi_;
    if (pid > 0) return;
    fs::remove(SimDir() / (base + ".tty"));
    fs::remove(SimDir() / (base + ".sock"));
    pid = Spawn({(SimDir() / ("sim_" + base + "_peer")).string(), (SimDir() / (base + ".tty")).string(),
                 (SimDir() / (base + ".sock")).string()},
                {}, root_, o_.work / (base + ".log"));
    // A loaded machine can take seconds to run it; one that ended says why in its log.
    int status = 0;
    bool ended = false;
    const bool up = WaitFor(
        [&] {
          ended = ended || ::waitpid(pid, &status, WNOHANG) == pid;
          return ended || fs::exists(SimDir() / (base + ".sock"));
        },
        Ms(30000));
    if (!up || ended) {
      if (ended) pid = -1;
      Fail("the simulated " + base + (ended ? " ended as it started" : " did not start within 30 s") +
           "; its log:\n" + ReadFile(o_.work / (base + ".log")));
    }
  }

  void StopPeer(pid_t& pid) {
    if (pid <= 0) return;
    // A frozen display's server takes the end only once running, so it is woken first: a
    // SIGCONT after the end would drop the stop with which a sanitizer's leak check, begun
    // at that end, halts the program, and the check would wait for that stop forever.
    ::kill(pid, SIGCONT);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = 0;
  }

  // Those a `peer ... away` took away stay away, over a start too, until `peer ... back`.
  void StartPeers() {
    for (const char* base : {"surface", "midi"})
      if (!away_.count(base)) StartPeer(base);
  }

  // deskora, or with `program` another program of the run tree (a service tool), in its
  // folder. On a frozen display the program blocks opening it: the step returns once it
  // runs and has taken its data folder (when it is deskora; the quit signals are its own
  // from there on).
  void Start(const std::vector<std::string>& args, const std::string& program = "DESKORA/deskora") {
    if (Alive()) Fail("deskora is already running");
    StartPeers();
    const fs::path socket = o_.work / "control.sock";
    fs::remove(socket);
    const fs::path path = TreePath(program);
    if (!fs::exists(path)) Fail("no program " + program + " in the run tree");
    std::vector<std::string> argv{path.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                 "XDG_RUNTIME_DIR=" + (o_.work / "run").string(), "DESKORA_CONTROL=" + socket.string(),
                                 // A file step outside a declared operation ends the program.
                                 "DESKORA_STRICT_FILE_OPS=1"};
    env.insert(env.end(), extra_env_.begin(), extra_env_.end());
    if (o_.xvfb) {
      env.push_back("DISPLAY=" + display_);
      env.push_back("DESKORA_PRESENTER");  // unset: the display is used
    } else {
      env.push_back("DESKORA_PRESENTER=headless");
    }
    deskora_ = Spawn(argv, env, path.parent_path(), o_.work / "deskora.log");
    exited_ = false;
    if (frozen_) {
      if (program == "DESKORA/deskora" && !WaitFor([&] { return HoldsAFileLock(deskora_) || !Alive(); }, Ms(10000)))
        Fail("deskora did not take its data folder");
      return;
    }
    // The socket file stands a moment before it listens.
    // A start stopped at one of its own disk steps ends before it draws: `expect exit`
    // says what is expected of it.
    const auto stopped = [&] {
      return StopsAtAStep() && WaitFor([&] { return !Alive(); }, Ms(5000)) && WIFEXITED(exit_status_) &&
             WEXITSTATUS(exit_status_) == kStoppedAtStep;
    };
    if (!WaitFor([&] { return (fs::exists(socket) && control_.Connect(socket)) || !Alive(); }, Ms(30000)) || !Alive()) {
      if (stopped()) return;
      Fail("deskora did not open its control socket (" + ExitText() + ")");
    }
    if (StopsAtAStep()) {
      const auto answer = control_.Ask("sync", Ms(60000));
      if (!answer && stopped()) return;
      if (!answer || answer->rfind("error", 0) == 0) Fail("deskora did not draw its first screen (" + ExitText() + ")");
    } else {
      Ask("sync", 60000);
    }
    if (o_.xvfb) FindWindow();
  }

  // Whether the starts that follow stop before a disk step (env DESKORA_STOP_AT_STEP=..).
  bool StopsAtAStep() const {
    bool set = false;
    for (const std::string& e : extra_env_) {
      if (e == "DESKORA_STOP_AT_STEP") set = false;
      if (e.rfind("DESKORA_STOP_AT_STEP=", 0) == 0) set = true;
    }
    return set;
  }
  // deskora's exit code when it stops there, as a power cut would stop it.
  static constexpr int kStoppedAtStep = 86;

  // Whether `pid` holds a lock of the kernel's file locks (deskora's data folder).
  static bool HoldsAFileLock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    const std::string id = " " + std::to_string(pid) + " ";
    for (std::string l; std::getline(locks, l);)
      if (l.find(id) != std::string::npos) return true;
    return false;
  }

  // The window's pixels as the display shows them, scaled back to the screen's (its size).
  plat::gfx::Image WindowPicture(plat::gfx::Size screen) {
    if (frozen_) Fail("the display is frozen: the window cannot be read");
    Display* d = XOpenDisplay(display_.c_str());
    if (!d) Fail("cannot open the display " + display_);
    struct Close {
      Display* d;
      ~Close() { XCloseDisplay(d); }
    } close{d};
    const Window w = static_cast<Window>(std::stoul(window_));
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) Fail("no window " + window_);
    const int scale = screen.width > 0 ? a.width / screen.width : 0;
    if (scale < 1 || a.height / scale < screen.height) Fail("the window is smaller than the screen");
    XImage* x = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!x) Fail("cannot read the window");
    plat::gfx::Image out(screen.width, screen.height);
    for (int y = 0; y < screen.height; ++y)
      for (int i = 0; i < screen.width; ++i)
        out.Row(y)[i] = 0xFF000000u | static_cast<std::uint32_t>(XGetPixel(x, i * scale, y * scale) & 0xFFFFFFu);
    XDestroyImage(x);
    return out;
  }

  void FindWindow() {
    const std::string out = Capture("xdotool search --sync --onlyvisible --pid " + std::to_string(deskora_));
    std::istringstream in(out);
    in >> window_;
    if (window_.empty()) Fail("no window of deskora on " + display_);
  }

  std::string Capture(const std::string& command) {
    const std::string full = "DISPLAY=" + display_ + " timeout 20 " + command + " 2>&1";
    FILE* p = ::popen(full.c_str(), "r");
    if (!p) Fail("cannot run " + command);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    return out;
  }

  void X(const std::string& args) {
    // Input to a program that has ended says so, not that xdotool failed.
    if (!Alive()) Fail("deskora is not running (" + ExitText() + ")");
    const std::string full = "DISPLAY=" + display_ + " timeout 20 xdotool " + args + " >/dev/null 2>&1";
    if (std::system(full.c_str()) != 0) Fail("xdotool " + args + " failed");
  }

  bool Alive() {
    if (deskora_ <= 0 || exited_) return false;
    int status = 0;
    const pid_t r = ::waitpid(deskora_, &status, WNOHANG);
    if (r == deskora_) {
      exited_ = true;
      exit_status_ = status;
      return false;
    }
    return true;
  }

  std::string Ask(const std::string& line, int timeout_ms = 20000) {
    if (!Alive()) Fail("deskora is not running (" + ExitText() + ")");
    const auto answer = control_.Ask(line, Ms(timeout_ms));
    if (!answer) Fail(Alive() ? "deskora did not answer \"" + line + "\" in time" : "deskora ended (" + ExitText() + ")");
    if (answer->rfind("error", 0) == 0) Fail("deskora: " + *answer);
    return *answer;
  }

  std::string ExitText() const {
    if (!exited_) return "running";
    if (WIFEXITED(exit_status_)) return "exit code " + std::to_string(WEXITSTATUS(exit_status_));
    if (WIFSIGNALED(exit_status_)) return std::string("killed by ") + strsignal(WTERMSIG(exit_status_));
    return "ended";
  }

  // Until the program has taken every input and drawn; an input that ends the program (its
  // control socket closes) is no failure here: the checks that follow say what they expect.
  void Sync() {
    if (o_.xvfb) std::this_thread::sleep_for(std::chrono::milliseconds(Ms(150)));
    if (held_) return;  // what was sent waits for deskora to go on
    if (!Alive() || !control_.open()) return;
    const auto answer = control_.Ask("sync", Ms(20000));
    if (answer) {
      if (answer->rfind("error", 0) == 0) Fail("deskora: " + *answer);
      return;
    }
    if (control_.open() && Alive()) Fail("deskora did not answer \"sync\" in time");
  }

  // --- input ---------------------------------------------------------------------------

  static std::string XKey(const std::string& combo) {
    static const std::map<std::string, std::string> names{
        {"return", "Return"}, {"enter", "Return"}, {"escape", "Escape"}, {"esc", "Escape"},   {"tab", "Tab"},
        {"backspace", "BackSpace"}, {"delete", "Delete"}, {"insert", "Insert"}, {"home", "Home"}, {"end", "End"},
        {"pageup", "Prior"}, {"pagedown", "Next"}, {"up", "Up"}, {"down", "Down"}, {"left", "Left"},
        {"right", "Right"}, {"space", "space"}, {"shift", "shift"}, {"ctrl", "ctrl"}, {"alt", "alt"}};
    std::string out;
    std::size_t start = 0;
    while (start <= combo.size()) {
      std::size_t plus = combo.find('+', start == 0 ? 0 : start);
      if (plus == start) plus = combo.find('+', start + 1);
      std::string part = combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      std::string lower;
      for (char c : part) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!out.empty()) out += "+";
      if (auto it = names.find(lower); it != names.end()) out += it->second;
      else if (part.size() == 1) out += std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(part[0]))));
      else out += part;  // F1 ...
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
    return out;
  }

  static std::string XButton(const std::string& button) {
    return button == "right" ? "3" : button == "middle" ? "2" : "1";
  }

  void Mouse(const std::string& what, int x, int y, const std::string& button) {
    if (o_.xvfb) {
      const std::string b = XButton(button);
      std::string command = "mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y);
      if (what == "down") command += " mousedown " + b;
      if (what == "up") command += " mouseup " + b;
      X(command);
      return;
    }
    if (what == "move") Ask("move " + std::to_string(x) + " " + std::to_string(y));
    else Ask(what + " " + std::to_string(x) + " " + std::to_string(y) + " " + button);
  }

  void Click(int x, int y, const std::string& button, int count) {
    if (o_.xvfb) {
      // One xdotool for the move and every click: a program started per press would put a
      // loaded machine's start-up time between the clicks of a double click.
      X("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
        std::to_string(count) + " --delay " + std::to_string(kClickGapMs) + " " + XButton(button));
      return Sync();
    }
    Mouse("move", x, y, button);
    Ask(Presses(x, y, button, count));
    Sync();
  }

  // The lines of `count` clicks, sent together: a double click's presses are then as close as
  // an operator's, however slow deskora's passes.
  static std::string Presses(int x, int y, const std::string& button, int count) {
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + " " + button;
    std::string lines;
    for (int i = 0; i < count; ++i) lines += std::string(i ? "\n" : "") + "down" + at + "\nup" + at;
    return lines;
  }

  // A click and, `gap_ms` later, a double click on the same spot, with no sync between: the
  // gesture takes the operator's time, not the program's.
  void ClickThenDoubleClick(int x, int y, int gap_ms) {
    if (o_.xvfb) {
      const std::string at = "mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y);
      X(at + " click 1 sleep " + std::to_string(gap_ms / 1000.0) + " click --repeat 2 --delay " +
        std::to_string(kClickGapMs) + " 1");
      return Sync();
    }
    Mouse("move", x, y, "left");
    Ask(Presses(x, y, "left", 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    Ask(Presses(x, y, "left", 2));
    Sync();
  }

  // --- files ---------------------------------------------------------------------------

  fs::path TreePath(const std::string& p) const { return root_ / p; }

  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const char* dir : {"DESKORA", "config"}) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(root_ / dir, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const auto rel = fs::relative(it->path(), root_).string();
        if (rel == "DESKORA/deskora") continue;
        files[rel] = ReadFile(it->path());
      }
    }
    return files;
  }

  std::string Field(const std::string& path, const std::string& type, long offset, long length = 0) {
    const std::string data = ReadFile(TreePath(path));
    int size = 0;
    if (type == "bytes") size = static_cast<int>(length);
    else if (type == "u8") size = 1;
    else if (type == "u16" || type == "i16") size = 2;
    else if (type == "u32" || type == "i32") size = 4;
    else Fail("unknown field type " + type);
    if (offset < 0 || static_cast<std::size_t>(offset + size) > data.size())
      Fail(path + " has " + std::to_string(data.size()) + " bytes: no field at " + std::to_string(offset));
    if (type == "bytes") return Hex(data.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(offset + i)]);
    long value = static_cast<long>(v);
    if (type == "i16") value = static_cast<std::int16_t>(v);
    if (type == "i32") value = static_cast<std::int32_t>(v);
    return std::to_string(value);
  }

  plat::gfx::Image Screen(const std::string& name) {
    const fs::path p = o_.work / (name + ".png");
    Ask("shot " + p.string());
    auto img = plat::gfx::LoadImageFile(p.string());
    if (!img.ok()) Fail("cannot read the screen: " + img.error());
    return std::move(img.value());
  }

  static int RegionDiff(const plat::gfx::Image& a, int ax, int ay, const plat::gfx::Image& b, int bx, int by, int w,
                        int h) {
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in_a = ax + x < a.width() && ay + y < a.height();
        const bool in_b = bx + x < b.width() && by + y < b.height();
        if (!in_a || !in_b || ((a.Row(ay + y)[ax + x] ^ b.Row(by + y)[bx + x]) & 0xFFFFFF)) ++differ;
      }
    return differ;
  }

  // --- steps ---------------------------------------------------------------------------

  void Step(const std::string& line) {
    ++steps_;
    const auto w = Words(line);
    const std::string& verb = w[0];
    auto arg = [&](std::size_t i) -> const std::string& {
      if (i >= w.size()) Fail("missing argument " + std::to_string(i));
      return w[i];
    };
    auto num = [&](std::size_t i) { return static_cast<int>(Number(arg(i))); };
    if (verb == "use") return;  // how ctest runs it
    if (verb == "until") {  // until MS ... end: those steps only while the scenario is younger than MS
      until_ = began_ + std::chrono::milliseconds(num(1));
      return;
    }
    if (verb == "env") {
      extra_env_.push_back(arg(1));
      return;
    }
    if (verb == "start") return Start({w.begin() + 1, w.end()});
    if (verb == "launch") return Start({w.begin() + 2, w.end()}, arg(1));
    if (verb == "restart") {
      if (Alive() && !WaitFor([&] { return !Alive(); }, Ms(10000))) Fail("deskora is still running");
      return Start({w.begin() + 1, w.end()});
    }
    if (verb == "key" || verb == "keydown" || verb == "keyup") {  // several keys: one after the other
      std::string combos;
      for (std::size_t i = 1; i < std::max<std::size_t>(w.size(), 2); ++i) {
        if (!o_.xvfb) Ask(verb + " " + arg(i));
        combos += " " + XKey(arg(i));
      }
      if (o_.xvfb) X(verb + " --window " + window_ + combos);
      return Sync();
    }
    if (verb == "type") {
      const std::string text = Unquote(RestAfter(line, 1));
      if (o_.xvfb) X("type --delay 30 --window " + window_ + " '" + text + "'");
      else Ask("type " + text);
      return Sync();
    }
    if (verb == "click" || verb == "rclick" || verb == "dclick") {
      std::string button = w.size() > 3 ? w[3] : "left";
      if (verb == "rclick") button = "right";
      return Click(num(1), num(2), button, verb == "dclick" ? 2 : 1);
    }
    if (verb == "click-dclick") return ClickThenDoubleClick(num(1), num(2), num(3));
    if (verb == "press" || verb == "release") {
      const std::string button = w.size() > 3 ? w[3] : "left";
      if (!o_.xvfb) Mouse("move", num(1), num(2), button);  // xdotool moves with the press
      Mouse(verb == "press" ? "down" : "up", num(1), num(2), button);
      return Sync();
    }
    if (verb == "move") {
      Mouse("move", num(1), num(2), "left");
      return Sync();
    }
    if (verb == "drag") {
      const std::string button = w.size() > 5 ? w[5] : "left";
      const int x0 = num(1), y0 = num(2), x1 = num(3), y1 = num(4);
      if (!o_.xvfb) Mouse("move", x0, y0, button);
      Mouse("down", x0, y0, button);
      Sync();
      constexpr int kSteps = 8;
      for (int i = 1; i <= kSteps; ++i) {
        Mouse("move", x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps, button);
        Ask("passes 1");
      }
      Mouse("up", x1, y1, button);
      return Sync();
    }
    if (verb == "wheel") {
      if (o_.xvfb) {
        const int n = num(3);
        std::string command = "mousemove --window " + window_ + " " + arg(1) + " " + arg(2);
        if (n != 0) command += " click --repeat " + std::to_string(std::abs(n)) + " " + (n > 0 ? "4" : "5");
        X(command);
      } else {
        Ask("wheel " + arg(1) + " " + arg(2) + " " + arg(3));
      }
      return Sync();
    }
    if (verb == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(num(1)));
      return;
    }
    if (verb == "passes") {
      Ask("passes " + arg(1), 20000 + num(1) * 200);
      return;
    }
    if (verb == "sync") return Sync();
    if (verb == "sim") {
      const std::string device = arg(1);
      if (device != "surface" && device != "midi" && device != "board") Fail("no simulated device " + device);
      last_sim_ = {device, RestAfter(line, 2)};
      return AskSim();
    }
    if (verb == "signal") {  // signal NAME... [if running]: several together, as a shut-down sends them
      // "if running": a signal meant for a quit under way, which a loaded machine may have
      // seen end already (a display that answers late is not waited for).
      const bool if_running = w.size() > 3 && w[w.size() - 2] == "if" && w.back() == "running";
      if (if_running && !Alive()) {
        std::printf("%s:%d: not sent: the program had ended (%s)\n", line_file_.filename().c_str(), line_no_,
                    ExitText().c_str());
        return;
      }
      if (!Alive()) Fail("deskora is not running (" + ExitText() + ")");
      std::vector<int> signals;
      for (std::size_t i = 1; i < std::max<std::size_t>(w.size() - (if_running ? 2 : 0), 2); ++i) {
        const std::string& s = arg(i);
        const int sig = s == "TERM" ? SIGTERM : s == "INT" ? SIGINT : s == "HUP" ? SIGHUP : s == "KILL" ? SIGKILL : 0;
        if (sig != 0) signals.push_back(sig);
        else if (!HoldSignal(s, signals)) Fail("unknown signal " + s);
      }
      for (int sig : signals) ::kill(deskora_, sig);
      return;
    }
    if (verb == "peer") {  // peer surface|midi away|back: the device unplugged, then there again
      const std::string device = arg(1);
      if ((device != "surface" && device != "midi") || (arg(2) != "away" && arg(2) != "back"))
        Fail("peer surface|midi away|back");
      if (arg(2) == "back") {
        away_.erase(device);
        return StartPeer(device);
      }
      away_.insert(device);
      StopPeer(device == "surface" ? surface_ : midi_);
      return;
    }
    // display gone [frozen]|frozen|resumed: the X server ends (`frozen`: killed as it stands,
    // stopped or not, as a hung server is), stops answering, answers again
    if (verb == "display") {
      if ((arg(1) != "gone" && arg(1) != "frozen" && arg(1) != "resumed") || xvfb_ <= 0 ||
          (w.size() > 2 && (arg(1) != "gone" || arg(2) != "frozen")))
        Fail("display gone [frozen]|frozen|resumed needs a scenario in a window");
      if (arg(1) == "frozen") {
        ::kill(xvfb_, SIGSTOP);  // the window stays; the server answers nothing until resumed
        frozen_ = true;
      } else if (arg(1) == "resumed") {
        ::kill(xvfb_, SIGCONT);
        frozen_ = false;
      } else {
        if (w.size() < 3) ::kill(xvfb_, SIGCONT);
        ::kill(xvfb_, SIGKILL);
        ::waitpid(xvfb_, nullptr, 0);
        xvfb_ = 0;
        frozen_ = false;
        o_.xvfb = false;  // what follows (a restart) runs without a window
      }
      return;
    }
    if (verb == "keep") {
      kept_[arg(1)] = reply_;
      return;
    }
    if (verb == "mark") {
      marks_[arg(1)] = Snapshot();
      return;
    }
    if (verb == "shot") {
      Screen(arg(1));
      return;
    }
    if (verb == "shots") {
      // Started on a fixed beat, not a fixed gap after each picture: a slow picture does not
      // stretch the span, and a beat shorter than a blinking lamp's state catches both states.
      const int count = num(2), beat = num(3);
      if (count < 1 || beat < 1) Fail("shots needs NAME COUNT MS");
      auto due = std::chrono::steady_clock::now();
      for (int n = 1; n <= count; ++n) {
        std::this_thread::sleep_until(due);
        due += std::chrono::milliseconds(beat);
        // Saved, not read back here: the comparison reads them.
        const fs::path shot = o_.work / (arg(1) + std::to_string(n) + ".png");
        if (const std::string answer = Ask("shot " + shot.string()); answer != "ok") Fail("no shot: " + answer);
      }
      return;
    }
    if (verb == "run") return RunCommand(RestAfter(line, 1));
    if (verb == "expect") return Expect(line, w);
    if (verb == "await") return Await(line, w);
    Fail("unknown step " + verb);
  }

  // The last sim command again; its answer is kept for the reply checks.
  void AskSim() {
    std::string reply, error;
    if (!sim::AskLocal((SimDir() / (last_sim_.first + ".sock")).string(), last_sim_.second, reply, &error))
      Fail("simctl " + last_sim_.first + ": " + error);
    reply_ = reply;
  }

  // A shell command in the work folder, for files deskora is to read; its output goes to
  // run.log there. A non-zero exit, or a minute without an end, fails the step.
  void RunCommand(const std::string& command) {
    if (command.empty()) Fail("run needs a command");
    const fs::path log = o_.work / "run.log";
    const pid_t pid = Spawn({"/bin/sh", "-c", command},
                            {"SCENARIO_DIR=" + o_.file.parent_path().string(), "SCENARIO_WORK=" + o_.work.string(),
                             "SCENARIO_TREE=" + root_.string(), "SCENARIO_DATA=" + (root_ / "DESKORA/FILES12J").string(),
                             "SCENARIO_CONFIG=" + (root_ / "config").string(),
                             // The command's own waits stretch as the scenario's do.
                             "SCENARIO_TIME_SCALE=" + std::to_string(scale_)},
                            o_.work, log);
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, Ms(60000));
    if (!ended) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      Fail("the command did not end within a minute:\n" + Tail(log, 2000));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the command failed:\n" + Tail(log, 2000));
  }

  // A check repeated until it holds: in a window the display's input reaches the program
  // with no sync to say when, and a loaded machine may take a second to draw the answer.
  // "within MS" at the end bounds it (stretched as every wait is); a reply check asks the
  // last sim command again each time.
  void Await(const std::string& line, const std::vector<std::string>& w) {
    int ms = 10000;
    std::string check = line;
    std::vector<std::string> words = w;
    if (words.size() > 3 && words[words.size() - 2] == "within") {
      ms = static_cast<int>(Number(words.back()));
      words.resize(words.size() - 2);
      check = check.substr(0, check.rfind("within"));
      while (!check.empty() && check.back() == ' ') check.pop_back();
    }
    const bool reply = words.size() > 1 && words[1] == "reply";
    const auto asked = std::chrono::steady_clock::now();
    const auto until = asked + std::chrono::milliseconds(Ms(ms));
    const int step = ms < 2000 ? 50 : 200;
    for (;;) {
      try {
        if (reply && !last_sim_.first.empty()) AskSim();
        Expect(check, words);
        // The board answers between deskora's port calls, so a change can be seen half
        // written (a recall's first rows); what is kept or compared after it is the answer
        // once the pass that made the change has ended.
        if (reply && words.size() > 4 && words[2] == "lines" && words[4] == "changed" && !last_sim_.first.empty()) {
          Ask("passes 3", 20000);
          AskSim();
          Expect(check, words);
        }
        std::printf("%s:%d: held after %lld ms\n", line_file_.filename().c_str(), line_no_,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - asked)
                                               .count()));
        return;
      } catch (const Failure&) {
        if (std::chrono::steady_clock::now() >= until || !Alive()) throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(step));
    }
  }

  void Expect(const std::string& line, const std::vector<std::string>& w) {
    auto arg = [&](std::size_t i) -> const std::string& {
      if (i >= w.size()) Fail("missing argument " + std::to_string(i));
      return w[i];
    };
    const std::string& what = arg(1);
    if (what == "alive") {
      if (!Alive()) Fail("deskora is not running (" + ExitText() + ")");
      return;
    }
    if (what == "exit") {
      const int code = static_cast<int>(Number(arg(2)));
      const int within = w.size() > 4 && w[3] == "within" ? static_cast<int>(Number(w[4])) : 10000;
      // The time is the operator's: a slow build only stretches it, and a disk that keeps the
      // quit's syncs waiting behind another program's writing adds its wait.
      const auto asked = Clock::now();
      const DiskWaits disk(o_.work);
      const auto disk_text = [](int ms) { return ms > 0 ? ", the disk's syncs waiting " + std::to_string(ms) + " ms" : std::string(); };
      for (int waited = 0; Alive(); std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        waited = disk.Ms();
        if (Clock::now() - asked > std::chrono::milliseconds(Ms(within) + waited))
          Fail("deskora still running after " + std::to_string(within) + " ms" + disk_text(waited));
      }
      control_.Close();
      std::printf("%s:%d: deskora ended (%s) after %lld ms%s\n", line_file_.filename().c_str(), line_no_,
                  ExitText().c_str(),
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count()),
                  disk_text(disk.Ms()).c_str());
      if (!WIFEXITED(exit_status_) || WEXITSTATUS(exit_status_) != code)
        Fail("expected exit code " + std::to_string(code) + ", found " + ExitText());
      return;
    }
    if (what == "process") {  // expect process PATH running: a program of the run tree, started by deskora
      if (arg(3) != "running") Fail("expect process PATH running");
      const fs::path program = TreePath(arg(2));
      if (!WaitFor([&] { return !TreeProcesses(program).empty(); }, Ms(5000))) Fail(arg(2) + " is not running");
      return;
    }
    if (what == "files") {  // expect files unchanged since NAME
      if (arg(2) != "unchanged" || arg(3) != "since") Fail("expect files unchanged since NAME");
      const auto it = marks_.find(arg(4));
      if (it == marks_.end()) Fail("no mark " + arg(4));
      const auto now = Snapshot();
      std::string diff;
      for (const auto& [name, bytes] : it->second) {
        auto n = now.find(name);
        if (n == now.end()) diff += "  removed " + name + "\n";
        else if (n->second != bytes) diff += "  changed " + name + FirstDifference(bytes, n->second) + "\n";
      }
      for (const auto& [name, bytes] : now)
        if (!it->second.count(name)) diff += "  added " + name + "\n";
      if (!diff.empty()) Fail("files changed since " + arg(4) + ":\n" + diff);
      return;
    }
    if (what == "file") {
      const std::string path = arg(2);
      const std::string& kind = arg(3);
      if (kind == "exists" || kind == "absent") {
        const bool there = fs::exists(TreePath(path));
        if (there != (kind == "exists")) Fail(path + (there ? " exists" : " does not exist"));
        return;
      }
      if (kind == "size") {
        const auto size = fs::file_size(TreePath(path));
        if (static_cast<long>(size) != Number(arg(4))) Fail(path + " has " + std::to_string(size) + " bytes");
        return;
      }
      if (kind == "unchanged" || kind == "changed") {  // expect file PATH [un]changed since NAME
        const auto it = marks_.find(arg(5));
        if (it == marks_.end()) Fail("no mark " + arg(5));
        const auto before = it->second.find(path);
        const bool there = fs::exists(TreePath(path));
        const bool want_change = kind == "changed";
        if (before == it->second.end()) {
          if (there != want_change) Fail(path + (there ? " was added" : " is not there"));
          return;
        }
        if (!there) Fail(path + " was removed");
        const std::string now = ReadFile(TreePath(path));
        if (now != before->second && !want_change) Fail(path + " changed" + FirstDifference(before->second, now));
        if (now == before->second && want_change) Fail(path + " is unchanged");
        return;
      }
      if (kind == "has" || kind == "lacks") {
        const std::string text = Unquote(RestAfter(line, 4));
        const bool found = ReadFile(TreePath(path)).find(text) != std::string::npos;
        if (found != (kind == "has")) Fail(path + (found ? " holds " : " does not hold ") + "\"" + text + "\"");
        return;
      }
      // expect file PATH TYPE OFFSET [LEN] == VALUE
      const bool bytes = kind == "bytes";
      const long offset = Number(arg(4));
      const long length = bytes ? Number(arg(5)) : 0;
      const std::size_t op = bytes ? 6 : 5;
      const std::string found = Field(path, kind, offset, length);
      std::string want = arg(op + 1);
      if (!bytes) want = std::to_string(Number(want));
      else
        for (auto& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const bool equal = found == want;
      if (arg(op) == "==" ? !equal : arg(op) == "!=" ? equal : true)
        Fail(path + " " + kind + " at " + std::to_string(offset) + " is " + found + " (expected " + arg(op) + " " + want + ")");
      return;
    }
    if (what == "reply" && arg(2) == "lines") {  // expect reply lines PREFIX unchanged|changed since NAME
      const auto it = kept_.find(arg(6));
      const bool want_change = arg(4) == "changed";
      if ((arg(4) != "unchanged" && !want_change) || arg(5) != "since" || it == kept_.end())
        Fail("expect reply lines PREFIX unchanged|changed since KEPT");
      const std::string prefix = arg(3);
      auto lines = [&](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
          if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
      };
      const auto before = lines(it->second), now = lines(reply_);
      std::string diff;
      for (std::size_t i = 0; i < std::max(before.size(), now.size()); ++i) {
        const std::string a = i < before.size() ? before[i] : "(none)", b = i < now.size() ? now[i] : "(none)";
        if (a != b) diff += "  was: " + a.substr(0, 120) + "\n  now: " + b.substr(0, 120) + "\n";
      }
      if (want_change && (diff.empty() || now.empty())) Fail("lines \"" + prefix + "\" unchanged since " + arg(6));
      if (!want_change && !diff.empty()) Fail("lines \"" + prefix + "\" changed since " + arg(6) + ":\n" + diff);
      return;
    }
    if (what == "reply") {  // the last sim answer
      const std::string& how = arg(2);
      const std::string text = Unquote(RestAfter(line, 3));
      const bool found = reply_.find(text) != std::string::npos;
      if ((how == "has" && !found) || (how == "lacks" && found) || (how == "is" && reply_ != text) ||
          (how != "has" && how != "lacks" && how != "is"))
        Fail("the device answered:\n" + reply_);
      return;
    }
    if (what == "log") {  // deskora's standard output and error so far
      const std::string& how = arg(2);
      const std::string text = Unquote(RestAfter(line, 3));
      const bool found = Tail(o_.work / "deskora.log", 1 << 24).find(text) != std::string::npos;
      if ((how == "has") != found) Fail(std::string("the log ") + (found ? "holds" : "does not hold") + " \"" + text + "\"");
      return;
    }
    if (what == "screen" || what == "window") {
      // expect screen X Y W H == FILE | != FILE | changed since SHOT | unchanged since SHOT;
      // "window": the region as the display shows it in the window
      const int x = static_cast<int>(Number(arg(2))), y = static_cast<int>(Number(arg(3)));
      const int wd = static_cast<int>(Number(arg(4))), ht = static_cast<int>(Number(arg(5)));
      plat::gfx::Image now = Screen("screen-line" + std::to_string(line_no_));
      if (what == "window") {
        now = WindowPicture(now.size());
        (void)plat::gfx::SavePng((o_.work / ("window-line" + std::to_string(line_no_) + ".png")).string(), now);
      }
      const std::string& how = arg(6);
      plat::gfx::Image ref;
      int rx = x, ry = y;
      if (how == "==" || how == "!=") {
        const fs::path p = o_.file.parent_path() / arg(7);
        if (!fs::exists(p) && how == "==" && std::getenv("SCENARIO_SAVE_PICTURES")) {
          // Making a reference picture: the region as it stands, to be looked at and committed.
          plat::gfx::Image cut(wd, ht);
          for (int j = 0; j < ht; ++j)
            for (int i = 0; i < wd; ++i) cut.Row(j)[i] = now.Row(y + j)[x + i];
          plat::gfx::SavePng(p.string(), cut);
          return;
        }
        auto img = plat::gfx::LoadImageFile(p.string());
        if (!img.ok()) Fail("cannot read " + p.string() + ": " + img.error());
        ref = std::move(img.value());
        rx = ry = 0;
      } else {
        if (!fs::exists(o_.work / (arg(8) + ".png"))) Fail("no shot " + arg(8));
        auto img = plat::gfx::LoadImageFile((o_.work / (arg(8) + ".png")).string());
        if (!img.ok()) Fail("cannot read shot " + arg(8));
        ref = std::move(img.value());
      }
      const int differ = RegionDiff(now, x, y, ref, rx, ry, wd, ht);
      const bool same = differ == 0;
      const bool want_same = how == "==" || how == "unchanged";
      if (same != want_same)
        Fail("the region " + std::to_string(wd) + "x" + std::to_string(ht) + " at " + std::to_string(x) + "," +
             std::to_string(y) + (same ? " is the same" : " differs in " + std::to_string(differ) + " pixels") +
             " (screen saved as screen-line" + std::to_string(line_no_) + ".png)");
      return;
    }
    Fail("unknown check " + what);
  }

  static std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return " (size " + std::to_string(a.size()) + " -> " + std::to_string(b.size()) + ")";
    std::size_t first = 0, count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        if (count++ == 0) first = i;
      }
    return " (" + std::to_string(count) + " bytes differ, the first at offset " + std::to_string(first) + ": " +
           Hex(a.substr(first, 1)) + " -> " + Hex(b.substr(first, 1)) + ")";
  }

  void CheckLog() {
    const std::string log = Tail(o_.work / "deskora.log", 1 << 24);
    for (const char* bad : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "unhandled exception"})
      if (log.find(bad) != std::string::npos) Fail(std::string("deskora's log reports \"") + bad + "\"");
  }

  // The processes running a program of this run tree (PATH, or any when empty), but deskora
  // and the peers the runner started itself.
  std::vector<pid_t> TreeProcesses(const fs::path& program = {}) const {
    std::vector<pid_t> found;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(name));
      if (pid == deskora_ || pid == surface_ || pid == midi_) continue;
      std::error_code link_ec;
      const fs::path exe = fs::read_symlink(it->path() / "exe", link_ec);
      if (link_ec) continue;
      const bool match = program.empty() ? exe.string().rfind(root_.string() + "/", 0) == 0 : exe == program;
      if (match) found.push_back(pid);
    }
    return found;
  }

  void StopAll() {
    control_.Close();
    if (Alive()) {
      ::kill(deskora_, SIGKILL);
      ::waitpid(deskora_, nullptr, 0);
      exited_ = true;
    }
    // What deskora started (the firmware loader on its hand-over) goes with the scenario.
    if (!root_.empty())
      for (pid_t pid : TreeProcesses()) ::kill(pid, SIGKILL);
    for (pid_t* p : {&surface_, &midi_, &xvfb_}) StopPeer(*p);
  }

  Options o_;
  double scale_ = 1.0;
  fs::path root_;
  Control control_;
  pid_t deskora_ = 0, surface_ = 0, midi_ = 0, xvfb_ = 0;
  std::set<std::string> away_;
  bool exited_ = false;
  // Set (NAME=VALUE) or unset (NAME) for the starts that follow, in order.
  std::vector<std::string> extra_env_;
  int exit_status_ = 0;
  std::string display_, window_;
  std::string reply_;
  std::pair<std::string, std::string> last_sim_;  // device, command
  bool frozen_ = false;                           // the X server is stopped

  // --- deskora held (signal STOP) ------------------------------------------------------
  // Held, it takes nothing in until it goes on (signal CONT): input through the display
  // waits in its connection, and the input steps do not wait for it to be taken.
  bool HoldSignal(const std::string& name, std::vector<int>& signals) {
    if (name != "STOP" && name != "CONT") return false;
    held_ = name == "STOP";
    signals.push_back(held_ ? SIGSTOP : SIGCONT);
    return true;
  }
  bool held_ = false;
  std::map<std::string, std::string> kept_;
  std::map<std::string, std::map<std::string, std::string>> marks_;
  fs::path line_file_;
  int line_no_ = 0;
  int steps_ = 0;
  std::string current_;
  Clock::time_point began_;
  std::optional<Clock::time_point> until_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "scenario: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--build") o.build = next();
    else if (a == "--source") o.source = next();
    else if (a == "--work") o.work = next();
    else if (a == "--display") o.xvfb = next() == "xvfb";
    else o.file = a;
  }
  if (o.build.empty() || o.source.empty() || o.file.empty()) {
    std::fprintf(stderr, "usage: scenario_runner --build DIR --source DIR [--display xvfb] [--work DIR] FILE\n");
    return 2;
  }
  o.build = fs::absolute(o.build);
  o.source = fs::absolute(o.source);
  o.file = fs::absolute(o.file);
  if (o.work.empty())
    o.work = o.build / "scenarios" / (o.file.stem().string() + (o.xvfb ? "-x11" : ""));
  o.work = fs::absolute(o.work);
  ::signal(SIGPIPE, SIG_IGN);
  return Runner(std::move(o)).Run();
}
