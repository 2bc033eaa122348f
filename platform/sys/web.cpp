/*
 * Checks web addresses character by character and passes the accepted ones to the browser command
 * named in the settings. Each check matches the scheme, moves one position past the host, and
 * leaves PortAndPath to account for everything up to the end of the text. Both opening functions
 * run their check first, so a refused address starts no command.
 */
#include "platform/sys/web.h"

#include <string>

#include "platform/sys/process.h"
#include "platform/sys/settings.h"

namespace plat::sys {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses a decimal number of 1 to `max_digits` digits at `pos`, without leading zeros.
bool Number(std::string_view s, std::size_t& pos, int max_digits, unsigned long max) {
  const std::size_t start = pos;
  unsigned long v = 0;
  while (pos < s.size() && IsDigit(s[pos]) && pos - start < static_cast<std::size_t>(max_digits)) {
    v = v * 10 + static_cast<unsigned long>(s[pos] - '0');
    ++pos;
  }
  const std::size_t len = pos - start;
  // A digit still waiting means the number is too long: with max_digits 3, "1234" stops after
  // "123" and fails here instead of leaving "4" to the caller.
  if (len == 0 || (pos < s.size() && IsDigit(s[pos]))) return false;
  // "0" passes but "010" does not, which some address parsers would read as octal 8.
  if (len > 1 && s[start] == '0') return false;
  return v <= max;
}

// The characters a path, query or fragment may hold without quoting.
bool PathChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c)) return true;
  static constexpr std::string_view kAllowed = "-._~/?#&=%+:;,@!*()";
  return kAllowed.find(c) != std::string_view::npos;
}

// Port and path after the host, from `pos`.
bool PortAndPath(std::string_view url, std::size_t pos) {
  if (pos < url.size() && url[pos] == ':') {
    ++pos;
    if (!Number(url, pos, 5, 65535)) return false;
  }
  if (pos == url.size()) return true;
  if (url[pos] != '/') return false;
  for (; pos < url.size(); ++pos)
    if (!PathChar(url[pos])) return false;
  return true;
}

// A host name: dot-separated labels of letters, digits and '-', none starting or ending
// with '-'.
bool HostName(std::string_view url, std::size_t& pos) {
  const std::size_t start = pos;
  std::size_t label = 0;
  char last = '.';
  for (; pos < url.size() && url[pos] != ':' && url[pos] != '/'; ++pos) {
    const char c = url[pos];
    if (c == '.') {
      if (label == 0 || last == '-') return false;
      label = 0;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-') {
      if (label == 0 && c == '-') return false;
      if (++label > 63) return false;
    } else {
      return false;
    }
    last = c;
  }
  // The loop checks a label when it meets the dot after it, so the last label is checked here;
  // "a.b." ends with label at 0 and fails.
  return pos > start && pos - start <= 253 && label > 0 && last != '-';
}

}  // namespace

bool IsConfiguredWebAddress(std::string_view url) {
  std::size_t pos;
  if (url.starts_with("http://")) pos = 7;
  else if (url.starts_with("https://")) pos = 8;
  else return false;
  // HostName must run first, as it moves pos to the ':' , '/' or end where PortAndPath starts. A
  // literal IPv4 address passes as labels of digits.
  return HostName(url, pos) && PortAndPath(url, pos);
}

Status OpenConfiguredWebPage(std::string_view url) {
  if (!IsConfiguredWebAddress(url))
    return Error{"Refused to open \"" + std::string(url) + "\": not an http or https address"};
  return StartCommand({StringSetting(kPlatformKey, "Web browser", "xdg-open"), std::string(url)});
}

bool IsOpenableWebAddress(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  std::size_t pos = kScheme.size();
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      // All four parts are required: "1.2.3" runs out here on the last pass.
      if (pos >= url.size() || url[pos] != '.') return false;
      ++pos;
    }
    if (!Number(url, pos, 3, 255)) return false;
  }
  return PortAndPath(url, pos);
}

Status OpenWebPage(std::string_view url) {
  if (!IsOpenableWebAddress(url))
    return Error{"Refused to open \"" + std::string(url) +
                 "\": only an http address with a numeric IPv4 host is opened"};
  return StartCommand({StringSetting(kPlatformKey, "Web browser", "xdg-open"), std::string(url)});
}

}  // namespace plat::sys
