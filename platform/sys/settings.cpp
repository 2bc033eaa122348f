#include "platform/sys/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace plat::sys {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "[deskora settings 1]";
constexpr const char* kValuesFile = ".values";
constexpr const char* kDamagedFile = ".values.damaged";
constexpr int kMostAside = 999;

struct Entry {
  std::string name;
  SettingValue value;
};

struct Store {
  std::mutex mutex;
  fs::path root;  // empty: the user's default
  fs::path fallback_parent = "/tmp";
  std::string refused;  // why the fallback root was last refused, said once
  std::vector<std::string> problems;
  std::vector<std::string> said;  // every damage told, each once
};

// Never destroyed: a library's destructor may still read a setting at exit.
Store& store() {
  static Store* s = new Store;
  return *s;
}

// Empty, with the reason in `why`, when no root can be trusted.
fs::path DefaultRoot(std::string* why) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "deskora";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return fs::path(home) / ".config" / "deskora";
  // Anyone may make this folder first, and the settings name commands that the programs
  // start: only a folder of ours that no one else can write is used.
  auto& s = store();
  const fs::path fallback = s.fallback_parent / ("deskora-settings-" + std::to_string(::getuid()));
  if (auto ok = PrepareOwnFolder(fallback, OwnFolder::NoOtherWriters); !ok) {
    *why = ok.error() + "; no settings are read or saved, the defaults hold";
    if (*why != s.refused) {
      s.refused = *why;
      s.problems.push_back(*why);
    }
    return {};
  }
  s.refused.clear();
  return fallback;
}

fs::path RootLocked(std::string* why) {
  auto& s = store();
  return s.root.empty() ? DefaultRoot(why) : s.root;
}

// The key's folder, or an error for a malformed key or when no settings are kept.
Result<fs::path> KeyFolder(std::string_view key) {
  std::string why;
  fs::path folder = RootLocked(&why);
  if (folder.empty()) return Error{why};
  std::size_t start = 0;
  bool any = false;
  while (start <= key.size()) {
    std::size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    const std::string_view part = key.substr(start, end - start);
    if (part.empty() || part.front() == '.' || part.find('/') != std::string_view::npos ||
        part.find('\0') != std::string_view::npos)
      return Error{"Invalid settings key \"" + std::string(key) + "\""};
    for (unsigned char c : part)
      if (c < 0x20) return Error{"Invalid settings key \"" + std::string(key) + "\""};
    folder /= LowerAscii(part);
    any = true;
    start = end + 1;
  }
  if (!any) return Error{"Invalid settings key \"\""};
  return folder;
}

bool ValidName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '=') return false;
  return true;
}

const char* TypeWord(SettingType t) {
  switch (t) {
    case SettingType::Binary: return "binary";
    case SettingType::Dword: return "dword";
    case SettingType::String: return "string";
  }
  return "binary";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string FormatValue(const SettingValue& v) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  switch (v.type) {
    case SettingType::Dword: {
      std::uint32_t d = 0;
      for (std::size_t i = 0; i < 4 && i < v.bytes.size(); ++i) d |= std::uint32_t{v.bytes[i]} << (8 * i);
      out = std::to_string(d);
      break;
    }
    case SettingType::String:
      for (std::uint8_t b : v.bytes) {
        if (b >= 0x20 && b < 0x7f && b != '\\') {
          out += static_cast<char>(b);
        } else {
          out += "\\x";
          out += kHex[b >> 4];
          out += kHex[b & 15];
        }
      }
      break;
    case SettingType::Binary:
      for (std::size_t i = 0; i < v.bytes.size(); ++i) {
        if (i) out += ' ';
        out += kHex[v.bytes[i] >> 4];
        out += kHex[v.bytes[i] & 15];
      }
      break;
  }
  return out;
}

std::optional<SettingValue> ParseValue(SettingType type, std::string_view text) {
  SettingValue v;
  v.type = type;
  switch (type) {
    case SettingType::Dword: {
      if (text.empty() || text.size() > 10) return std::nullopt;
      std::uint64_t d = 0;
      for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        d = d * 10 + static_cast<unsigned>(c - '0');
      }
      if (d > 0xffffffffu) return std::nullopt;
      return SettingValue::FromDword(static_cast<std::uint32_t>(d));
    }
    case SettingType::String:
      for (std::size_t i = 0; i < text.size(); ++i) {
        // The writer writes a NUL as \x00: one in the text is damage (a zeroed tail).
        if (text[i] == '\0') return std::nullopt;
        if (text[i] != '\\') {
          v.bytes.push_back(static_cast<std::uint8_t>(text[i]));
          continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x') return std::nullopt;
        const int hi = HexDigit(text[i + 2]), lo = HexDigit(text[i + 3]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 3;
      }
      return v;
    case SettingType::Binary:
      for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
          ++i;
          continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 2;
      }
      return v;
  }
  return std::nullopt;
}

