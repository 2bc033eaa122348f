/*
 * Turns a Message into the bytes of one datagram and back, along with the text and number forms
 * both directions rest on. Encode writes the strings FieldsOf lays out for the kind, each behind
 * its length, and checks no values. Decode cuts a datagram into raw fields, compares their count
 * with the kind, then reads each by its own rule, giving a Message only when everything holds.
 * FieldsOf, the count table and Decode's switch describe the same layouts, so a changed field must
 * be changed in all three.
 */
#include "platform/netcfg/wire.h"

#include <array>
#include <cstdio>

namespace netcfg {
namespace {

// Keeps only the low 16 bits, so a field may be at most 65535 bytes: a length of 65536 would go
// out as 0.
void Put16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// A string because fields are carried as strings; it may hold zero bytes. 1024 becomes 00 04 00
// 00.
std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Needs at least 4 bytes, which the caller checks. The cast to an unsigned byte keeps a byte of
// 0x80 or more from spreading its sign over the higher bits.
std::uint32_t Load32(std::string_view s) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[static_cast<std::size_t>(i)]);
  return v;
}

// The order of the strings is their order on the wire, and Decode reads them by the same
// positions.
std::vector<std::string> FieldsOf(const Message& m) {
  auto bytes = [](const std::vector<std::uint8_t>& d) { return std::string(d.begin(), d.end()); };
  switch (m.kind) {
    case Kind::Discover: return {};
    case Kind::Announce: return {m.id, m.ip, m.name, m.type};
    case Kind::Echo:
    case Kind::EchoReply: return {bytes(m.data)};
    case Kind::GetIp: return {m.id};
    case Kind::IpConfig:
    case Kind::SetIp: return {m.id, m.ip, m.subnet, m.gateway, std::string(1, static_cast<char>(m.dhcp))};
    case Kind::SetIpAck: return {m.id, m.ip};
    case Kind::UpgradeStart: return {Le32(m.size), Le32(m.block_size), m.name};
    case Kind::UpgradeReply: return {std::string(1, static_cast<char>(m.status)), Le32(m.number)};
    case Kind::UpgradeData: return {Le32(m.number), bytes(m.data)};
    case Kind::UpgradeEnd: return {Le32(m.number)};
  }
  return {};
}

// Fail returns false so that a failing check can store its reason and give its result in one
// expression; a null `why` just drops the reason.
struct Checker {
  std::string* why;
  bool Fail(const std::string& text) {
    if (why) *why = text;
    return false;
  }
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Numbers of a dotted quad; `strict` refuses leading zeros.
std::optional<std::array<unsigned, 4>> Quad(std::string_view s, bool strict) {
  std::array<unsigned, 4> parts{};
  std::size_t pos = 0;
  for (int p = 0; p < 4; ++p) {
    if (p > 0) {
      if (pos >= s.size() || s[pos] != '.') return std::nullopt;
      ++pos;
    }
    const std::size_t start = pos;
    // At most three digits are taken, so v stays at or below 999 and cannot overflow before the
    // range test.
    unsigned v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 3) v = v * 10 + unsigned(s[pos++] - '0');
    const std::size_t len = pos - start;
    if (len == 0 || v > 255) return std::nullopt;
    // A fourth digit is refused in both modes, even when the value would fit: "0192.1.1.1" fails.
    if (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') return std::nullopt;
    // A lone "0" passes; "010" passes only when not strict, and then counts as decimal 10.
    if (strict && len > 1 && s[start] == '0') return std::nullopt;
    parts[static_cast<std::size_t>(p)] = v;
  }
  if (pos != s.size()) return std::nullopt;
  return parts;
}

}  // namespace

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Discover: return "discover";
    case Kind::Announce: return "announce";
    case Kind::Echo: return "echo";
    case Kind::EchoReply: return "echo reply";
    case Kind::GetIp: return "get ip";
    case Kind::IpConfig: return "ip config";
    case Kind::SetIp: return "set ip";
    case Kind::SetIpAck: return "set ip ack";
    case Kind::UpgradeStart: return "upgrade start";
    case Kind::UpgradeReply: return "upgrade reply";
    case Kind::UpgradeData: return "upgrade data";
    case Kind::UpgradeEnd: return "upgrade end";
  }
  return "?";
}

