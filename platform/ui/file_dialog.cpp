/*
 * Builds the open and save dialogs on top of DialogBox. Run prepares a State on its stack, with
 * the parsed filters and a normalised start folder, and passes its address to Proc, which keeps it
 * as the dialog's data. Fill reads the folder into both State::entries and the list box, row for
 * row, so a selected row is an index into entries. Accept turns the name field into paths through
 * Names and Resolve, asks what the options demand, and stores the result before ending the dialog.
 * Names are kept as UTF-8 and converted to code page bytes just for showing.
 */
#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/gfx/font.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

namespace fs = std::filesystem;

// Commands are told apart by these ids. The buttons use the dialog's own kIdOk and kIdCancel, and
// the fixed labels 0.
enum : int { kFolderId = 100, kFilesId = 101, kNameId = 102, kTypeId = 103 };

// The code page's byte for a character, none when it has none.
int CodePageByte(char32_t c) {
  // Outside 0x80 to 0x9F a byte and its character have the same number, so 0xE9 is returned as it
  // is; the remaining 32 bytes are searched through the code page table.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int b = 0x80; b < 0xA0; ++b)
    if (gfx::CodePageToUnicode(static_cast<unsigned char>(b)) == c) return b;
  return -1;
}

// The characters of UTF-8 text; nothing when it is not UTF-8 (a stray byte, an overlong or
// cut sequence, a surrogate).
std::optional<std::u32string> DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // Lead bytes 0xC0 and 0xC1 are left out because they could only begin an overlong form, and
      // those above 0xF4 because they pass U+10FFFF.
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
    } else {
      return std::nullopt;
    }
    // The last continuation byte must lie inside the text: with 3 bytes, a two-byte lead at index
    // 2 needs index 3 and is refused.
    if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((n & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      c = c << 6 | (n & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // kLeast holds the smallest value that needs this many extra bytes, so E0 80 80, which decodes
    // to 0, is refused as overlong.
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

void EncodeUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // 0xE9 becomes C3 A9: the upper bits 3 go into the lead byte and the lower six, 0x29, into the
    // next.
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Three bytes reach up to U+FFFF, the largest value this function can encode.
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // The last part has no '|' after it, so it is added here; an empty filter gives one empty part.
  parts.push_back(cur);
  std::vector<FilterEntry> out;
  // Parts are taken in pairs, description then patterns; a last part without a partner is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    FilterEntry e{parts[i], {}};
    std::string p;
    // The added ';' flushes the last pattern. Spaces are skipped, so "*.a; *.b" gives "*.a" and
    // "*.b".
    for (char c : parts[i + 1] + ";") {
      if (c == ';') {
        if (!p.empty()) e.patterns.push_back(p);
        p.clear();
      } else if (c != ' ') {
        p.push_back(c);
      }
    }
    out.push_back(std::move(e));
  }
  // The result has at least one entry, which Run relies on when it clamps the index and Fill when
  // it uses it.
  if (out.empty()) out.push_back(FilterEntry{"All files", {"*"}});
  return out;
}

// Lives in Run for the length of the modal dialog. `filter` must stay a valid index into
// `filters`, and `entries` must match the rows of the file list.
struct State {
  bool save = false;
  FileDialogOptions options;
  std::vector<FilterEntry> filters;
  int filter = 0;  // 0-based
  fs::path folder;
  std::vector<std::pair<std::string, bool>> entries;  // name as the file system has it, is a folder
  FileDialogResult result;
};

// A name from the name field: a listed entry as shown is that entry (even where the code
// page shows it with '?'); anything else is taken as typed.
fs::path Resolve(const State& s, const std::string& text) {
  std::string name;
  bool listed = false;
  for (const auto& [entry, folder] : s.entries)
    if (entry != ".." && FileNameForDisplay(entry) == text) {
      name = entry;
      listed = true;
      break;
    }
  if (!listed) name = FileNameFromDisplay(sys::TranslatePath(text));
  fs::path p(name);
  // A relative name is taken from the folder being shown, not from the process's current
  // directory.
  if (p.is_relative()) p = s.folder / p;
  return p.lexically_normal();
}

void Fill(WindowId dlg, State& s) {
  WindowId list = GetDlgItem(dlg, kFilesId);
  ListBoxClear(list);
  s.entries.clear();
  // The root has nothing above it, so it gets no ".." row.
  if (s.folder.has_parent_path() && s.folder != s.folder.root_path()) s.entries.emplace_back("..", true);
  for (const auto& e : sys::ListFolder(s.folder, "*"))
    if (e.is_folder) s.entries.emplace_back(e.name, true);
  std::vector<std::string> files;
  for (const auto& pattern : s.filters[static_cast<std::size_t>(s.filter)].patterns)
    for (const auto& e : sys::ListFolder(s.folder, pattern))
      if (!e.is_folder && std::find(files.begin(), files.end(), e.name) == files.end()) files.push_back(e.name);
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return sys::LowerAscii(a) < sys::LowerAscii(b);
  });
  for (const auto& f : files) s.entries.emplace_back(f, false);
  for (const auto& [name, folder] : s.entries) {
    const std::string shown = FileNameForDisplay(name);
    // The brackets exist only in the row's text; `entries` keeps the plain name, which is joined
    // to the folder when the row is opened.
    ListBoxAddString(list, folder ? "[" + shown + "]" : shown);
  }
  SetWindowText(GetDlgItem(dlg, kFolderId), FileNameForDisplay(s.folder.string()));
}