enum class LoadState { Missing, Ok, Damaged };

// A line left out of a damaged key file.
struct Dropped {
  int line = 0;
  std::string name;    // the setting it names, "" when it names none
  int set_again = 0;  // the later line that sets the same name, 0 when it cannot be read
};

struct Loaded {
  LoadState state = LoadState::Missing;
  std::vector<Entry> entries;
  // Why a file is damaged: what of it cannot be read.
  std::string whole;  // about the whole file ("it is empty"), "" when only lines are
  bool unreadable = false;  // nothing of it could be read
  std::vector<Dropped> dropped;
};

// The name of an entry line that does not read, when it has one.
std::string NameOf(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::size_t eq = line.find(" = ");
  if (space == std::string_view::npos || eq == std::string_view::npos || eq <= space) return {};
  const std::string_view name = line.substr(space + 1, eq - space - 1);
  return ValidName(name) ? std::string(name) : std::string();
}

std::optional<Entry> ParseEntry(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::size_t eq = line.find(" = ");
  if (space == std::string_view::npos || eq == std::string_view::npos || eq <= space) return std::nullopt;
  const std::string_view word = line.substr(0, space);
  SettingType type;
  if (word == "binary") type = SettingType::Binary;
  else if (word == "dword") type = SettingType::Dword;
  else if (word == "string") type = SettingType::String;
  else return std::nullopt;
  const std::string_view name = line.substr(space + 1, eq - space - 1);
  if (!ValidName(name)) return std::nullopt;
  auto value = ParseValue(type, line.substr(eq + 3));
  if (!value) return std::nullopt;
  return Entry{std::string(name), std::move(*value)};
}

// Every line that reads is kept; a line that does not is dropped alone. A name set twice
// (a line added by hand below the one written) takes its last line.
Loaded Parse(const std::vector<std::uint8_t>& data) {
  Loaded out;
  out.state = LoadState::Ok;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if (text.empty()) {
    out.state = LoadState::Damaged;
    out.unreadable = true;
    out.whole = "it is empty";
    return out;
  }
  std::vector<int> entry_lines;
  int line_no = 0;
  const TextLines lines = SplitTextLines(text);
  for (const std::string_view line : lines.lines) {
    ++line_no;
    // The writer ends every line: a last line without its end was cut, or added by hand
    // without one, and may hold part of a value. It is taken as missing.
    if (!lines.ended && line_no == static_cast<int>(lines.lines.size())) {
      out.state = LoadState::Damaged;
      out.dropped.push_back(Dropped{line_no, NameOf(line), 0});
      if (line_no == 1) out.unreadable = true;
      continue;
    }
    if (line_no == 1 && line == kHeader) continue;
    if (line.empty() && line_no > 1) continue;
    auto entry = ParseEntry(line);
    if (line_no == 1) {
      out.state = LoadState::Damaged;
      out.whole = "its first line is not \"" + std::string(kHeader) + "\"";
      // A file written by hand without it keeps its entries; another first line is only
      // the wrong header.
      if (!entry) continue;
    }
    if (!entry) {
      out.state = LoadState::Damaged;
      out.dropped.push_back(Dropped{line_no, NameOf(line), 0});
      continue;
    }
    bool again = false;
    for (std::size_t i = 0; i < out.entries.size(); ++i) {
      if (!EqualNoCase(out.entries[i].name, entry->name)) continue;
      out.state = LoadState::Damaged;
      out.dropped.push_back(Dropped{entry_lines[i], out.entries[i].name, line_no});
      out.entries[i] = std::move(*entry);
      entry_lines[i] = line_no;
      again = true;
      break;
    }
    if (!again) {
      out.entries.push_back(std::move(*entry));
      entry_lines.push_back(line_no);
    }
  }
  std::sort(out.dropped.begin(), out.dropped.end(), [](const Dropped& a, const Dropped& b) { return a.line < b.line; });
  return out;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Line numbers for the notice: a run of three or more is one range ("lines 3 to 152"), and
// so many runs that the box would grow past the screen are counted.
struct LineRuns {
  std::vector<std::string> unread, reset;
};
LineRuns Runs(const std::vector<const Dropped*>& lines) {
  constexpr std::size_t kMostNamed = 6;
  LineRuns out;
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // [first, last] indexes into `lines`
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!runs.empty() && lines[runs.back().second]->line + 1 == lines[i]->line) runs.back().second = i;
    else runs.emplace_back(i, i);
  }
  std::size_t items = 0;
  for (const auto& [first, last] : runs) items += last - first + 1 >= 3 ? 1 : last - first + 1;
  if (items > kMostNamed) {
    out.unread.push_back(std::to_string(lines.size()) + " lines between line " + std::to_string(lines.front()->line) +
                         " and line " + std::to_string(lines.back()->line));
    out.reset.push_back("what they held");
    return out;
  }
  for (const auto& [first, last] : runs) {
    if (last - first + 1 >= 3) {
      const std::string range =
          "lines " + std::to_string(lines[first]->line) + " to " + std::to_string(lines[last]->line);
      out.unread.push_back(range);
      out.reset.push_back("what " + range + " held");
      continue;
    }
    for (std::size_t i = first; i <= last; ++i) {
      const Dropped& d = *lines[i];
      const std::string line = "line " + std::to_string(d.line);
      out.unread.push_back(line + (d.name.empty() ? std::string() : " (" + Quoted(d.name) + ")"));
      out.reset.push_back(d.name.empty() ? "what " + line + " held" : Quoted(d.name));
    }
  }
  return out;
}