// An UpgradeEnd takes 15 bytes: the 9-byte header with field count 1, the length 04 00 and the 4
// bytes of the CRC.
std::vector<std::uint8_t> Encode(const Message& m) {
  const std::vector<std::string> fields = FieldsOf(m);
  std::vector<std::uint8_t> out{'Q', 'L', kWireVersion, static_cast<std::uint8_t>(m.kind)};
  Put32(out, m.request);
  out.push_back(static_cast<std::uint8_t>(fields.size()));
  for (const auto& f : fields) {
    Put16(out, f.size());
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

// `why` is written only on failure; on success it keeps what it held.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes, std::string* why) {
  Checker c{why};
  // Must come before the header bytes are read by index.
  if (bytes.size() < kHeaderSize) return c.Fail("shorter than a header"), std::nullopt;
  if (bytes.size() > kMaxDatagram) return c.Fail("longer than a datagram may be"), std::nullopt;
  if (bytes[0] != 'Q' || bytes[1] != 'L') return c.Fail("not a board datagram"), std::nullopt;
  if (bytes[2] != kWireVersion) return c.Fail("version " + std::to_string(bytes[2])), std::nullopt;
  const std::uint8_t kind = bytes[3];
  // Also keeps the index into kFieldCounts within the table.
  if (kind < 1 || kind > 12) return c.Fail("kind " + std::to_string(kind)), std::nullopt;
  Message m;
  m.kind = static_cast<Kind>(kind);
  m.request = std::uint32_t(bytes[4]) | std::uint32_t(bytes[5]) << 8 | std::uint32_t(bytes[6]) << 16 |
              std::uint32_t(bytes[7]) << 24;
  const std::size_t count = bytes[8];
  std::vector<std::string> f;
  std::size_t pos = kHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    // pos never passes the end, so the subtraction cannot wrap; comparing what remains with the
    // length also avoids a sum that might overflow.
    if (bytes.size() - pos < 2) return c.Fail("field length cut off"), std::nullopt;
    const std::size_t len = bytes[pos] | std::size_t(bytes[pos + 1]) << 8;
    pos += 2;
    if (bytes.size() - pos < len) return c.Fail("field longer than the datagram"), std::nullopt;
    f.emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), len);
    pos += len;
  }
  if (pos != bytes.size()) return c.Fail("bytes after the last field"), std::nullopt;

  // Indexed by the kind's number; the first entry only fills the unused kind 0. The count must
  // match before the switch below may index f.
  static constexpr std::size_t kFieldCounts[] = {0, 0, 4, 1, 1, 1, 5, 5, 2, 3, 2, 2, 1};
  if (f.size() != kFieldCounts[kind])
    return c.Fail(std::string(KindName(m.kind)) + " with " + std::to_string(f.size()) + " fields"), std::nullopt;

  // Formatted anew from the bytes, so an ID received in lower case is stored in upper case.
  auto id = [&](const std::string& s) {
    std::uint8_t raw[8];
    if (!ParseId(s, raw)) return c.Fail("bad ID");
    m.id = FormatId(raw);
    return true;
  };
  auto ip = [&](const std::string& s, std::string& out, const char* what) {
    if (!IsDottedQuad(s)) return c.Fail(std::string("bad ") + what);
    out = s;
    return true;
  };
  auto text = [&](const std::string& s, std::string& out, const char* what) {
    if (!IsPrintableText(s)) return c.Fail(std::string("bad ") + what);
    out = s;
    return true;
  };
  auto u32 = [&](const std::string& s, std::uint32_t& out) {
    if (s.size() != 4) return c.Fail("bad number");
    out = Load32(s);
    return true;
  };
  bool ok = true;
  // The && chains stop at the first bad field, so `why` names that one; the `ok &&` tests keep a
  // later check from replacing it.
  switch (m.kind) {
    case Kind::Discover: break;
    case Kind::Announce:
      ok = id(f[0]) && ip(f[1], m.ip, "address") && text(f[2], m.name, "name") && text(f[3], m.type, "type");
      break;
    case Kind::Echo:
    case Kind::EchoReply:
      if (f[0].size() > kMaxEcho) return c.Fail("echo too long"), std::nullopt;
      m.data.assign(f[0].begin(), f[0].end());
      break;
    case Kind::GetIp: ok = id(f[0]); break;
    case Kind::IpConfig:
    case Kind::SetIp:
      ok = id(f[0]) && ip(f[1], m.ip, "address") && ip(f[2], m.subnet, "subnet") &&
           ip(f[3], m.gateway, "gateway");
      if (ok && (f[4].size() != 1 || static_cast<std::uint8_t>(f[4][0]) > 1)) ok = c.Fail("bad dhcp flag");
      if (ok) m.dhcp = static_cast<std::uint8_t>(f[4][0]);
      break;
    case Kind::SetIpAck: ok = id(f[0]) && ip(f[1], m.ip, "address"); break;
    case Kind::UpgradeStart:
      ok = u32(f[0], m.size) && u32(f[1], m.block_size) && text(f[2], m.name, "file name");
      if (ok && (m.block_size == 0 || m.block_size > kMaxBlock)) ok = c.Fail("bad block size");
      break;
    case Kind::UpgradeReply:
      // Checked before the cast, so status holds only a named value.
      if (f[0].size() != 1 || static_cast<std::uint8_t>(f[0][0]) > 2) {
        ok = c.Fail("bad status");
        break;
      }
      m.status = static_cast<UpgradeStatus>(f[0][0]);
      ok = u32(f[1], m.number);
      break;
    case Kind::UpgradeData:
      ok = u32(f[0], m.number);
      // A full block of 1024 bytes makes a datagram of 9 + 6 + 1026 = 1041 bytes, within
      // kMaxDatagram.
      if (ok && (f[1].empty() || f[1].size() > kMaxBlock)) ok = c.Fail("bad block");
      if (ok) m.data.assign(f[1].begin(), f[1].end());
      break;
    case Kind::UpgradeEnd: ok = u32(f[0], m.number); break;
  }
  if (!ok) return std::nullopt;
  return m;
}