std::vector<std::string> Names(const std::string& text, bool multi) {
  std::vector<std::string> out;
  if (multi && text.find('"') != std::string::npos) {
    std::string cur;
    bool in = false;
    for (char c : text) {
      if (c == '"') {
        // A name counts when its closing quote arrives, so text between quoted names, or after a
        // last unclosed quote, is ignored: "a.shw" "b.shw" in quotes gives two names.
        if (in && !cur.empty()) out.push_back(cur);
        cur.clear();
        in = !in;
      } else if (in) {
        cur.push_back(c);
      }
    }
    return out;
  }
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (!t.empty()) out.push_back(t);
  return out;
}

bool Confirm(const State& s, const std::string& text) {
  const std::string caption = s.options.title.empty() ? (s.save ? "Save As" : "Open") : s.options.title;
  // Any answer but Yes counts as a refusal.
  return MessageBox(text, caption, MsgButtons::YesNo, MsgIcon::Warning) == MsgResult::Yes;
}

void Tell(const State& s, const std::string& text) {
  const std::string caption = s.options.title.empty() ? (s.save ? "Save As" : "Open") : s.options.title;
  MessageBox(text, caption, MsgButtons::Ok, MsgIcon::Warning);
}

void Accept(WindowId dlg, State& s) {
  const auto names = Names(GetDlgItemText(dlg, kNameId), s.options.multi_select && !s.save);
  if (names.empty()) return;
  // A single name that is a folder opens that folder in the dialog instead of being returned as a
  // file.
  if (names.size() == 1 && sys::FolderExists(Resolve(s, names[0]))) {
    s.folder = Resolve(s, names[0]);
    SetDlgItemText(dlg, kNameId, "");
    Fill(dlg, s);
    return;
  }
  // Paths are gathered here first, so a refusal at a later name leaves the result untouched and
  // the dialog open.
  std::vector<std::string> files;
  for (const auto& n : names) {
    fs::path p = Resolve(s, n);
    // With default_ext "shw", "take" becomes "take.shw" while "take.old" stays. This comes before
    // the existence checks so that they test the final name.
    if (!s.options.default_ext.empty() && !p.has_extension()) p += "." + s.options.default_ext;
    // An existing file of another case is the same file here.
    if (!sys::FileExists(p))
      if (auto found = sys::FindNoCase(p.parent_path(), p.filename().string())) p = *found;
    const bool exists = sys::FileExists(p);
    const std::string shown = FileNameForDisplay(p.filename().string());
    if (s.save) {
      if (exists && s.options.overwrite_prompt && !Confirm(s, shown + " already exists.\nDo you want to replace it?"))
        return;
    } else if (!exists) {
      if (s.options.file_must_exist) {
        Tell(s, shown + "\nFile not found.\nPlease verify the correct file name was given.");
        return;
      }
      if (s.options.create_prompt && !Confirm(s, shown + "\nThis file does not exist.\nCreate the file?")) return;
    }
    files.push_back(p.string());
  }
  // The result must be complete before EndDialog, since Run reads it from State and ignores what
  // DialogBox returns.
  s.result.ok = true;
  s.result.files = std::move(files);
  s.result.filter_index = s.filter + 1;
  EndDialog(dlg, kIdOk);
}

