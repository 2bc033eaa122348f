#include "platform/present/scenario_control.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_timer.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/present/sdl_input.h"
#include "platform/sys/files.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"

namespace plat::ui::present {
namespace {

struct NamedKey {
  const char* name;
  SDL_Keycode code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Return", SDLK_RETURN},    {"Enter", SDLK_RETURN},       {"Escape", SDLK_ESCAPE},   {"Esc", SDLK_ESCAPE},
    {"Tab", SDLK_TAB},          {"Backspace", SDLK_BACKSPACE}, {"Delete", SDLK_DELETE},  {"Insert", SDLK_INSERT},
    {"Home", SDLK_HOME},        {"End", SDLK_END},             {"PageUp", SDLK_PAGEUP},  {"PageDown", SDLK_PAGEDOWN},
    {"Up", SDLK_UP},            {"Down", SDLK_DOWN},           {"Left", SDLK_LEFT},      {"Right", SDLK_RIGHT},
    {"Space", SDLK_SPACE},      {"Shift", SDLK_LSHIFT},        {"Ctrl", SDLK_LCTRL},     {"Alt", SDLK_LALT},
    {"AltGr", SDLK_RALT},       {"KpPlus", SDLK_KP_PLUS},      {"KpMinus", SDLK_KP_MINUS},
};

// What a US keyboard types with Shift held over these keys.
constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::optional<SDL_Keycode> KeyNamed(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (SameName(name, k.name)) return k.code;
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    const int n = std::atoi(std::string(name.substr(1)).c_str());
    if (n >= 1 && n <= 12) return SDLK_F1 + (n - 1);
  }
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::isalpha(c)) return static_cast<SDL_Keycode>(std::tolower(c));
    if (c > ' ' && c < 127) {
      if (const auto at = kShifted.find(static_cast<char>(c)); at != std::string_view::npos) return kPlain[at];
      return c;
    }
  }
  return std::nullopt;
}

Uint16 ModifierOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_LSHIFT: return KMOD_LSHIFT;
    case SDLK_LCTRL: return KMOD_LCTRL;
    case SDLK_LALT: return KMOD_LALT;
    case SDLK_RALT: return KMOD_RALT;
    default: return 0;
  }
}

// "Alt+Shift+T": the modifiers and the key, in order.
struct Combo {
  std::vector<SDL_Keycode> modifiers;
  SDL_Keycode key = 0;
  bool shift_named = false;
};

std::optional<Combo> ParseCombo(std::string_view text) {
  Combo c;
  std::size_t start = 0;
  for (;;) {
    std::size_t plus = text.find('+', start);
    // A lone "+" (or a trailing one, "Shift++") is the key itself.
    if (plus == start) plus = text.find('+', start + 1);
    const std::string_view part = text.substr(start, plus == std::string_view::npos ? plus : plus - start);
    const auto k = KeyNamed(part);
    if (!k) return std::nullopt;
    if (plus == std::string_view::npos) {
      if (ModifierOf(*k) != 0 && !c.modifiers.empty()) return std::nullopt;
      c.key = *k;
      return c;
    }
    if (ModifierOf(*k) == 0) return std::nullopt;
    if (*k == SDLK_LSHIFT) c.shift_named = true;
    c.modifiers.push_back(*k);
    start = plus + 1;
  }
}

// The socket's folder, held open: the checks, the socket, the shots and the removal all
// act on this folder, whatever its name is made to point at meanwhile.
struct ControlFolder {
  int fd = -1;
  std::string path;
  std::string InFolder(const std::string& leaf) const { return "/proc/self/fd/" + std::to_string(fd) + "/" + leaf; }
};

bool IsSocket(const ControlFolder& folder, const std::string& leaf, struct stat* st) {
  return ::fstatat(folder.fd, leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st->st_mode);
}

