#include "deskora/model/damaged_files.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/operator.h"
#include "deskora/model/sum_file.h"

namespace {

// Larger than any page or effect file: a longer one is compared by its first bytes.
constexpr std::size_t kCompared = std::size_t{4} << 20;

struct Noted {
  DamagedKind kind;
  std::string path;
  std::size_t content;
};
std::vector<Noted> g_noted;

std::optional<std::size_t> ContentOf(const std::string& path) {
  auto bytes = fileio::ReadUpTo(path, kCompared);
  if (!bytes) return std::nullopt;
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return std::hash<std::string_view>{}(view) ^ bytes->size();
}

std::string OpenShow() { return State_GetName(StateKey::ShowName, 0); }

// The file lies in the open show's folder, whatever case its name was given in.
bool OfOpenShow(const std::string& path) {
  const std::string folder = Files_ShowFolderPath(kRootProgram, OpenShow());
  std::error_code ec;
  return !folder.empty() && std::filesystem::equivalent(std::filesystem::path(path).parent_path(), folder, ec);
}

// PAGE1.PGE goes aside as PAGE1.BAD, as it always has; an effect file keeps its own name
// before the mark, so that it never meets the page's.
std::string AsideStem(DamagedKind kind, const std::filesystem::path& file) {
  return kind == DamagedKind::Page ? file.stem().string() : file.filename().string();
}

// The first free NAME.BAD, NAME.BAD2.. the file is moved to; "" when none could be.
std::string MoveAside(DamagedKind kind, const std::string& path) {
  const std::filesystem::path file(path);
  const std::string folder = file.parent_path().string();
  const std::string stem = AsideStem(kind, file);
  for (int n = 1; n < 1000; ++n) {
    const std::string extension = "BAD" + (n == 1 ? std::string() : std::to_string(n));
    const std::string to = Files_BuildPath(kRootAsGiven, folder, stem, extension);
    if (to.empty()) return {};
    if (fileio::Exists(to)) continue;
    if (!fileio::Rename(path, to)) return {};
    (void)fileio::SyncFolder(folder);
    return stem + "." + extension;
  }
  return {};
}

void KeepAside(DamagedKind kind, const std::string& path) {
  fileio::Operation op(fileio::Op::PageKeptAside);
  const std::filesystem::path file(path);
  const std::string show = OpenShow();
  const std::string name = file.stem().string();
  const std::string kept = MoveAside(kind, path);
  const std::string where = kept.empty() ? " is left as it is" : " is kept as " + kept;
  std::string text;
  switch (kind) {
    case DamagedKind::Page:
      text = "Page " + name + " of show " + show + " cannot be read: it came up with its defaults. Its damaged file" +
             (kept.empty() ? " " + name + ".PGE" : std::string()) + where;
      break;
    case DamagedKind::PageEffects:
      text = "Effects of page " + name + " of show " + show +
             " cannot be read: they came up with their defaults. Their damaged file" +
             (kept.empty() ? " " + file.filename().string() : std::string()) + where;
      break;
    case DamagedKind::ShowEffects:
      text = "Effects of show " + show + " cannot be read: they came up with their defaults. Their damaged file" +
             (kept.empty() ? " " + file.filename().string() : std::string()) + where;
      break;
  }
  Operator_Notice(text, kMsgIconWarning);
}

}  // namespace

void DamagedFile_Found(DamagedKind kind, const std::string& path) {
  if (path.empty()) return;
  if (!OfOpenShow(path)) {
    Operator_PlainError("File read error :\n" + path);
    return;
  }
  if (Lock_IsCurrentShowLocked() == 0) {
    KeepAside(kind, path);
    return;
  }
  // A locked show writes nothing: the file waits for the unlock, told as a read error now.
  Operator_PlainError("File read error :\n" + path);
  const auto content = ContentOf(path);
  if (!content) return;
  for (const Noted& n : g_noted)
    if (n.path == path) return;
  g_noted.push_back({kind, path, *content});
}

void DamagedFile_KeepNoted() {
  if (Lock_IsCurrentShowLocked() != 0) return;
  // A file of a show that is not open is out of its saves' reach: its next load, unlocked,
  // finds it again and keeps it.
  for (const Noted& n : std::exchange(g_noted, {})) {
    // Changed or gone since its read: what is there now is not the file that was read.
    if (!OfOpenShow(n.path) || ContentOf(n.path) != n.content) continue;
    KeepAside(n.kind, n.path);
  }
}

void DamagedFile_ResetForTests() { g_noted.clear(); }
