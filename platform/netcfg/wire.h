#pragma once

// The datagrams the network configuration library and the boards exchange over UDP.
//
//   offset  size  field
//   0       2     "QL"
//   2       1     version (1)
//   3       1     kind
//   4       4     request number, little-endian (echoed in the answer)
//   8       1     field count
//   9       ...   fields: 2-byte little-endian length, then that many bytes
//
// Fields by kind (texts without terminator; numbers little-endian):
//   Discover      -
//   Announce      id, ip, name, type
//   Echo/Reply    payload (up to 64 bytes)
//   GetIp         id
//   IpConfig      id, ip, subnet, gateway, dhcp (1 byte)
//   SetIp         id, ip, subnet, gateway, dhcp (1 byte)
//   SetIpAck      id, ip
//   UpgradeStart  size (4), block size (4), file name
//   UpgradeReply  status (1: 0 go on / done, 1 retry later, 2 refused), block (4)
//   UpgradeData   block (4), bytes (1..block size)
//   UpgradeEnd    CRC-32 of the whole file (4)
//
// Every field is checked when read: an ID is its text form of 8 bytes, addresses are dotted
// quads, names and types printable texts of at most 63 characters. A datagram that breaks
// any rule is refused whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netcfg {

inline constexpr std::uint8_t kWireVersion = 1;
inline constexpr std::size_t kHeaderSize = 9;
inline constexpr std::size_t kMaxText = 63;
inline constexpr std::size_t kMaxEcho = 64;
inline constexpr std::size_t kMaxBlock = 1024;
inline constexpr std::size_t kMaxDatagram = 1400;

enum class Kind : std::uint8_t {
  Discover = 1,
  Announce = 2,
  Echo = 3,
  EchoReply = 4,
  GetIp = 5,
  IpConfig = 6,
  SetIp = 7,
  SetIpAck = 8,
  UpgradeStart = 9,
  UpgradeReply = 10,
  UpgradeData = 11,
  UpgradeEnd = 12,
};

enum class UpgradeStatus : std::uint8_t { Ok = 0, Retry = 1, Refused = 2 };

// One datagram; each kind uses the members its fields name.
struct Message {
  Kind kind = Kind::Discover;
  std::uint32_t request = 0;
  std::string id, ip, subnet, gateway, name, type;
  std::uint8_t dhcp = 0;
  UpgradeStatus status = UpgradeStatus::Ok;
  std::uint32_t number = 0;      // Upgrade*: the block, or the CRC of UpgradeEnd
  std::uint32_t size = 0;        // UpgradeStart: the file's size
  std::uint32_t block_size = 0;  // UpgradeStart
  std::vector<std::uint8_t> data;  // echo payload, block bytes
};

std::vector<std::uint8_t> Encode(const Message& m);
// Nothing when the datagram breaks a rule; `why` then says which.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

const char* KindName(Kind k);

// ---- Field forms ----
// "00-50-C2-1A-00-00-00-07" (either case) to 8 bytes.
bool ParseId(std::string_view text, std::uint8_t out[8]);
std::string FormatId(const std::uint8_t id[8]);  // upper case
// A dotted quad, strict: four decimal numbers 0..255 without leading zeros.
bool IsDottedQuad(std::string_view text);
// Lenient (leading zeros allowed, as typed in a mask field) to its strict form.
std::optional<std::string> CanonicalIpv4(std::string_view text);
// Host-order value of a strict or lenient dotted quad.
std::optional<std::uint32_t> Ipv4Value(std::string_view text);
std::string Ipv4Text(std::uint32_t host_order);
// In 127.0.0.0/8.
bool IsLoopback(std::uint32_t host_order);
// Bytes 0x20..0x7E and 0xA0..0xFF, at most kMaxText of them.
bool IsPrintableText(std::string_view text);

// CRC-32 (the reflected 0xEDB88320 polynomial), over several calls: start with 0.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace netcfg