LResult Proc(WindowId dlg, unsigned m, WParam wp, LParam lp) {
  State* s = reinterpret_cast<State*>(GetDialogData(dlg));
  if (m == msg::kInitDialog) {
    s = reinterpret_cast<State*>(lp);
    SetDialogData(dlg, lp);
    auto make = [&](const char* cls, const std::string& text, Rect r, int id, unsigned st, const char* name) {
      WindowId w = CreateWindow(CreateParams{cls, text, style::kChild | style::kVisible | st, r, dlg, 0, id});
      if (name) SetWindowName(w, name);
      return w;
    };
    make(kStaticClass, "Look in:", Rect{10, 8, 70, 24}, 0, 0, nullptr);
    make(kStaticClass, "", Rect{75, 8, 410, 24}, kFolderId, 0, "Folder");
    make(kListBoxClass, "", Rect{10, 28, 410, 208}, kFilesId,
         style::kStaticEdge | style::kVScroll | style::kTabStop | control_style::kListBoxNotify, "Files");
    make(kStaticClass, "File name:", Rect{10, 221, 85, 237}, 0, 0, nullptr);
    WindowId name = make(kEditClass, sys::TranslatePath(s->options.file_name), Rect{90, 218, 320, 239}, kNameId,
                         style::kClientEdge | style::kTabStop, "FileName");
    make(kStaticClass, "Files of type:", Rect{10, 249, 85, 265}, 0, 0, nullptr);
    WindowId types = make(kListBoxClass, "", Rect{90, 246, 320, 292}, kTypeId,
                          style::kStaticEdge | style::kVScroll | style::kTabStop | control_style::kListBoxNotify,
                          "FileType");
    for (const auto& f : s->filters) ListBoxAddString(types, f.description);
    ListBoxSetSelection(types, s->filter);
    make(kButtonClass, s->save ? "&Save" : "&Open", Rect{330, 218, 410, 241}, kIdOk,
         style::kTabStop | control_style::kDefPushButton, "OK");
    make(kButtonClass, "Cancel", Rect{330, 248, 410, 271}, kIdCancel, style::kTabStop, "Cancel");
    // Fill looks up the folder label and the file list by id, so both must have been made.
    Fill(dlg, *s);
    SetFocus(name);
    EditSetSelection(name, 0, -1);
    // Answering 0 keeps the focus on the name field; otherwise Create would move it to the first
    // tab stop, the file list.
    return 0;
  }
  // Until kInitDialog has stored the pointer the dialog data is 0, and messages can come before
  // that. Cancel is not handled below either, so the dialog's own handling ends it and the result
  // stays not ok.
  if (!s || m != msg::kCommand) return 0;
  const int id = CommandId(wp), code = CommandCode(wp);
  if (id == kIdOk) {
    Accept(dlg, *s);
    return 1;
  }
  if (id == kFilesId) {
    const int i = ListBoxSelection(GetDlgItem(dlg, kFilesId));
    if (i < 0 || i >= static_cast<int>(s->entries.size())) return 1;
    const auto& [entry, folder] = s->entries[static_cast<std::size_t>(i)];
    if (code == notify::kListBoxSelChange && !folder) SetDlgItemText(dlg, kNameId, FileNameForDisplay(entry));
    if (code == notify::kListBoxDblClk) {
      if (folder) {
        // `entry` refers into s->entries, which Fill clears, so the new folder is worked out
        // first. From "/a/b", ".." normalises to "/a/", and the next line turns that into "/a".
        s->folder = (s->folder / entry).lexically_normal();
        if (s->folder.has_filename() == false && s->folder.has_parent_path()) s->folder = s->folder.parent_path();
        Fill(dlg, *s);
      } else {
        Accept(dlg, *s);
      }
    }
    return 1;
  }
  if (id == kTypeId && code == notify::kListBoxSelChange) {
    // With nothing selected the negative index becomes 0, the first filter.
    s->filter = std::max(0, ListBoxSelection(GetDlgItem(dlg, kTypeId)));
    Fill(dlg, *s);
    return 1;
  }
  return 0;
}

FileDialogResult Run(const FileDialogOptions& options, WindowId owner, bool save) {
  State s;
  s.save = save;
  s.options = options;
  s.filters = ParseFilter(options.filter);
  // Turns the 1-based option into a valid index: with two filters, 0 gives 0 and 9 gives 1.
  s.filter = std::clamp(options.filter_index - 1, 0, static_cast<int>(s.filters.size()) - 1);
  std::error_code ec;
  s.folder = options.initial_dir.empty() ? fs::current_path(ec) : fs::path(sys::TranslatePath(options.initial_dir));
  if (s.folder.is_relative()) s.folder = fs::absolute(s.folder, ec);
  s.folder = s.folder.lexically_normal();
  // A trailing slash is removed, so "/a/b/" becomes "/a/b"; the root is kept as it is.
  if (!s.folder.has_filename() && s.folder.has_parent_path() && s.folder != s.folder.root_path())
    s.folder = s.folder.parent_path();
  DialogTemplate t;
  t.caption = options.title.empty() ? (save ? "Save As" : "Open") : options.title;
  t.style = style::kPopup | style::kCaption;
  t.size = Size{424, 326};
  DialogBox(t, owner, Proc, reinterpret_cast<LParam>(&s));
  // A cancelled dialog still reports the file type last chosen, but no files.
  if (!s.result.ok) s.result = FileDialogResult{false, {}, s.filter + 1};
  return s.result;
}

}  // namespace

std::string FileNameForDisplay(std::string_view name) {
  const auto characters = DecodeUtf8(name);
  if (!characters) return std::string(name);
  std::string out;
  for (char32_t c : *characters) {
    const int b = CodePageByte(c);
    // A '?' cannot be turned back into its character, which is why Resolve compares typed text
    // with the listed names as shown.
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string FileNameFromDisplay(std::string_view text) {
  std::string out;
  for (char c : text) EncodeUtf8(gfx::CodePageToUnicode(static_cast<unsigned char>(c)), out);
  return out;
}

FileDialogResult OpenFileDialog(const FileDialogOptions& options, WindowId owner) { return Run(options, owner, false); }
FileDialogResult SaveFileDialog(const FileDialogOptions& options, WindowId owner) { return Run(options, owner, true); }

}  // namespace plat::ui
