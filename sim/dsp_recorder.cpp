/*
 * Turns a byte stream of DSP commands into a current state that can be compared or printed. Bytes
 * gather in pending_ until their command is complete; Finish then applies it to state_ and, if
 * history is kept, files it in commands_. Checksummed blocks and register writes bypass this
 * parser and update state_ directly. A gain block has no end mark, so it stays pending until the
 * next header or EndOfStream, and Settled closes it on a copy for readers such as Dump. Protocol
 * errors go to both the state and a log that TakeLog drains.
 */
#include "sim/dsp_recorder.h"

#include <cstdio>
#include <sstream>

namespace sim {
namespace {

constexpr std::uint8_t kFirstHeader = 0xF4;
constexpr std::uint8_t kListEnd = 0xEF;
constexpr std::uint8_t kMapEnd = 0xED;
constexpr int kMeterSelectors = 152;
constexpr int kKeptBoardWrites = 5;

// Data bytes after the header; -1 for the commands that run to a terminator or header.
int DataLength(std::uint8_t header, const std::vector<std::uint8_t>& pending) {
  switch (header) {
    case 0xF4: return 3;
    case 0xF5: return 26;
    case 0xF7:
      // The length depends on the destination byte, so 4 is only a placeholder until that byte has
      // arrived.
      if (pending.size() < 2) return 4;
      return pending[1] >= kMeterSelectors && pending[1] < kMeterSelectors + 8 ? 3 : 4;
    case 0xFA: return 4;
    case 0xFB: return 4;
    case 0xFC: return 1;
    case 0xFD: return 5;
    default: return -1;  // 0xF6, 0xF8, 0xF9
  }
}

// 0xFE and 0xFF lie in the header range but have no command: they end a gain block, then count as
// an unknown header.
bool Known(std::uint8_t header) { return header >= kFirstHeader && header <= 0xFD; }

// Ten-bit number: seven bits from the low byte, three from the high one. Low 5 with high 1 gives 5
// + 128 = 133.
int Source(std::uint8_t low, std::uint8_t high) { return (low & 0x7F) | ((high & 7) << 7); }

std::string Numbers(const std::vector<std::uint8_t>& bytes, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < bytes.size(); ++i) out += " " + std::to_string(bytes[i]);
  return out;
}

}  // namespace

void DspRecorder::Error(const std::string& text) {
  state_.protocol_errors.push_back(text);
  log_.push_back("dsp protocol error: " + text);
}

// The swap leaves log_ empty, so each message is handed out once; protocol_errors in the state
// keeps its copy.
std::vector<std::string> DspRecorder::TakeLog() {
  std::vector<std::string> out;
  out.swap(log_);
  return out;
}

// pending_ is left alone, so a command that is half received still completes normally afterwards.
void DspRecorder::ClearHistory() {
  stream_.clear();
  commands_.clear();
}

void DspRecorder::StreamByte(std::uint8_t value) {
  if (keep_history_) stream_.push_back(value);
  ++state_.stream_bytes;
  if (!pending_.empty()) {
    const std::uint8_t header = pending_[0];
    // Fixed lengths count bytes whatever their value; the others stop at a header.
    if (DataLength(header, pending_) >= 0) {
      pending_.push_back(value);
      // The length is asked again after the push because a 0xF7 destination may just have arrived:
      // 152 makes it 3, so the command finishes at four bytes with its header. The + 1 is that
      // header.
      if (static_cast<int>(pending_.size()) == DataLength(header, pending_) + 1) Finish();
      return;
    }
    if (value < kFirstHeader) {
      pending_.push_back(value);
      if (header == 0xF6 && value == kMapEnd) Finish();
      return;
    }
    // A header: gain blocks end here, a strip map without its end is cut.
    if (header == 0xF6) {
      Error("strip map cut after " + std::to_string(pending_.size() - 1) + " bytes");
      // No return here: the byte that cut the map or closed the gain block is itself a header and
      // is handled below.
      pending_.clear();
    } else {
      Finish();
    }
  }
  if (value >= kFirstHeader) {
    if (Known(value)) {
      skipping_ = false;
      pending_.assign(1, value);
    } else {
      Error("unknown header " + std::to_string(value));
      skipping_ = true;
    }
    return;
  }
  // Only the first stray byte of a run is reported; skipping_ silences the rest until a known
  // header clears it.
  if (!skipping_) {
    Error("byte " + std::to_string(value) + " outside a command");
    skipping_ = true;
  }
}

