/*
 * Plays the board's side of a framed command protocol: Command picks a case by the frame's first
 * byte, then changes the board's state or builds a reply. A Reader walks the escaped payload and
 * throws on malformed input, which Command turns into the short reply 255. Parameter blocks and
 * patches build up over several frames, since entries a frame marks as unset keep their earlier
 * content. Value reads are answered from a separate table that SetLevels fills.
 */
#include "sim/effects_board.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

constexpr std::uint8_t kEscape = 0xEE;
constexpr std::uint8_t kUnset = 0xED;
constexpr std::uint8_t kSectionEnd = 0xEB;
// Second bytes of an escape at or above this are run codes.
constexpr int kFirstRunCode = 23;

// Reads the escaped payload of a frame; throws on a malformed frame.
class Reader {
 public:
  // Starts at index 2, past the command and board address. Only a reference is kept, so the frame
  // must outlive the reader.
  explicit Reader(const std::vector<std::uint8_t>& frame) : f_(frame), i_(2) {}
  bool done() const { return i_ >= f_.size(); }
  std::uint8_t peek(std::size_t ahead = 0) const {
    if (i_ + ahead >= f_.size()) throw std::runtime_error("frame ends early");
    return f_[i_ + ahead];
  }
  void skip() { ++i_; }
  // Decodes one value from 0 to 255. A plain byte stands for itself minus one, so 0x01 is 0 and
  // 0xEA is 233; an escape adds 233 to its second byte, so 0xEE 0x16 is 22 + 233 = 255. Other
  // bytes throw, which keeps markers from being read as data.
  int Value() {
    const std::uint8_t b = peek();
    ++i_;
    if (b == kEscape) {
      const std::uint8_t x = peek();
      ++i_;
      if (x >= kFirstRunCode) throw std::runtime_error("run code inside a value");
      return x + 233;
    }
    if (b == 0 || b > 0xEA) throw std::runtime_error("not a value");
    return b - 1;
  }
  // At an entry boundary: copies of a run code, or 0.
  int RunCopies() {
    // Returning 0 consumes nothing, so the caller can still read the same bytes as a value. The
    // bounds test comes first because an escape in last place must not be looked past.
    if (done() || peek() != kEscape || i_ + 1 >= f_.size() || f_[i_ + 1] < kFirstRunCode) return 0;
    // The smallest run code, 23, means 2 further copies.
    const int copies = f_[i_ + 1] - 21;
    i_ += 2;
    return copies;
  }

 private:
  const std::vector<std::uint8_t>& f_;
  std::size_t i_;
};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

EffectsBoard::EffectsBoard() { Reset(); }

// Clears only what commands have built up; the configuration, the read-back values and the slot
// flags stay as they are.
void EffectsBoard::Reset() {
  instances.clear();
  run_states.clear();
  kind_table.clear();
  interface_outputs.fill(-1);
  interface_inputs.fill(-1);
  slot_commands.clear();
  param_frames = 0;
  longest_frame = 0;
}

std::vector<std::uint8_t> EffectsBoard::Section(int kind, int instance, int section) const {
  const auto it = instances.find({kind, instance});
  if (it == instances.end() || section < 0 || section > 1) return {};
  return it->second.sections[section];
}

