#pragma once

// A simulated effects board (RK8 or QB8ZR) in a slot of the local rack: its identity,
// board, kind and slot information, run states, patches, the parameter blocks it
// reconstructs per plug-in instance, the values it reads back and its tap timing.
//
// It answers the framed commands on address 7 whose board address is its slot x 8; the
// interface board hands them over with their escaped payload as sent.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct EffectsKind {
  int id = 0;
  std::string name;                    // at most 16 characters
  std::array<std::uint8_t, 16> key{};  // type key as the board reports it
  std::uint32_t version = 0;
  int max_instances = 1;
  std::array<int, 7> words{};          // the kind words and byte (stored, unused by kavi)
};

// What the board answers to a command: a short reply byte and, for queries, reply items.
struct EffectsReply {
  int short_reply = 253;
  bool full = false;
  std::vector<std::vector<int>> items;
};

class EffectsBoard {
 public:
  static constexpr int kSectionSize = 1200;

  // Configuration.
  bool present = false;
  int id = 24;                       // 24 RK8, 23 QB8ZR
  int version[3] = {1, 0, 0};
  std::uint8_t flags = 0;            // slot information byte 0 (bit 7: needs initialising)
  std::int32_t info_words[5] = {0, 0, 0, 22000, 22000};  // words 3 and 4: free CPU cycles
  bool init_ok = true;               // command 0 clears bit 7
  std::vector<EffectsKind> kinds;
  std::array<int, 5> tap{};          // tap timing words
  // Read-back values per (kind, instance); instance kAnyInstance answers for every instance
  // of the kind that has none of its own. Values not given are 0.
  static constexpr int kAnyInstance = -1;
  std::map<std::pair<int, int>, std::vector<int>> values;

  // State and inspection.
  struct Instance {
    std::array<std::vector<std::uint8_t>, 2> sections;  // kSectionSize bytes each
    std::vector<int> keys, keys2, inputs, outputs;      // -1 = unset
  };
  std::map<std::pair<int, int>, Instance> instances;  // by (kind id, instance number)
  std::vector<std::pair<int, int>> run_states;
  std::vector<std::pair<int, int>> kind_table;
  std::array<int, 104> interface_outputs{};
  std::array<int, 26> interface_inputs{};
  std::vector<int> slot_commands;
  int param_frames = 0;
  std::size_t longest_frame = 0;

  EffectsBoard();

  // A framed command: command, board address, escaped payload (sum and 0xEF removed).
  EffectsReply Command(const std::vector<std::uint8_t>& frame);

  // Read-back values of an instance as floats, each stored as its 4 little-endian bytes,
  // as a plug-in's meters take them. A test may change them between two reads.
  void SetLevels(int kind, int instance, const std::vector<float>& levels);

  // The reconstructed section of an instance (empty when it never got one).
  std::vector<std::uint8_t> Section(int kind, int instance, int section) const;
  void Reset();
};

// Parses 32 hex digits into a type key; false when malformed.
bool ParseKey(const std::string& text, std::array<std::uint8_t, 16>& key);

}  // namespace sim