void DspRecorder::EndOfStream() {
  if (pending_.empty()) return;
  const std::uint8_t header = pending_[0];
  if (header == 0xF8 || header == 0xF9) {
    Finish();
    return;
  }
  Error("command " + std::to_string(header) + " cut after " + std::to_string(pending_.size() - 1) +
        " data bytes");
  pending_.clear();
  // The cut command is already reported, so data bytes that follow it without a header add no
  // further errors.
  skipping_ = true;
}

void DspRecorder::Finish() {
  DspCommand command{pending_[0], {pending_.begin() + 1, pending_.end()}};
  pending_.clear();
  // Applied before the history push, since that push moves the data out of the command.
  Apply(command);
  if (keep_history_) commands_.push_back(std::move(command));
}

DspState DspRecorder::Settled() const {
  DspState s = state_;
  if (!pending_.empty() && (pending_[0] == 0xF8 || pending_[0] == 0xF9)) {
    ApplyTo(s, {pending_[0], {pending_.begin() + 1, pending_.end()}},
            [&s](const std::string& text) { s.protocol_errors.push_back(text); });
  }
  return s;
}

// Static, with the error sink passed in, so the same decoding serves the live state and the copy
// made by Settled, whose errors must not reach the log. The fixed indexes into the data rely on
// StreamByte having finished the command at its full length.
template <class OnError>
void DspRecorder::ApplyTo(DspState& state, const DspCommand& c, OnError&& error) {
  const auto& d = c.data;
  switch (c.header) {
    case 0xF4:
      for (int i = 0; i < 3; ++i) state.key79[i] = d[i];
      break;
    case 0xF5:
      state.processing[d[0]] = {d.begin() + 1, d.end()};
      break;
    case 0xF6: {
      // 0, setting 5, the lists each closed by 0xEF, 0xED.
      if (d.size() < 3) {
        error("strip map of " + std::to_string(d.size()) + " bytes");
        break;
      }
      state.strip_map_setting = d[1];
      state.strip_map.clear();
      std::vector<std::uint8_t> list;
      // The bound leaves out the closing 0xED. Data 0 5 1 2 0xEF 3 0xEF 0xED gives setting 5 and
      // the lists {1, 2} and {3}; bytes after the last 0xEF are reported and not stored.
      for (std::size_t i = 2; i + 1 < d.size(); ++i) {
        if (d[i] == kListEnd) {
          state.strip_map.push_back(list);
          list.clear();
        } else {
          list.push_back(d[i]);
        }
      }
      if (!list.empty()) error("strip map ends inside a list");
      break;
    }
    case 0xF7:
      // Three data bytes occur only for destinations 152..159, which keeps the index within 0..7.
      // Data 153, 10, 1 sets selector 1 to 10 + 128 = 138.
      if (d.size() == 3) {
        state.meter_selectors[d[0] - kMeterSelectors] = (d[1] & 0x7F) + d[2] * 128;
      } else {
        state.routing[d[0]] = {Source(d[1], d[2]), d[3]};
      }
      break;
    case 0xF8:
    case 0xF9: {
      if (d.empty()) {
        error("gain block without an address");
        break;
      }
      DspState::GainBlock block{{d.begin() + 1, d.end()}, false};
      // A block with another count is still stored, replacing the earlier one at that address;
      // only count_ok tells, and no protocol error is raised.
      const std::size_t due = c.header == 0xF8 && d[0] >= 128 ? 105 : 50;
      block.count_ok = block.codes.size() == due;
      (c.header == 0xF8 ? state.rows : state.columns)[d[0]] = std::move(block);
      break;
    }
    case 0xFA:
      for (int i = 0; i < 4; ++i) state.four_bytes[i] = d[i];
      break;
    case 0xFB:
      state.column_sources[d[0]] = {Source(d[1], d[2]), d[3]};
      break;
    case 0xFC:
      state.clock = d[0];
      break;
    case 0xFD:
      state.delay_lines[d[0]] = {Source(d[1], d[2]), (d[3] & 0x7F) + d[4] * 128};
      break;
  }
}

void DspRecorder::Apply(const DspCommand& c) {
  ApplyTo(state_, c, [this](const std::string& text) { Error(text); });
}

void DspRecorder::Block(const std::vector<std::uint8_t>& bytes) {
  // Anything but a 43-byte frame starting with 0xFC is dropped silently. The whole frame is
  // stored, so Dump skips its leading bytes when printing.
  if (bytes.size() != 43 || bytes[0] != 0xFC) return;
  auto& blocks = bytes[2] == 0xE8 ? state_.geq_blocks : state_.channel_blocks;
  blocks[bytes[1]] = bytes;
}