bool PeerIsThisUser(int fd) {
  struct ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

class ScenarioControl final : public Presenter {
 public:
  ScenarioControl(int listener, ControlFolder folder, std::string leaf, ino_t socket_inode)
      : listener_(listener), folder_(std::move(folder)), leaf_(std::move(leaf)), socket_inode_(socket_inode) {
    listener_key_ = AddWakeSource(listener_);
    update_key_ = AddIdleUpdate([this] { OnPass(); });
    layout_ = Layout{GetScreenSize(), GetScreenSize(), 1, Point{0, 0}};
    translator_.SetLayout(layout_);
  }

  ~ScenarioControl() override {
    RemoveIdleUpdate(update_key_);
    DropClient();
    RemoveWakeSource(listener_key_);
    ::close(listener_);
    // Only our own socket goes: whatever stands there now otherwise stays.
    struct stat st{};
    if (IsSocket(folder_, leaf_, &st) && st.st_ino == socket_inode_) ::unlinkat(folder_.fd, leaf_.c_str(), 0);
    ::close(folder_.fd);
  }

  void SetInner(Presenter* inner) { inner_ = inner; }

  void Pump() override {
    if (inner_) inner_->Pump();
    Accept();
    button_fed_ = false;
    Read();
  }
  void Present() override {
    if (inner_) inner_->Present();
    // Nothing is pending when the loop shows the screen.
    ++presents_without_pass_;
    Settle();
  }
  void PresentNow() override {
    if (inner_) inner_->PresentNow();
  }
  void Wait(int timeout_ms) override {
    if (inner_) inner_->Wait(timeout_ms);
  }
  void Wake() override {
    if (inner_) inner_->Wake();
  }
  void WarpPointer(Point screen) override {
    translator_.Warp(screen);
    if (inner_) inner_->WarpPointer(screen);
  }

 private:
  void Accept() {
    if (client_ >= 0) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!PeerIsThisUser(fd)) {
      std::fprintf(stderr, "scenario control: a process of another user was refused\n");
      ::close(fd);
      return;
    }
    client_ = fd;
    client_key_ = AddWakeSource(client_);
  }

  void DropClient() {
    if (client_ < 0) return;
    RemoveWakeSource(client_key_);
    ::close(client_);
    client_ = -1;
    pending_.clear();
    syncs_ = 0;
    typing_.clear();
    passes_.clear();
  }

  void Read() {
    if (client_ < 0) return;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(client_, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
        read_ticks_ = std::max<Uint32>(SDL_GetTicks(), 1);
        continue;
      }
      if (n == 0) {
        DropClient();
        return;
      }
      break;  // nothing more now
    }
    ReadLines();
  }

  // A line waits while an earlier sync or passes question is open: what follows it must
  // not overtake it. A button's press or release is taken by the program before the next
  // line: lines sent together (a double click's) come one a turn of its loop, as the
  // display brings them.
  void ReadLines() {
    while (syncs_ == 0 && passes_.empty() && typing_.empty() && !button_fed_) {
      const auto end = pending_.find('\n');
      if (end == std::string::npos) return;
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Handle(line);
    }
  }

  // The program has taken the last input once nothing is pending and a pass of its idle
  // handler has run since (screens read a pass's input there); in a loop that runs no passes
  // (a plain box, a file dialog) a few turns with nothing to do stand in for it. A click
  // quicker than a pass shows its press in one pass and its release in the next: the release
  // is taken only after that second pass (a box closes on it, and a click that came before
  // would find it still open).
  bool Taken() const { return passes_since_input_ >= passes_to_take_ || presents_without_pass_ >= 3; }

  void Settle() {
    if (!Taken()) return;
    if (!typing_.empty()) {
      // One character a pass, as an operator types.
      const char c = typing_.front();
      typing_.erase(0, 1);
      TypeText(std::string_view(&c, 1));
      Fed();
      if (typing_.empty()) Answer("ok");
      return;
    }
    if (syncs_ > 0) {
      for (; syncs_ > 0; --syncs_) Answer("ok");
      ReadLines();
    }
  }

  void Fed(int passes_to_take = 1) {
    passes_since_input_ = 0;
    passes_to_take_ = passes_to_take;
    presents_without_pass_ = 0;
  }

  void OnPass() {
    if (passes_since_input_ < 2) ++passes_since_input_;
    presents_without_pass_ = 0;
    Settle();
    if (passes_.empty()) return;
    for (auto& left : passes_) --left;
    while (!passes_.empty() && passes_.front() <= 0) {
      passes_.erase(passes_.begin());
      Answer("ok");
    }
    ReadLines();
  }

  void Answer(const std::string& text) {
    if (client_ < 0) return;
    const std::string line = text + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::send(client_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EAGAIN) {
        ::usleep(1000);
        continue;
      }
      DropClient();
      return;
    }
  }

  void Feed(const SDL_Event& e) {
    translator_.Translate(e);
    Fed(e.type == SDL_MOUSEBUTTONUP ? 2 : 1);
  }

  void KeyEvent(bool down, SDL_Keycode key) {
    if (down) mods_ |= ModifierOf(key);
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mods_;
    Feed(e);
    if (!down) mods_ &= static_cast<Uint16>(~ModifierOf(key));
  }

  void Text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8.c_str());
    Feed(e);
  }

  // The character the display types for a key with these modifiers held, if any.
  std::string TypedBy(SDL_Keycode key) const {
    if (mods_ & (KMOD_CTRL | KMOD_LALT)) return {};
    if (key < ' ' || key >= 127) return {};
    char c = static_cast<char>(key);
    if (mods_ & KMOD_SHIFT) {
      if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      else if (const auto at = kPlain.find(c); at != std::string_view::npos) c = kShifted[at];
    }
    return std::string(1, c);
  }

  void Press(SDL_Keycode key) {
    KeyEvent(true, key);
    if (const std::string t = TypedBy(key); !t.empty()) Text(t);
  }

  bool ComboDown(const Combo& c) {
    for (SDL_Keycode m : c.modifiers) KeyEvent(true, m);
    Press(c.key);
    return true;
  }
  void ComboUp(const Combo& c) {
    KeyEvent(false, c.key);
    for (auto it = c.modifiers.rbegin(); it != c.modifiers.rend(); ++it) KeyEvent(false, *it);
  }

  void TypeText(std::string_view text) {
    for (char ch : text) {
      const unsigned char c = static_cast<unsigned char>(ch);
      std::optional<SDL_Keycode> key;
      bool shift = false;
      if (std::isalpha(c)) {
        key = std::tolower(c);
        shift = std::isupper(c);
      } else if (c == ' ') {
        key = SDLK_SPACE;
      } else if (c > ' ' && c < 127) {
        if (const auto at = kShifted.find(static_cast<char>(c)); at != std::string_view::npos) {
          key = kPlain[at];
          shift = true;
        } else {
          key = c;
        }
      }
      if (!key) {
        Text(std::string(1, ch));  // only the display's text for what no key types here
        continue;
      }
      if (shift) KeyEvent(true, SDLK_LSHIFT);
      Press(*key);
      KeyEvent(false, *key);
      if (shift) KeyEvent(false, SDLK_LSHIFT);
    }
  }

  void Mouse(bool down, int x, int y, const std::string& button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button == "right" ? SDL_BUTTON_RIGHT : button == "middle" ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    // Stamped when its line came, as the display's thread stamps an event as it comes: a
    // double click's lines come together, and the passes before the program takes its
    // second press add nothing to the time between them.
    e.button.timestamp = read_ticks_;
    Feed(e);
    button_fed_ = true;
  }

  void Move(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Feed(e);
  }

  void Handle(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    auto rest = [&] {
      std::string r;
      std::getline(in, r);
      if (!r.empty() && r.front() == ' ') r.erase(0, 1);
      return r;
    };
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
      const std::string name = rest();
      const auto combo = ParseCombo(name);
      if (!combo) return Answer("error unknown key " + name);
      if (verb != "keyup") ComboDown(*combo);
      if (verb != "keydown") ComboUp(*combo);
      return Answer("ok");
    }
    if (verb == "type") {
      typing_ = rest();
      if (typing_.empty()) return Answer("ok");
      Settle();
      return;
    }
    if (verb == "move" || verb == "down" || verb == "up" || verb == "wheel") {
      int x = 0, y = 0;
      if (!(in >> x >> y)) return Answer("error " + verb + " needs X Y");
      if (verb == "move") {
        Move(x, y);
      } else if (verb == "wheel") {
        int notches = 0;
        in >> notches;
        Move(x, y);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        Feed(e);
      } else {
        std::string button = "left";
        in >> button;
        Mouse(verb == "down", x, y, button);
      }
      return Answer("ok");
    }
    if (verb == "sync") {
      ++syncs_;
      return;
    }
    if (verb == "passes") {
      int n = 1;
      in >> n;
      passes_.push_back(n < 1 ? 1 : n);
      return;
    }
    if (verb == "shot") {
      const std::string path = rest();
      const auto leaf = LeafInFolder(path);
      if (!leaf) return Answer("error a shot goes into " + folder_.path + ", not " + path);
      const auto s = SaveScreenPng(folder_.InFolder(*leaf));
      return Answer(s.ok() ? "ok" : "error " + s.error);
    }
    Answer("error unknown command " + verb);
  }

  // The name of a file straight inside the socket's folder, as `path` names it.
  std::optional<std::string> LeafInFolder(const std::string& path) const {
    const std::filesystem::path p(path);
    const std::string leaf = p.filename().string();
    if (!p.is_absolute() || leaf.empty() || leaf == "." || leaf == ".." || leaf == leaf_) return std::nullopt;
    struct stat named{}, ours{};
    if (::stat(p.parent_path().c_str(), &named) != 0 || ::fstat(folder_.fd, &ours) != 0) return std::nullopt;
    if (named.st_dev != ours.st_dev || named.st_ino != ours.st_ino) return std::nullopt;
    return leaf;
  }

  int listener_;
  ControlFolder folder_;
  std::string leaf_;
  ino_t socket_inode_;
  int listener_key_ = -1;
  int update_key_ = -1;
  int client_ = -1;
  int client_key_ = -1;
  std::string pending_;
  Uint32 read_ticks_ = 1;    // when the last lines came (SDL's clock)
  bool button_fed_ = false;  // a button line was fed since the program last looked for input
  int syncs_ = 0;
  std::string typing_;  // what a type line has still to type
  int passes_since_input_ = 1;
  int passes_to_take_ = 1;
  int presents_without_pass_ = 0;
  std::vector<int> passes_;
  Presenter* inner_ = nullptr;
  Layout layout_;
  InputTranslator translator_;
  Uint16 mods_ = 0;
};