// What the operator is told of a damaged key file: where the file went (`kept_as`) or why it
// stays as it was (`trouble`) first, then what could not be read, what is reset to its
// default, and what is kept.
std::string DamageText(const fs::path& file, const Loaded& loaded, const std::string& kept_as,
                       const std::string& trouble) {
  std::vector<const Dropped*> unread_lines;
  std::vector<std::string> again;
  for (const Dropped& d : loaded.dropped) {
    if (d.set_again == 0) {
      unread_lines.push_back(&d);
      continue;
    }
    again.push_back(Quoted(d.name) + " of line " + std::to_string(d.line) + " is set again on line " +
                    std::to_string(d.set_again) + ", which is taken");
  }
  const LineRuns runs = Runs(unread_lines);
  std::string why = loaded.whole;
  const auto add = [&why](const std::string& clause) { why += (why.empty() ? "" : "; ") + clause; };
  if (!runs.unread.empty()) add(JoinAnd(runs.unread) + " cannot be read");
  if (again.size() > 3) add(std::to_string(again.size()) + " settings are set again on later lines, which are taken");
  else for (const std::string& a : again) add(a);
  std::string text = "The settings file " + Quoted(file.string()) + " is damaged, and " +
                     (trouble.empty() ? "kept as " + Quoted(kept_as) : "stays as it is because " + trouble) + ": " +
                     why + ". ";
  const std::size_t kept = loaded.entries.size();
  const std::vector<std::string>& reset = runs.reset;
  if (loaded.unreadable) {
    text += "Every setting it held is back to its default";
  } else if (!reset.empty()) {
    std::string first = JoinAnd(reset);
    first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
    text += first + (reset.size() == 1 ? " is back to its default" : " are back to their defaults");
    text += kept == 0   ? "; no other setting was in it"
            : kept == 1 ? "; the other setting in it is kept"
                        : "; the " + std::to_string(kept) + " other settings in it are kept";
  } else {
    text += kept == 0   ? "No setting was in it"
            : kept == 1 ? "The setting in it is kept"
                        : "The " + std::to_string(kept) + " settings in it are kept";
  }
  // No mark at the end: the console's box puts its own.
  return text;
}

// The first of ".values.damaged", ".values.damaged2", ... that nothing holds.
fs::path AsideName(const fs::path& folder, int n) {
  return folder / (std::string(kDamagedFile) + (n == 1 ? std::string() : std::to_string(n)));
}

// A copy of the damaged file's bytes under the first free name: an earlier kept one is never
// written over.
Result<fs::path> KeepAside(const fs::path& folder, const std::vector<std::uint8_t>& bytes) {
  for (int n = 1; n <= kMostAside; ++n) {
    const fs::path aside = AsideName(folder, n);
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Error{ErrorText(errno)};
    }
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int error = written ? 0 : errno;
    ::close(fd);
    if (!written) {
      ::unlink(aside.c_str());
      return Error{ErrorText(error)};
    }
    return aside;
  }
  return Error{"every name up to " + std::string(kDamagedFile) + std::to_string(kMostAside) + " is taken"};
}

Status SaveLocked(const fs::path& folder, const std::vector<Entry>& entries);

