/*
 * Tests the checksum function, the table of plug kinds and the 36-byte descriptor made from a
 * kind. A descriptor holds a 16-byte name, three numbers of five digits, and a five-digit check
 * over those first 31 bytes. It is checked first in memory, then in the .dat files of the run
 * tree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "plugins/framework/nex_crc16.h"
#include "plugins/framework/plug_descriptor.h"

namespace {

TEST(PlugDescriptor, CheckIsCcittFalse) {
  const char* text = "123456789";
  EXPECT_EQ(Nex_Crc16(reinterpret_cast<const std::uint8_t*>(text), 9), 0x29B1);
  EXPECT_EQ(Nex_Crc16(nullptr, 0), 0xFFFF);
}

TEST(PlugDescriptor, TableFitsTheWireAndTheBudget) {
  std::set<int> ids;
  std::set<std::string> names;
  for (const PlugKind& k : PlugKinds()) {
    EXPECT_GE(k.kind_id, 1);
    EXPECT_LE(k.kind_id, 128);
    EXPECT_TRUE(ids.insert(k.kind_id).second) << k.library;
    // Names must differ within their first 16 characters, since the descriptor keeps no more than
    // that.
    EXPECT_TRUE(names.insert(std::string(k.product_name).substr(0, 16)).second) << k.library;
    EXPECT_GE(k.max_instances, 1);
    EXPECT_LE(k.max_instances * k.cpu_cost, 21600) << k.library;
  }
  EXPECT_EQ(PlugKinds().size(), 11u);
}

TEST(PlugDescriptor, BytesReadBackAndABadCheckIsRefused) {
  const PlugKind k{"cathedra", "Cathedra", 8, 2, 8000};
  PlugDescriptorBytes b = Plug_MakeDescriptor(k);
  EXPECT_EQ(std::memcmp(b.data(), "Cathedra\0\0\0\0\0\0\0\0", 16), 0);
  // Digits are stored as values, not as characters: 00008 for the id, 00002 for the instances,
  // 08000 for the cost.
  const std::uint8_t numbers[15] = {0, 0, 0, 0, 8, 0, 0, 0, 0, 2, 0, 8, 0, 0, 0};
  EXPECT_EQ(std::memcmp(b.data() + 16, numbers, 15), 0);
  const int check = b[31] * 10000 + b[32] * 1000 + b[33] * 100 + b[34] * 10 + b[35];
  EXPECT_EQ(check, Nex_Crc16(b.data(), 31));
  auto d = Plug_ReadDescriptor(b);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "Cathedra");
  EXPECT_EQ(d->kind_id, 8);
  EXPECT_EQ(d->max_instances, 2);
  EXPECT_EQ(d->cpu_cost, 8000);
  // One flipped bit in the name must be refused; the second flip restores it before byte 20 is
  // spoiled.
  b[5] ^= 1;
  EXPECT_FALSE(Plug_ReadDescriptor(b));
  b[5] ^= 1;
  b[20] = 10;  // not a digit
  EXPECT_FALSE(Plug_ReadDescriptor(b));
  // A product name longer than 16 bytes keeps its first 16.
  const PlugKind longer{"x", "A Very Long Product Name", 12, 1, 100};
  EXPECT_EQ(Plug_ReadDescriptor(Plug_MakeDescriptor(longer))->name, "A Very Long Prod");
}

TEST(PlugDescriptor, TheRunTreeHasOneFilePerEffect) {
  for (const PlugKind& k : PlugKinds()) {
    std::ifstream in(std::string(DK_DIST) + "/plugs/" + k.library + ".dat", std::ios::binary);
    ASSERT_TRUE(in) << k.library;
    PlugDescriptorBytes b{};
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    EXPECT_EQ(in.gcount(), 36);
    // Together with the count of 36, this proves that nothing follows the descriptor.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    auto d = Plug_ReadDescriptor(b);
    ASSERT_TRUE(d) << k.library;
    EXPECT_EQ(d->kind_id, k.kind_id);
  }
}

}  // namespace
