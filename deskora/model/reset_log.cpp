/*
 * Puts a new line on top of the reset log by building the whole new content in memory and then
 * replacing the file in one commit. The old lines are read before the new file is opened, and a
 * failed open or write leaves Commit uncalled.
 */
#include "deskora/model/reset_log.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kKeptLines = 100;
constexpr size_t kReadLimit = 1 << 20;

// Day (space-padded), month, year and time of the calendar clock, in local time.
std::string DateText() {
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = std::chrono::system_clock::to_time_t(plat::sys::WallNow());
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[64];
  // tm_mon counts from 0 and tm_year from 1900, so March 2003 arrives as 2 and 103.
  std::snprintf(text, sizeof text, "%2d %s %04d %02d:%02d:%02d", tm.tm_mday, kMonths[tm.tm_mon % 12],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

}  // namespace

void ResetLog_Append(int slot, const std::string& board_text) {
  fileio::Operation op(fileio::Op::ResetLog);
  const std::string path = Files_BuildPath(kRootProgram, kDataFolderArg, "RESET", "CFG");
  if (path.empty()) return;

  // A board text never breaks the line.
  std::string text;
  for (char c : board_text)
    if (c != '\n' && c != '\r') text += c;
  std::string out = DateText() + " -> Reset " + text + " SLOT " + static_cast<char>('A' + slot) + "\n";

  // Whole lines of the old log, the newest 100.
  if (const auto old = fileio::ReadUpTo(path, kReadLimit)) {
    const std::string content(old->begin(), old->end());
    size_t at = 0;
    for (int n = 0; n < kKeptLines && at < content.size(); ++n) {
      size_t end = content.find('\n', at);
      // A last line without a newline is taken up to the end of the content and gets one; at then
      // lies past the size, which ends the loop.
      if (end == std::string::npos) end = content.size();
      out.append(content, at, end - at);
      out += '\n';
      at = end + 1;
    }
  }

  fileio::AtomicFile file;
  if (file.Open(path) && file.Write(out.data(), out.size())) file.Commit();
}