// A file that stays as it is is read again at each call: its damage is told once.
void Tell(std::string text, bool stays) {
  auto& s = store();
  if (stays) {
    if (std::find(s.said.begin(), s.said.end(), text) != s.said.end()) return;
    s.said.push_back(text);
  }
  s.problems.push_back(std::move(text));
}

// Reads a key's file. A damaged one keeps every entry that reads: its bytes go aside under a
// free name, the file is written again with those entries, and the operator is told.
Loaded LoadLocked(const fs::path& folder) {
  const fs::path file = folder / kValuesFile;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return {};
  auto data = ReadWholeFile(file);
  if (!data) {
    // Nothing of it can be read or copied: it is moved aside whole, and the key starts empty.
    Loaded lost;
    lost.state = LoadState::Damaged;
    lost.unreadable = true;
    lost.whole = "it cannot be read (" + data.error() + ")";
    std::string trouble = "there is no free name to move it to";
    for (int n = 1; n <= kMostAside; ++n) {
      const fs::path aside = AsideName(folder, n);
      if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        Tell(DamageText(file, lost, aside.string(), ""), false);
        return {};
      }
      if (errno != EEXIST) {
        trouble = "it could not be moved aside (" + ErrorText(errno) + ")";
        break;
      }
    }
    Tell(DamageText(file, lost, "", trouble), true);
    return {};
  }
  Loaded loaded = Parse(*data);
  if (loaded.state != LoadState::Damaged) return loaded;
  auto aside = KeepAside(folder, *data);
  if (!aside) {
    Tell(DamageText(file, loaded, "", "it could not be kept aside (" + aside.error() + ")"), true);
    return loaded;
  }
  if (auto saved = SaveLocked(folder, loaded.entries); !saved) {
    ::unlink(aside->c_str());
    Tell(DamageText(file, loaded, "", "it could not be written again (" + saved.error() + ")"), true);
    return loaded;
  }
  Tell(DamageText(file, loaded, aside->string(), ""), false);
  return loaded;
}

// Every missing level is made closed to others, whatever the umask: a root that others may
// enter must not get key folders that they may write.
Status CreateKeyFolders(const fs::path& folder) {
  fs::path level;
  for (const fs::path& part : folder) {
    level /= part;
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
      return Error{"Cannot create folder \"" + level.string() + "\": " + ErrorText(errno)};
  }
  if (!FolderExists(folder)) return Error{"Cannot create folder \"" + folder.string() + "\": " + ErrorText(ENOTDIR)};
  return {};
}

Status SaveLocked(const fs::path& folder, const std::vector<Entry>& entries) {
  if (auto s = CreateKeyFolders(folder); !s) return s;
  std::string text(kHeader);
  text += '\n';
  for (const auto& e : entries) {
    text += TypeWord(e.value.type);
    text += ' ';
    text += e.name;
    text += " = ";
    text += FormatValue(e.value);
    text += '\n';
  }
  return WriteFileAtomic(folder / kValuesFile, text.data(), text.size());
}

}  // namespace

SettingValue SettingValue::FromDword(std::uint32_t v) {
  SettingValue s;
  s.type = SettingType::Dword;
  s.bytes = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return s;
}

SettingValue SettingValue::FromString(std::string_view str) {
  SettingValue s;
  s.type = SettingType::String;
  s.bytes.assign(str.begin(), str.end());
  return s;
}

SettingValue SettingValue::FromBinary(const void* data, std::size_t size) {
  SettingValue s;
  s.type = SettingType::Binary;
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (size > 0) s.bytes.assign(p, p + size);
  return s;
}

void SetSettingsRoot(const fs::path& root) {
  std::lock_guard lock(store().mutex);
  store().root = root;
}

fs::path SettingsRoot() {
  std::lock_guard lock(store().mutex);
  std::string why;
  return RootLocked(&why);
}

void SetSettingsFallbackParent(const fs::path& parent) {
  std::lock_guard lock(store().mutex);
  store().fallback_parent = parent.empty() ? fs::path("/tmp") : parent;
  store().refused.clear();
}

std::optional<SettingValue> ReadSetting(std::string_view key, std::string_view name) {
  std::lock_guard lock(store().mutex);
  auto folder = KeyFolder(key);
  if (!folder) return std::nullopt;
  Loaded loaded = LoadLocked(*folder);
  for (auto& e : loaded.entries)
    if (EqualNoCase(e.name, name)) return std::move(e.value);
  return std::nullopt;
}

std::optional<SettingInfo> QuerySetting(std::string_view key, std::string_view name) {
  auto v = ReadSetting(key, name);
  if (!v) return std::nullopt;
  return SettingInfo{v->type, v->bytes.size()};
}

