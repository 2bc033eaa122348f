/*
 * Turns Windows-style paths into Linux ones and finds names without regard to case on a file
 * system that does regard it. SystemPath chains the two halves: TranslatePath rewrites the text
 * with the help of settings, then ResolveNoCase walks the result one name at a time, asking
 * FindNoCase for each until one is missing. ListFolder applies the same extension rules to its
 * pattern and tests entries with MatchWildcard. Case folding covers ASCII letters only; other
 * bytes must be equal.
 */
#include "platform/sys/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "platform/sys/settings.h"

namespace plat::sys {
namespace fs = std::filesystem;

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// The root loses its trailing slashes first, so "/" with "/a" gives "/a", and "/mnt/d/" with "x"
// gives "/mnt/d/x". An empty rest gives the root alone, or "/" if nothing is left of it.
std::string JoinRoot(std::string root, std::string_view rest) {
  while (!root.empty() && root.back() == '/') root.pop_back();
  if (rest.empty()) return root.empty() ? "/" : root;
  if (rest.front() != '/') root += '/';
  root += rest;
  return root;
}

// The extension rules apply to the last name only.
std::string TranslateExtension(std::string path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view last =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  // A name that is nothing but the extension, such as ".dll", stays as it is.
  if (last.size() > 4) {
    if (EndsWithNoCase(last, ".dll")) return path.substr(0, path.size() - 4) + ".so";
    if (EndsWithNoCase(last, ".exe")) return path.substr(0, path.size() - 4);
    if (EndsWithNoCase(last, ".bat")) return path.substr(0, path.size() - 4) + ".sh";
  }
  return path;
}

// Sorting of listings: without regard to case, then by bytes so the order is total.
bool NameLess(const std::string& a, const std::string& b) {
  const std::string la = LowerAscii(a), lb = LowerAscii(b);
  return la != lb ? la < lb : a < b;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string JoinAnd(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

std::string TranslatePath(std::string_view system_path) {
  std::string rest(system_path);
  std::replace(rest.begin(), rest.end(), '\\', '/');

  char drive = 0;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    // Clearing bit 0x20 makes an ASCII letter upper case ('d' 0x64 becomes 'D' 0x44), so "d:" and
    // "D:" read the same setting.
    drive = static_cast<char>(rest[0] & ~0x20);
    rest.erase(0, 2);
  }

  std::string out;
  constexpr std::string_view kSystemFolder = "/windows/system32";
  // The match must be followed by a slash or the end, so "/windows/system32x" is not taken for the
  // system folder.
  if ((drive == 0 || drive == 'C') && StartsWithNoCase(rest, kSystemFolder) &&
      (rest.size() == kSystemFolder.size() || rest[kSystemFolder.size()] == '/')) {
    out = JoinRoot(StringSetting(kPlatformKey, "System folder", "/etc/deskora"),
                   std::string_view(rest).substr(kSystemFolder.size()));
  } else if (drive != 0) {
    const std::string fallback =
        drive == 'C' ? std::string("/") : std::string("/mnt/") + Lower(drive);
    out = JoinRoot(StringSetting(kPlatformKey, std::string("Drive ") + drive, fallback), rest);
  } else {
    out = std::move(rest);
  }
  return TranslateExtension(std::move(out));
}

std::optional<fs::path> FindNoCase(const fs::path& folder, std::string_view name) {
  if (name.empty()) return std::nullopt;
  // A name with folders in it is resolved level by level. ResolveNoCase calls back here with
  // single names, so the recursion ends.
  if (name.find('/') != std::string_view::npos) {
    fs::path p = ResolveNoCase(folder / fs::path(std::string(name)));
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link counts as found, as it does
    // with lstat below.
    if (fs::exists(fs::symlink_status(p, ec))) return p;
    return std::nullopt;
  }
  const fs::path exact = folder / std::string(name);
  struct stat st{};
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  std::error_code ec;
  std::optional<std::string> best;
  // An empty folder is read as the current one, but the result is still built from `folder`, so it
  // gets no "./" in front.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // Folder entries come in no fixed order; keeping the smallest by bytes makes the choice
    // repeatable. With "Readme" and "README" present, "readme" finds "README".
    if (EqualNoCase(entry, name) && (!best || entry < *best)) best = entry;
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

fs::path ResolveNoCase(const fs::path& path) {
  fs::path out;
  bool missing = false;
  for (const auto& part : path) {
    const std::string name = part.string();
    // After the first missing name nothing further down can be looked up, so the rest is appended
    // as given. The empty name is what a trailing slash yields.
    if (missing || part == path.root_path() || name == "." || name == ".." || name.empty() ||
        (out.empty() && part.has_root_name())) {
      out /= part;
      continue;
    }
    if (auto found = FindNoCase(out, name)) {
      out = *found;
    } else {
      out /= part;
      missing = true;
    }
  }
  return out;
}

fs::path SystemPath(std::string_view system_path) {
  return ResolveNoCase(fs::path(TranslatePath(system_path)));
}

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*" || pattern == "*.*") return true;
  // Iterative match with one backtrack point for the last '*'.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  // On a mismatch the last '*' takes one more character and matching resumes just after it. For
  // "*.so" and "a.so.so" the star first takes "a", the pattern runs out with ".so" left over, and
  // the star grows until it holds "a.so".
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Leftover stars match an empty run; anything else still in the pattern means the name was too
  // short.
  return p == pattern.size();
}

std::vector<FolderEntry> ListFolder(const fs::path& folder, std::string_view pattern) {
  const std::string translated = TranslateExtension(std::string(pattern));
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!MatchWildcard(translated, name)) continue;
    struct stat st{};
    if (::stat(it->path().c_str(), &st) != 0) continue;  // a dangling link
    FolderEntry e;
    e.name = std::move(name);
    e.is_folder = S_ISDIR(st.st_mode);
    e.size = e.is_folder ? 0 : static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds are added before the cast, so the fraction survives as far as
    // FileTime can hold it.
    e.modified = FileTime(std::chrono::duration_cast<FileTime::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    // Looks at the owner's write bit alone, not at whether this process may write.
    e.read_only = (st.st_mode & S_IWUSR) == 0;
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return NameLess(a.name, b.name); });
  return entries;
}

}  // namespace plat::sys