// Commands that only change state leave the reply at its default short code.
EffectsReply EffectsBoard::Command(const std::vector<std::uint8_t>& frame) {
  EffectsReply reply;
  if (frame.size() < 2) {
    reply.short_reply = 255;
    return reply;
  }
  longest_frame = std::max(longest_frame, frame.size());
  Reader in(frame);
  try {
    switch (frame[0]) {
      case 0xFA:  // identity
        reply.short_reply = id;
        break;
      case 0xFB: {  // queries
        const int what = in.Value();
        reply.full = true;
        std::vector<int> v;
        auto be32 = [&](std::uint32_t w) {
          for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<int>((w >> s) & 0xFF));
        };
        if (what == 16) {
          v.push_back(0);
          be32(static_cast<std::uint32_t>(version[0]) << 24 | version[1] << 16 | version[2] << 8);
          while (v.size() < 23) v.push_back(0);
          // With version {1, 0, 0} the item begins 0, 1, 0, 0, 0 and is padded to 23 entries;
          // these three make 26, so the kind ids start at index 26.
          v.insert(v.end(), {0, 0, 0});
          for (const auto& k : kinds) v.push_back(k.id);
        } else if (what == 17) {
          const int kind_id = in.Value();
          const auto it = std::find_if(kinds.begin(), kinds.end(),
                                       [&](const EffectsKind& k) { return k.id == kind_id; });
          if (it == kinds.end()) {
            reply.items = {{}};
            break;
          }
          std::string name = it->name;
          // Cuts or zero-pads the name to exactly 16 characters, so the key starts at index 16.
          name.resize(16, '\0');
          for (char c : name) v.push_back(static_cast<std::uint8_t>(c));
          for (std::uint8_t b : it->key) v.push_back(b);
          v.push_back(it->id);
          be32(it->version);
          // Words 0, 1, 3 and 4 take two bytes, word 2 takes three, word 5 one, and word 6 is not
          // sent: 12 bytes in all.
          for (int i = 0; i < 7; ++i) {
            const int w = it->words[i];
            if (i == 2) {
              v.insert(v.end(), {(w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF});
            } else if (i == 5) {
              v.push_back(w & 0xFF);
            } else if (i < 5) {
              v.insert(v.end(), {(w >> 8) & 0xFF, w & 0xFF});
            }
          }
          v.push_back(it->max_instances);
        } else if (what == 32) {
          v.push_back(flags);
          for (const std::int32_t w : info_words) be32(static_cast<std::uint32_t>(w));
        } else if (what == 48) {
          for (const int t : tap) v.insert(v.end(), {(t >> 8) & 0xFF, t & 0xFF});
        }
        reply.items = {v};
        break;
      }
      case 0xFC: {  // parameter block
        ++param_frames;
        const int kind = in.Value();
        const int number = in.Value();
        // Creates the instance on first use, even if no section follows.
        Instance& inst = instances[{kind, number}];
        while (!in.done()) {
          const int section = in.Value();
          if (section < 0 || section > 1) throw std::runtime_error("bad section");
          auto& bytes = inst.sections[section];
          // Zeros are filled in only once; later frames write over what is there.
          if (bytes.empty()) bytes.assign(kSectionSize, 0);
          int word = 0;
          std::uint8_t last[4] = {};
          bool have_last = false;
          bool last_unset = false;
          auto put = [&](const std::uint8_t* w) {
            // Word 299 is the last that fits, as 4 * 299 + 4 = 1200. Unset words move the index
            // without this check, because they write nothing.
            if (4 * word + 4 > kSectionSize) throw std::runtime_error("section overflow");
            std::copy(w, w + 4, bytes.begin() + 4 * word);
            ++word;
          };
          while (in.peek() != kSectionEnd) {
            // Must be tested before a word is read, since run codes and escaped values both begin
            // with 0xEE. The bytes 06 01 01 01 EE 17 give the word 5, 0, 0, 0 and two copies,
            // three words in all.
            if (const int copies = in.RunCopies()) {
              if (last_unset) {
                word += copies;  // unset words keep what the board holds
              } else if (have_last) {
                for (int c = 0; c < copies; ++c) put(last);
              } else {
                throw std::runtime_error("run without a word");
              }
              continue;
            }
            // Recognised only at a word boundary; inside a word, Value rejects it.
            if (in.peek() == kUnset) {
              in.skip();
              ++word;
              last_unset = true;
              continue;
            }
            for (std::uint8_t& b : last) b = static_cast<std::uint8_t>(in.Value());
            have_last = true;
            last_unset = false;
            put(last);
          }
          in.skip();
        }
        break;
      }
      case 0xF7: {  // plug-in patch
        const int kind = in.Value();
        const int number = in.Value();
        const int size = in.Value();
        Instance& inst = instances[{kind, number}];
        // Resizing keeps existing entries and gives new ones -1, and an unset marker leaves its
        // entry alone. Entries are two values, high one first: bytes 02 03 give 1 << 8 | 2 = 258.
        auto table = [&](std::vector<int>& t, int n) {
          t.resize(static_cast<std::size_t>(n), -1);
          for (int i = 0; i < n; ++i) {
            if (in.peek() == kUnset) {
              in.skip();
              continue;
            }
            const int hi = in.Value();
            t[static_cast<std::size_t>(i)] = hi << 8 | in.Value();
          }
        };
        table(inst.keys, 2);
        table(inst.keys2, 2);
        table(inst.inputs, size);
        // Kind 130 sends no outputs, so its end marker follows the inputs directly.
        if (kind != 130) table(inst.outputs, size);
        if (in.peek() != kSectionEnd) throw std::runtime_error("patch without end");
        break;
      }
      case 0xF4: {  // interface patch
        // Entries are single values here. A run is cut off at the end of its table, and a run
        // after an unset marker skips entries without changing them.
        auto table = [&](int* t, int n) {
          int i = 0;
          int last = -1;
          while (i < n) {
            if (const int copies = in.RunCopies()) {
              for (int c = 0; c < copies && i < n; ++c, ++i) {
                if (last >= 0) t[i] = last;
              }
              continue;
            }
            if (in.peek() == kUnset) {
              in.skip();
              last = -1;
              ++i;
              continue;
            }
            last = in.Value();
            t[i++] = last;
          }
        };
        // No marker separates the tables; their fixed lengths alone split the payload, so the
        // outputs must be read first.
        table(interface_outputs.data(), 104);
        table(interface_inputs.data(), 26);
        break;
      }
      case 0xF5: {  // run states
        run_states.clear();
        for (int i = 0; i < 3; ++i) {
          in.Value();
          in.Value();
        }
        while (!in.done()) {
          const int kind = in.Value();
          // The kind is read in its own statement because the order in which arguments are
          // evaluated is not fixed.
          run_states.emplace_back(kind, in.Value());
        }
        break;
      }
      case 0xF6: {
        const int value = in.Value();
        slot_commands.push_back(value);
        // Clears bit 7 only, so flags 0x81 become 0x01; with init_ok false the command is recorded
        // but the bit stays.
        if (value == 0 && init_ok) flags &= 0x7F;
        break;
      }
      case 0xF9: {  // kind table
        kind_table.clear();
        for (int i = 0; i < 8; ++i) in.Value();
        while (!in.done()) {
          const int kind = in.Value();
          kind_table.emplace_back(kind, in.Value());
        }
        break;
      }
      case 0xF8: {  // value read
        const int kind = in.Value();
        const int number = in.Value();
        int count = in.Value();
        // A single value ends at 255, so 0 stands for 256.
        if (count == 0) count = 256;
        auto it = values.find({kind, number});
        if (it == values.end()) it = values.find({kind, kAnyInstance});
        std::vector<int> v = it != values.end() ? it->second : std::vector<int>{};
        // Fits the stored values to the requested count, cutting extra ones and padding with 0.
        v.resize(static_cast<std::size_t>(count), 0);
        reply.full = true;
        reply.items = {v};
        break;
      }
      default:
        reply.short_reply = 255;
        break;
    }
  } catch (const std::runtime_error&) {
    // Drops a half-built full reply as well. State changed before the error is not rolled back.
    reply = EffectsReply{};
    reply.short_reply = 255;
  }
  return reply;
}

// Replaces all earlier values of the instance. Shifting the bit pattern gives little-endian order
// on any host: 1.0f is 0x3F800000 and is stored as 0, 0, 128, 63.
void EffectsBoard::SetLevels(int kind, int instance, const std::vector<float>& levels) {
  std::vector<int>& bytes = values[{kind, instance}];
  bytes.clear();
  for (float level : levels) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &level, sizeof bits);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<int>((bits >> (8 * i)) & 0xFF));
  }
}

// Parses 32 hex digits into a type key; false when malformed.
bool ParseKey(const std::string& text, std::array<std::uint8_t, 16>& key) {
  // On a bad digit the key may already be partly overwritten, so use it only when the result is
  // true.
  if (text.size() != 32) return false;
  for (std::size_t i = 0; i < 16; ++i) {
    const int hi = Hex(text[2 * i]), lo = Hex(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    key[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return true;
}

}  // namespace sim