void DspRecorder::LatchWrite() { ++state_.register_writes; }

void DspRecorder::BoardWrite(int rack, int target, std::uint8_t value) {
  ++state_.register_writes;
  auto& writes = state_.board_writes[{rack, target}];
  writes.push_back(value);
  if (writes.size() > kKeptBoardWrites) writes.erase(writes.begin());
}

void DspRecorder::MonitorWrite(std::uint8_t value) {
  ++state_.register_writes;
  // The pair: source A + 128, then source B.
  if (monitor_first_) {
    // Adding 128 modulo 256 undoes the offset: 133 becomes 261, then 5. The two halves are told
    // apart only by the alternation of writes.
    state_.monitor_pair[0] = (value + 128) & 0xFF;
  } else {
    state_.monitor_pair[1] = value;
  }
  monitor_first_ = !monitor_first_;
}

std::string DspRecorder::Dump(const std::array<std::array<int, 8>, 2>& board_types) const {
  const DspState s = Settled();
  std::ostringstream out;
  out << "stream_bytes " << s.stream_bytes << "\n";
  out << "register_writes " << s.register_writes << "\n";
  out << "protocol_errors " << s.protocol_errors.size() << "\n";
  for (const auto& e : s.protocol_errors) out << "error " << e << "\n";
  out << "clock " << s.clock << "\n";
  out << "key79 " << s.key79[0] << " " << s.key79[1] << " " << s.key79[2] << "\n";
  out << "counts " << s.four_bytes[0] << " " << s.four_bytes[1] << " " << s.four_bytes[2] << " "
      << s.four_bytes[3] << "\n";
  out << "monitor " << s.monitor_pair[0] << " " << s.monitor_pair[1] << "\n";
  for (int i = 0; i < 8; ++i) out << "meter " << i << " " << s.meter_selectors[i] << "\n";
  out << "strip_map " << s.strip_map_setting << " lists " << s.strip_map.size() << "\n";
  for (std::size_t i = 0; i < s.strip_map.size(); ++i)
    out << "strip_list " << i << ":" << Numbers(s.strip_map[i]) << "\n";
  for (const auto& [d, r] : s.routing) out << "route " << d << " " << r.source << " " << r.gain << "\n";
  for (const auto& [ch, b] : s.processing)
    out << "proc " << ch << " " << Source(b[0], b[1]) << Numbers(b, 2) << "\n";
  for (const auto& [l, dl] : s.delay_lines)
    out << "delay " << l << " " << dl.source << " " << dl.samples << "\n";
  for (const auto& [a, g] : s.rows)
    out << "row " << a << " " << (g.count_ok ? "ok" : "odd") << " " << g.codes.size() << ":"
        << Numbers(g.codes) << "\n";
  for (const auto& [a, g] : s.columns)
    out << "column " << a << " " << (g.count_ok ? "ok" : "odd") << " " << g.codes.size() << ":"
        << Numbers(g.codes) << "\n";
  for (const auto& [c, r] : s.column_sources)
    out << "source " << c << " " << r.source << " " << r.gain << "\n";
  for (const auto& [n, b] : s.channel_blocks) out << "channel " << n << ":" << Numbers(b, 2) << "\n";
  for (const auto& [n, b] : s.geq_blocks) out << "geq " << n << ":" << Numbers(b, 3) << "\n";
  for (const auto& [at, writes] : s.board_writes) {
    const auto [rack, target] = at;
    // Eight targets make a slot, so target 19 is in slot 2. Targets from 64 on have no slot and
    // print as plain board writes; below that, rack indexes board_types and must be 0 or 1.
    const int slot = target / 8;
    const int type = slot < 8 ? board_types[rack][slot] : 0;
    // An entry exists only once something was written, so back() has a value. For types 1, 2 and 4
    // it is split into seven bits and the top bit: 200 prints as 72 1.
    const int v = writes.back();
    const std::string where = std::to_string(rack) + "." + std::to_string(target);
    switch (type) {
      case 1: out << "preamp " << where << " " << (v & 0x7F) << " " << (v >> 7) << "\n"; break;
      case 2:
      case 4: out << "output " << where << " " << (v & 0x7F) << " " << (v >> 7) << "\n"; break;
      case 3: out << "digital " << where << ":" << Numbers(writes) << "\n"; break;
      default: out << "board " << where << ":" << Numbers(writes) << "\n"; break;
    }
  }
  return out.str();
}

}  // namespace sim