// `out` is zeroed first and filled only once the whole text has passed, so a failure never leaves
// half an ID.
bool ParseId(std::string_view text, std::uint8_t out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = 0;
  if (text.size() != 23) return false;
  std::uint8_t v[8];
  for (int i = 0; i < 8; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    if (!IsHex(text[at]) || !IsHex(text[at + 1])) return false;
    // The last pair sits at 21 and 22 with no separator after it; position 23 would be past the
    // end.
    if (i < 7 && text[at + 2] != '-') return false;
    v[i] = static_cast<std::uint8_t>(HexValue(text[at]) << 4 | HexValue(text[at + 1]));
  }
  for (int i = 0; i < 8; ++i) out[i] = v[i];
  return true;
}

std::string FormatId(const std::uint8_t id[8]) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", id[0], id[1], id[2], id[3], id[4],
                id[5], id[6], id[7]);
  return buf;
}

bool IsDottedQuad(std::string_view text) { return Quad(text, true).has_value(); }

std::optional<std::string> CanonicalIpv4(std::string_view text) {
  auto v = Ipv4Value(text);
  if (!v) return std::nullopt;
  return Ipv4Text(*v);
}

std::optional<std::uint32_t> Ipv4Value(std::string_view text) {
  auto q = Quad(text, false);
  if (!q) return std::nullopt;
  return (*q)[0] << 24 | (*q)[1] << 16 | (*q)[2] << 8 | (*q)[3];
}

std::string Ipv4Text(std::uint32_t v) {
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
         "." + std::to_string(v & 0xFF);
}

bool IsLoopback(std::uint32_t v) { return (v >> 24) == 127; }

// An empty text passes. The cast matters where char is signed: bytes from 0xA0 up would otherwise
// be negative and fail the first test.
bool IsPrintableText(std::string_view text) {
  if (text.size() > kMaxText) return false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  }
  return true;
}

// The inversion on entry undoes the one on exit, so passing the last result back in continues the
// same sum: two calls over "1234" and "56789" give 0xCBF43926, as one call over "123456789" does.
// An empty span returns crc unchanged.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  // Built on the first call; the language makes this initialisation safe when several threads
  // arrive at once.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace netcfg
