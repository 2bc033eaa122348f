/*
 * Turns an entry of the built-in kind table into descriptor bytes and reads such bytes back. Both
 * directions share the offsets and the five-digit coding, and the check covers the bytes before
 * kCheck, so it has to be computed after the other fields are in place.
 */
#include "plugins/framework/plug_descriptor.h"

#include <cstring>

#include "plugins/framework/nex_crc16.h"

namespace {

constexpr std::size_t kName = 0, kId = 16, kMax = 21, kCost = 26, kCheck = 31;

// Fills from the last digit backwards: 1500 becomes 0, 1, 5, 0, 0. Five digits hold the largest
// check, 65535; a value above 99999 would lose its leading digits.
void PutDigits(PlugDescriptorBytes& b, std::size_t off, int value) {
  for (int i = 4; i >= 0; --i) {
    b[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value % 10);
    value /= 10;
  }
}

// Digits are raw values, so a text digit such as '5' (53) is refused.
std::optional<int> Digits(const PlugDescriptorBytes& b, std::size_t off) {
  int v = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    if (b[off + i] > 9) return std::nullopt;
    v = v * 10 + b[off + i];
  }
  return v;
}

}  // namespace

const std::vector<PlugKind>& PlugKinds() {
  // Costs follow the effects' work on the board; the maximum is what the budget of 21600
  // holds of one kind alone, at most eight.
  static const std::vector<PlugKind> kinds = {
      {"bastion", "Compressor", 1, 8, 1500},
      {"sibilon", "Sibilon", 2, 8, 1800},
      {"clampor", "Clampor", 3, 8, 1200},
      {"tetrion", "Tetrion", 4, 4, 5000},
      {"spectrel", "Spectrel", 5, 7, 3000},
      {"meridel", "Meridel", 6, 8, 2500},
      {"lattice", "Latt-31", 7, 5, 4000},
      {"cathedra", "Cathedra", 8, 2, 8000},
      {"rivulet", "Rivulet", 9, 5, 4000},
      {"shimora", "Chorus", 10, 8, 2500},
      {"stereon", "Stereon", 11, 8, 600},
  };
  return kinds;
}

PlugDescriptorBytes Plug_MakeDescriptor(const PlugKind& kind) {
  PlugDescriptorBytes b{};
  std::memcpy(b.data() + kName, kind.product_name, std::min<std::size_t>(16, std::strlen(kind.product_name)));
  PutDigits(b, kId, kind.kind_id);
  PutDigits(b, kMax, kind.max_instances);
  PutDigits(b, kCost, kind.cpu_cost);
  PutDigits(b, kCheck, Nex_Crc16(b.data(), kCheck));
  return b;
}

std::optional<PlugDescriptor> Plug_ReadDescriptor(const PlugDescriptorBytes& b) {
  const auto id = Digits(b, kId), max = Digits(b, kMax), cost = Digits(b, kCost), check = Digits(b, kCheck);
  if (!id || !max || !cost || !check) return std::nullopt;
  if (*check != Nex_Crc16(b.data(), kCheck)) return std::nullopt;
  PlugDescriptor d;
  // A name of 16 bytes has no terminating zero, so the length search must stop at the field's end.
  d.name.assign(reinterpret_cast<const char*>(b.data() + kName), strnlen(reinterpret_cast<const char*>(b.data() + kName), 16));
  d.kind_id = *id;
  d.max_instances = *max;
  d.cpu_cost = *cost;
  return d;
}