std::unique_ptr<ScenarioControl> g_control;

}  // namespace

sys::Status StartScenarioControl(const std::string& socket_path) {
  if (g_control) return {};
  auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "scenario control: %s\n", why.c_str());
    return sys::Error{why};
  };
  const std::filesystem::path path(socket_path);
  const std::string leaf = path.filename().string();
  if (!path.is_absolute() || leaf.empty() || leaf == "." || leaf == "..")
    return refuse("the socket needs an absolute path to a file: " + socket_path);
  // Whoever reaches the socket drives the program and has it write files: only this user.
  auto folder_fd = sys::OpenOwnFolder(path.parent_path(), sys::OwnFolder::Private);
  if (!folder_fd) return refuse(folder_fd.error());
  ControlFolder folder{*folder_fd, path.parent_path().string()};
  auto give_up = [&](const std::string& why, int fd) {
    if (fd >= 0) ::close(fd);
    ::close(folder.fd);
    return refuse(why);
  };
  struct stat st{};
  if (::fstatat(folder.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISSOCK(st.st_mode)) return give_up(socket_path + " exists and is not a socket: it stays as it is", -1);
    ::unlinkat(folder.fd, leaf.c_str(), 0);  // left by an earlier run
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string bound = folder.InFolder(leaf);
  if (bound.size() >= sizeof address.sun_path) return give_up("socket path too long: " + socket_path, -1);
  std::memcpy(address.sun_path, bound.c_str(), bound.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Closed to others before it listens, whatever the umask.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::fchmodat(folder.fd, leaf.c_str(), 0600, 0) != 0 || !IsSocket(folder, leaf, &st) || ::listen(fd, 1) != 0)
    return give_up("cannot listen on " + socket_path + ": " + std::strerror(errno), fd);
  g_control = std::make_unique<ScenarioControl>(fd, std::move(folder), leaf, st.st_ino);
  g_control->SetInner(GetPresenter());
  SetPresenter(g_control.get());
  return {};
}

void StopScenarioControl() {
  if (!g_control) return;
  if (GetPresenter() == g_control.get()) SetPresenter(nullptr);
  g_control.reset();
}

}  // namespace plat::ui::present