std::optional<std::uint32_t> ReadDwordSetting(std::string_view key, std::string_view name) {
  auto v = ReadSetting(key, name);
  if (!v || v->type != SettingType::Dword || v->bytes.size() != 4) return std::nullopt;
  return std::uint32_t{v->bytes[0]} | std::uint32_t{v->bytes[1]} << 8 |
         std::uint32_t{v->bytes[2]} << 16 | std::uint32_t{v->bytes[3]} << 24;
}

std::optional<std::string> ReadStringSetting(std::string_view key, std::string_view name) {
  auto v = ReadSetting(key, name);
  if (!v || v->type != SettingType::String) return std::nullopt;
  return std::string(v->bytes.begin(), v->bytes.end());
}

std::optional<std::vector<std::uint8_t>> ReadBinarySetting(std::string_view key,
                                                           std::string_view name) {
  auto v = ReadSetting(key, name);
  if (!v || v->type != SettingType::Binary) return std::nullopt;
  return std::move(v->bytes);
}

std::string StringSetting(std::string_view key, std::string_view name, std::string_view fallback) {
  auto v = ReadStringSetting(key, name);
  return v ? *v : std::string(fallback);
}

Status WriteSetting(std::string_view key, std::string_view name, const SettingValue& v) {
  if (!ValidName(name)) return Error{"Invalid setting name \"" + std::string(name) + "\""};
  if (v.type == SettingType::Dword && v.bytes.size() != 4)
    return Error{"A dword setting holds 4 bytes"};
  std::lock_guard lock(store().mutex);
  auto folder = KeyFolder(key);
  if (!folder) return Error{folder.error()};
  Loaded loaded = LoadLocked(*folder);
  bool found = false;
  for (auto& e : loaded.entries) {
    if (EqualNoCase(e.name, name)) {
      e.value = v;
      found = true;
    }
  }
  if (!found) loaded.entries.push_back(Entry{std::string(name), v});
  return SaveLocked(*folder, loaded.entries);
}

Status WriteDwordSetting(std::string_view key, std::string_view name, std::uint32_t v) {
  return WriteSetting(key, name, SettingValue::FromDword(v));
}

Status WriteStringSetting(std::string_view key, std::string_view name, std::string_view v) {
  return WriteSetting(key, name, SettingValue::FromString(v));
}

Status WriteBinarySetting(std::string_view key, std::string_view name, const void* data,
                          std::size_t size) {
  return WriteSetting(key, name, SettingValue::FromBinary(data, size));
}

Status DeleteSetting(std::string_view key, std::string_view name) {
  std::lock_guard lock(store().mutex);
  auto folder = KeyFolder(key);
  if (!folder) return Error{folder.error()};
  Loaded loaded = LoadLocked(*folder);
  const auto before = loaded.entries.size();
  std::erase_if(loaded.entries, [&](const Entry& e) { return EqualNoCase(e.name, name); });
  if (loaded.entries.size() == before)
    return Error{"No setting \"" + std::string(name) + "\" in \"" + std::string(key) + "\""};
  return SaveLocked(*folder, loaded.entries);
}

Status DeleteSettingsKey(std::string_view key) {
  std::lock_guard lock(store().mutex);
  auto folder = KeyFolder(key);
  if (!folder) return Error{folder.error()};
  std::error_code ec;
  fs::remove_all(*folder, ec);
  if (ec) return Error{"Cannot delete settings key \"" + std::string(key) + "\": " + ec.message()};
  return {};
}

bool SettingsKeyExists(std::string_view key) {
  std::lock_guard lock(store().mutex);
  auto folder = KeyFolder(key);
  return folder && FolderExists(*folder);
}

std::vector<std::string> ListSettings(std::string_view key) {
  std::lock_guard lock(store().mutex);
  std::vector<std::string> names;
  auto folder = KeyFolder(key);
  if (!folder) return names;
  for (auto& e : LoadLocked(*folder).entries) names.push_back(std::move(e.name));
  return names;
}

void CheckSettingsKeys(std::initializer_list<std::string_view> keys) {
  std::lock_guard lock(store().mutex);
  for (std::string_view key : keys)
    if (auto folder = KeyFolder(key)) (void)LoadLocked(*folder);
}

void PrintSettingsProblems(std::string_view program, std::initializer_list<std::string_view> keys) {
  CheckSettingsKeys(keys);
  for (const std::string& p : TakeSettingsProblems())
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), p.c_str());
}

std::vector<std::string> TakeSettingsProblems() {
  std::lock_guard lock(store().mutex);
  return std::exchange(store().problems, {});
}

}  // namespace plat::sys
