#pragma once

// The descriptor file beside each plug-in library ("<library>.dat", 36 bytes), which kavi's
// catalogue reads:
//
//   bytes   content
//   0..15   kind name: the first 16 bytes of the plug-in's product name, zero-padded
//   16..20  kind id (1..128)
//   21..25  maximum number of instances per board
//   26..30  CPU cost
//   31..35  check: CRC-16/CCITT-FALSE of bytes 0..30
//
// Each 5-byte number is five decimal digit values 0..9 (raw bytes), most significant first.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::size_t kPlugDescriptorSize = 36;
using PlugDescriptorBytes = std::array<std::uint8_t, kPlugDescriptorSize>;

struct PlugKind {
  const char* library;       // the library file's name up to its first dot
  const char* product_name;  // the descriptor's name field
  int kind_id;               // 1..128: one byte on the wire, below the signal codes
  int max_instances;
  int cpu_cost;              // of the board's budget of 21600
};

// The chosen values of the eleven effects, in one table.
const std::vector<PlugKind>& PlugKinds();

PlugDescriptorBytes Plug_MakeDescriptor(const PlugKind& kind);

struct PlugDescriptor {
  std::string name;
  int kind_id;
  int max_instances;
  int cpu_cost;
};
// Nothing when a digit is out of range or the check does not match.
std::optional<PlugDescriptor> Plug_ReadDescriptor(const PlugDescriptorBytes& bytes);
