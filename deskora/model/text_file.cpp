/*
 * Reads and writes small text files through fileio, splits text into lines with the platform
 * helper and decodes single hexadecimal digits. An empty path fails before any file is touched.
 */
#include "deskora/model/text_file.h"

#include "deskora/model/file_io.h"
#include "platform/sys/files.h"

std::optional<std::string> TextFile_Read(const std::string& path, std::size_t limit) {
  if (path.empty()) return std::nullopt;
  auto bytes = fileio::ReadUpTo(path, limit);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool TextFile_Write(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  fileio::AtomicFile file;
  // The chain stops at the first failure, so Commit is reached only after the whole text was
  // written.
  return file.Open(path) && file.Write(text.data(), text.size()) && file.Commit();
}

std::vector<std::string> TextFile_Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string_view line : plat::sys::SplitTextLines(text).lines) lines.emplace_back(line);
  return lines;
}

int TextFile_HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
