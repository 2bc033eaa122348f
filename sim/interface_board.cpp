/*
 * Plays the device side of a parallel port: register writes and reads become strobed transfers,
 * and each executed transfer goes by its address to latches, board writes, reply reads or the
 * command parser. The parser gathers bytes until a command is complete, runs it against the
 * configured boards and leaves the answer in a short reply or a reply queue, fetched one nibble
 * per transfer. A mode variable diverts command bytes to the DSP boot loader or a board's flash
 * tunnel until a closing pair ends the session. The configuration describes the hardware and the
 * injected faults, and a verified flash image changes the versions in it.
 */
#include "sim/interface_board.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <numeric>

namespace sim {
namespace {

constexpr std::uint8_t kStrobe = 8;
constexpr std::uint8_t kAck = 8;
constexpr std::uint8_t kEndOfFrame = 0xEF;
constexpr std::uint8_t kDspAddress = 64;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Room for a space, two hex digits and the terminating zero; a longer format would be cut off by
  // snprintf.
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

// Adds the bytes and keeps the low seven bits, so a sum can't be mistaken for 0xEF, 0xFE or 0xFF.
// For 0xFA, 0x40 the total is 0x13A and the result 0x3A.
std::uint8_t Sum7(const std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::uint8_t>(std::accumulate(bytes, bytes + count, 0u) & 0x7F);
}

}  // namespace

Config::Config() {
  // Clock-source acknowledgements of sources 0..4.
  const std::uint8_t answers[5] = {0, 2, 4, 5, 12};
  // Read through address 3, whose default branch returns the low nibble of the register with that
  // number.
  for (int i = 0; i < 5; ++i) registers[240 + i] = answers[i];
  // Self-test pattern of the DSP board.
  const std::uint8_t pattern[4] = {0x53, 0x30, 0x53, 0x45};
  // Table 8 is what an information request of kind 8 returns; RunDspInfo zeroes its first groups
  // of four when bad groups are configured.
  for (int i = 0; i < 256; ++i) dsp.tables[8][i] = pattern[i % 4];
}

InterfaceBoard::InterfaceBoard(Config config) : config_(std::move(config)) {
  // The fault counters run down on working copies, so the configured numbers stay intact and a new
  // board built from the same configuration starts with the full count.
  resends_left_ = config_.faults.resend;
  probe_reads_ = config_.faults.probe_miss;
  SpreadHistorySetting();
}

void InterfaceBoard::SpreadHistorySetting() {
  dsp_.KeepHistory(Logging());
  for (EsDevice& d : config_.ethersound.devices)
    if (d.nex) d.nex->keep_packets = config_.keep_history;
}

void InterfaceBoard::SwitchOff() {
  // Builds a new board from the current configuration and carries over what must survive. Whatever
  // is not moved below falls back to its initial value: parser mode, latches, replies, meter
  // phase. The constructor also re-arms the fault counters. A new member that has to outlive a
  // power cut must be added to this list.
  InterfaceBoard fresh(config_);
  fresh.dsp_flash_ = std::move(dsp_flash_);
  fresh.spi_ = std::move(spi_);
  fresh.log_ = std::move(log_);
  fresh.commands_ = std::move(commands_);
  fresh.dsp_ = std::move(dsp_);
  // This is a position in the command list of dsp_, so the two must travel together; a zero here
  // would log the old commands again.
  fresh.logged_dsp_commands_ = logged_dsp_commands_;
  fresh.boundary_ = boundary_;
  fresh.sync_values_ = std::move(sync_values_);
  fresh.port_operations_ = port_operations_;
  *this = std::move(fresh);
  // Logged after the assignment, so the line lands in the log that was carried over.
  Log("interface switched off");
}

void InterfaceBoard::ClearInspection() {
  log_.clear();
  commands_.clear();
  dsp_.ClearHistory();
  // The DSP command list has just been emptied, so the position in it starts again at zero.
  logged_dsp_commands_ = 0;
  sync_values_.clear();
  port_operations_ = 0;
}

void InterfaceBoard::Record(Command command) {
  if (config_.keep_history) commands_.push_back(std::move(command));
}

void InterfaceBoard::Log(const std::string& line) {
  if (config_.keep_history) log_.push_back(line);
  if (!config_.log_path.empty()) {
    // Opened and closed for each line, so the file is up to date after every call and can be read
    // while the program runs.
    std::ofstream out(config_.log_path, std::ios::app);
    out << line << '\n';
  }
}

// ---- Layer A ----

void InterfaceBoard::Out(std::uint16_t port, std::uint8_t value) {
  // Counted before the presence check, so accesses to an absent interface are included.
  ++port_operations_;
  if (!config_.present) return;
  if (port == config_.base) {
    data_ = value;
  } else if (port == config_.base + 2) {
    if (!(value & kStrobe)) {
      // Data and address are frozen while the strobe is low; a later data write doesn't change the
      // pending transfer. Control value 4, for example, gives address 4 ^ 3 = 7, the command
      // address.
      latched_data_ = data_;
      latched_address_ = (value & 7) ^ 3;
      ack_ = true;
    } else if (ack_) {
      // Runs on the strobe's return, once per handshake, because ACK drops right after. With the
      // stuck_ack fault ACK stays up, and each further control write with the strobe high executes
      // the latched transfer again.
      nibble_ = Execute(latched_data_, latched_address_) & 0x0F;
      if (!config_.faults.stuck_ack) ack_ = false;
    }
  }
}

std::uint8_t InterfaceBoard::In(std::uint16_t port) {
  ++port_operations_;
  // An absent interface leaves the status lines still: ACK never rises.
  if (!config_.present) return 0;
  if (port == config_.base + 1) {
    // A nibble of 5 with ACK down reads as 0x50, and with ACK up as 0x58.
    return static_cast<std::uint8_t>((ack_ ? kAck : 0) | (nibble_ << 4));
  }
  return 0;
}

// ---- Layer B ----

std::uint8_t InterfaceBoard::Execute(std::uint8_t v, int address) {
  const bool same_address = address == last_address_;
  last_address_ = address;
  // Byte reads on addresses 4 and 5 take two transfers, low nibble first. Moving to another
  // address abandons a half-read byte, so the next read starts with a low nibble again.
  if (!same_address) short_phase_ = reply_phase_ = 0;
  switch (address) {
    case 0:
      if (dsp_mode_) {
        // In DSP mode address 0 feeds the stream and leaves latch0_ alone, so board writes keep
        // using the value latched before code 28.
        dsp_.StreamByte(v);
        DrainDspLog();
      } else {
        latch0_ = v;
        dsp_.LatchWrite();
      }
      return 0;
    case 1:
      // The byte serves twice: it names the partner board's target and stays in latch1_ for the
      // probe echo of code 103. The value written to the board comes from latch0_.
      latch1_ = v;
      BoardWrite(1, v);
      return 0;
    case 2:
      BoardWrite(0, v);
      return 0;
    case 3:
      // A mask selection lasts until the next address 3 transfer, whatever its code; only 85, 21
      // and 53 set a new one.
      mask_select_ = 0;
      switch (v) {
        case 28: dsp_mode_ = true; return 0;
        case 29:
          dsp_mode_ = false;
          dsp_.EndOfStream();
          DrainDspLog();
          return 0;
        case 20: return config_.partner != Partner::None ? 1 : 0;
        case 24: Log("dsp target preamble"); return 0;
        case 85:
        case 21:
        case 53: mask_select_ = v; return 0;
        default: return config_.registers[v] & 0x0F;
      }
    case 4:
      if (short_phase_ == 0) {
        // Fetched once for both nibbles, since ShortRead can consume a queue entry or count down a
        // delay. A byte 0x5A arrives as 0xA, then 5; the code sent with the second transfer is
        // ignored.
        short_byte_ = ShortRead(v);
        short_phase_ = 1;
        return short_byte_ & 0x0F;
      }
      short_phase_ = 0;
      return short_byte_ >> 4;
    case 5:
      if (reply_phase_ == 0) {
        // An empty queue reads as 0, so reading past the end of a reply yields zeros.
        reply_byte_ = 0;
        if (!full_reply_.empty()) {
          reply_byte_ = full_reply_.front();
          full_reply_.pop_front();
        }
        reply_phase_ = 1;
        return reply_byte_ & 0x0F;
      }
      reply_phase_ = 0;
      return reply_byte_ >> 4;
    case 6:
      if (Logging()) Log("monitor " + std::to_string(v));
      dsp_.MonitorWrite(v);
      return 0;
    case 7:
      CommandByte(v);
      return 0;
  }
  return 0;
}

std::uint8_t InterfaceBoard::ShortRead(std::uint8_t code) {
  // Active-low slot map: bit s is cleared where slot s holds the given type. Matching boards in
  // slots 0 and 2 give 0xFA.
  const auto mask = [&](int rack, int type) {
    int m = 0xFF;
    for (int s = 0; s < 8; ++s) {
      if (config_.racks[rack][s].type == type) m &= ~(1 << s);
    }
    return static_cast<std::uint8_t>(m);
  };
  const bool partner = config_.partner != Partner::None;
  // Code 0 is shared: with a mask selected it answers the slot map, otherwise it falls through to
  // link meter 0.
  if (code == 0 && mask_select_) {
    switch (mask_select_) {
      case 85: return mask(0, 1);
      case 21: return mask(0, 2);
      case 53: return partner ? mask(1, 1) : 0xFF;
    }
  }
  if (code < 96) return static_cast<std::uint8_t>(MeterValue(config_.link_meters[code], code));
  switch (code) {
    case 99:
      // Order matters: first the delayed reads that answer 0, then queued answers, one per read,
      // and last the standing short reply, which a read doesn't use up.
      if (short_delay_ > 0) {
        --short_delay_;
        return 0;
      }
      if (!short_queue_.empty()) {
        const std::uint8_t r = short_queue_.front();
        short_queue_.pop_front();
        return r;
      }
      return static_cast<std::uint8_t>(short_reply_);
    // Unlike the maps above this one is active high and moved up one bit: a type 2 board in
    // partner slot 0 reads as 2.
    case 101: return partner ? static_cast<std::uint8_t>(~mask(1, 2) << 1) : 0;
    case 102:
    case 103: {
      if (config_.partner != Partner::Master) return 0;
      // The probe echoes the latch doubled, modulo 256: 0x55 comes back as 0xAA. While probe
      // misses are left it is off by 2; both codes draw on the same counter.
      const std::uint8_t echo = static_cast<std::uint8_t>((code == 102 ? latch0_ : latch1_) * 2);
      if (probe_reads_ > 0) {
        --probe_reads_;
        return static_cast<std::uint8_t>(echo + 2);
      }
      return echo;
    }
  }
  return 0;
}

void InterfaceBoard::BoardWrite(int rack, std::uint8_t target) {
  // A target is slot * 8 + channel, so 19 means slot 2, channel 3.
  const int slot = target / 8;
  const int channel = target % 8;
  if (rack == 1) {
    if (config_.partner == Partner::None) return;
    dsp_.BoardWrite(1, target, latch0_);
    if (Logging())
      Log("partner board write " + std::to_string(slot) + "." + std::to_string(channel) + " = " +
          std::to_string(latch0_));
    return;
  }
  if (slot >= 8) {
    dsp_.BoardWrite(0, target, latch0_);
    Log("board write to no slot: " + std::to_string(target) + " = " + std::to_string(latch0_));
    return;
  }
  const IoBoard& board = config_.racks[0][slot];
  const bool digital = board.type == 3 || board.type == 4;
  // The query codes share the value range with settings, so the board type decides. Any board
  // other than types 1 and 2 stops after the query, and nothing reaches the DSP recorder.
  bool query = true;
  switch (latch0_) {
    case 250:  // identity query of the digital boards
      SetShortReply(digital ? board.memory : 0);
      break;
    case 252:  // version query
      // Major and minor share a byte that is then shifted up one bit: version 2.3 gives 0x23 and
      // is sent as 0x46.
      SetShortReply(digital ? ((board.version[0] << 4) | board.version[1]) << 1 : 0);
      break;
    case 251:  // end of a query
    case 240:  // effects-board query preamble
      break;
    default: query = false;
  }
  // An analogue board takes any value as its setting, the query codes too.
  if (query && board.type != 1 && board.type != 2) return;
  dsp_.BoardWrite(0, target, latch0_);
  if (Logging())
    Log("board write " + std::to_string(slot) + "." + std::to_string(channel) + " = " +
        std::to_string(latch0_));
}

// ---- Layer C ----

void InterfaceBoard::CommandByte(std::uint8_t b) {
  // Outside Command mode the byte goes straight to the handler of the current mode, and nothing is
  // added to command_.
  switch (mode_) {
    case Mode::AfterFE:
      if (b == 0xFF) {
        Close();
      } else {
        entry_.assign(1, b);
        mode_ = Mode::Entry;
      }
      return;
    case Mode::Entry:
      EntryByte(b);
      return;
    case Mode::Boot:
      BootByte(b);
      return;
    case Mode::Tunnel:
      TunnelByte(b);
      return;
    case Mode::Swallow:
      // Reached after an entry sequence that was not accepted: everything is discarded up to 0xFE,
      // 0xFF, so stray flash data isn't parsed as commands.
      if (b == 0xFE) mode_ = Mode::SwallowFE;
      return;
    case Mode::SwallowFE:
      // A repeated 0xFE keeps waiting for 0xFF, so 0xFE, 0xFE, 0xFF also ends the discarding.
      mode_ = b == 0xFF ? Mode::Command : b == 0xFE ? Mode::SwallowFE : Mode::Swallow;
      return;
    case Mode::Command:
      break;
  }

  // 0xFF and 0xFE have these meanings only before the first byte of a command; inside one they are
  // collected as data and judged below.
  if (command_.empty()) {
    if (b == 0xFF) return;  // padding
    if (b == 0xFE) {
      mode_ = Mode::AfterFE;
      return;
    }
  }
  command_.push_back(b);
  const std::size_t n = command_.size();
  const std::uint8_t first = command_[0];

  // DSP information request: exactly four bytes, no terminator.
  if (first == 0xF8 && n >= 2 && command_[1] >= 0x40 && command_[1] <= 0x7F) {
    // Length alone ends this request, so its bytes may take any value, 0xFF included; RunDspInfo
    // checks the sum.
    if (n == 4) {
      RunDspInfo(command_);
      command_.clear();
    }
    return;
  }
  // EtherSound request: runs to 0xEF.
  if (first == 0xF7 && n >= 2 && (command_[1] == 0x41 || command_[1] == 0x45)) {
    if (b == kEndOfFrame) {
      RunEtherSound(command_);
      command_.clear();
    }
    return;
  }
  // Only 0xFF ends a command: a framed one as sum, 0xEF, 0xFF; a confirmed one (raw bytes,
  // any of which may be 0xEF) as sum, 0xFF. A sum is below 0x80, so the two never meet.
  if (b == 0xFF && n >= 2) {
    const std::uint8_t before = command_[n - 2];
    if (before == 0xFE) {
      // The closing pair resynchronises whatever is pending.
      Log("partial command dropped: " + Hex(std::vector<std::uint8_t>(command_.begin(), command_.end() - 2)));
      command_.clear();
      Close();
      return;
    }
    const bool framed_end = before == kEndOfFrame && n >= 4;
    // Example: 0xFA, 0x08, sum 0x02, 0xEF, 0xFF. The sum covers everything before itself; pop_back
    // removes the final 0xFF, and RunFramed still expects the sum and 0xEF.
    if (framed_end && command_[n - 3] == Sum7(command_.data(), n - 3)) {
      command_.pop_back();
      RunFramed(command_, true);
      command_.clear();
      return;
    }
    // Example: 0xFA, 0x40, sum 0x3A, 0xFF. Sum and terminator are cut off before the call. If the
    // sum doesn't match, this 0xFF counts as data and collecting goes on.
    if (n >= 3 && before == Sum7(command_.data(), n - 2)) {
      command_.resize(n - 2);
      RunConfirmed(command_);
      command_.clear();
      return;
    }
    // Raw configuration blocks (0xFC) may hold 0xEF 0xFF; other frames with a bad sum end here.
    if (framed_end && first != 0xFC) {
      command_.pop_back();
      RunFramed(command_, false);
      command_.clear();
      return;
    }
  }
  // Bounds the buffer when no terminator with a matching sum turns up.
  if (n > 4096) {
    Log("command overflow, dropped");
    command_.clear();
  }
}

void InterfaceBoard::Close() {
  // Leaves command_ alone: it is empty when the pair comes between commands, and the caller that
  // closes in the middle of one empties it first.
  short_reply_ = 0;
  short_queue_.clear();
  full_reply_.clear();
  Record({Command::Close, {}, true});
  mode_ = Mode::Command;
}

void InterfaceBoard::SetShortReply(int value) {
  // The answer is a single byte, so higher bits are dropped.
  short_reply_ = config_.faults.no_answer ? 0 : value & 0xFF;
}

// Encodes the items so that no value looks like a marker. 0 to 233 go out as v + 1, 234 to 255 as
// 0xEE and v - 233; 0xEB separates items and 0xED stands for an empty one. {{5}, {}} becomes 0x06,
// 0xEB, 0xED, sum 0x5E, 0xEF.
void InterfaceBoard::SetFullReply(const std::vector<std::vector<int>>& items) {
  full_reply_.clear();
  if (config_.faults.no_answer) return;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) bytes.push_back(0xEB);
    if (items[i].empty()) bytes.push_back(0xED);
    for (const int value : items[i]) {
      const int v = value & 0xFF;
      if (v <= 233) {
        bytes.push_back(static_cast<std::uint8_t>(v + 1));
      } else {
        bytes.push_back(0xEE);
        bytes.push_back(static_cast<std::uint8_t>(v - 233));
      }
    }
  }
  std::uint8_t sum = Sum7(bytes.data(), bytes.size());
  // Still masked to seven bits, so the wrong sum can't pass for the end marker.
  if (config_.faults.bad_sum) sum = (sum + 1) & 0x7F;
  bytes.push_back(sum);
  bytes.push_back(kEndOfFrame);
  full_reply_.assign(bytes.begin(), bytes.end());
}

void InterfaceBoard::SetErrorReply(std::uint8_t code) {
  full_reply_.clear();
  if (config_.faults.no_answer) return;
  // An error is the bare code and a zero, with neither sum nor end marker.
  full_reply_ = {code, 0};
}

void InterfaceBoard::RunFramed(const std::vector<std::uint8_t>& raw, bool sum_ok) {
  // command, address, escaped payload, sum, 0xEF
  Command command{Command::Framed, {raw[0], raw[1]}, sum_ok};
  // Stops before the sum and 0xEF. The decoding mirrors SetFullReply: 0x06 becomes 5, and 0xEE,
  // 0x11 becomes 17 + 233 = 250. The decoded bytes serve the log and the history.
  for (std::size_t i = 2; i + 2 < raw.size(); ++i) {
    if (raw[i] == 0xEE && i + 3 < raw.size()) {
      command.bytes.push_back(static_cast<std::uint8_t>(raw[++i] + 233));
    } else {
      command.bytes.push_back(static_cast<std::uint8_t>(raw[i] - 1));
    }
  }
  if (Logging()) Log("frame " + Hex(command.bytes) + (sum_ok ? "" : " (bad sum)"));
  Record(std::move(command));
  if (!sum_ok) {
    SetShortReply(255);
    SetErrorReply(0xF1);
    return;
  }
  const int slot = raw[1] / 8;
  // An effects board is addressed at channel 0 of its slot, so address 24 reaches slot 3.
  if (raw[1] % 8 == 0 && slot < 8 && config_.effects[slot].present && raw[0] >= 0xF4 &&
      raw[0] <= 0xFC) {
    // The board gets the frame still escaped, without sum and end marker.
    const std::vector<std::uint8_t> frame(raw.begin(), raw.end() - 2);
    const EffectsReply answer = config_.effects[slot].Command(frame);
    SetShortReply(answer.short_reply);
    if (answer.full) {
      SetFullReply(answer.items);
    } else {
      // Drops the reply of an earlier command, which would otherwise be read as the answer to this
      // one.
      full_reply_.clear();
    }
    return;
  }
  if (raw[0] == 0xFA) {
    // Board id: only the effects boards answer the framed query.
    SetShortReply(255);
    return;
  }
  (void)slot;
  SetShortReply(255);
  SetErrorReply(0xFD);
}

void InterfaceBoard::RunConfirmed(const std::vector<std::uint8_t>& bytes) {
  Record({Command::Confirmed, bytes, true});
  if (Logging()) Log("confirmed " + Hex(bytes));
  full_reply_.clear();
  // Each refused attempt uses up one resend, while a negative count is left as it is and refuses
  // for good. The command is already recorded, so repeats show up in the history.
  if (resends_left_ != 0) {
    if (resends_left_ > 0) --resends_left_;
    SetShortReply(252);
    return;
  }
  const std::size_t n = bytes.size();
  const std::uint8_t command = bytes[0];
  const std::uint8_t address = n > 1 ? bytes[1] : 0;
  const bool dsp = address == kDspAddress && config_.dsp.present;
  // Any channel of a slot selects its board; addresses from 64 up have none, hence the null
  // checks.
  const IoBoard* board = address < 64 ? &config_.racks[0][address / 8] : nullptr;
  const bool kx = board && (board->type == 5 || board->type == 6);

  if (command == 0xFA && n == 2) {
    SetShortReply(dsp ? config_.dsp.id : kx ? board->memory : 0);
  } else if (command == 0xFB && n == 3) {
    const int index = bytes[2];
    int answer = 0;
    if (dsp && index < 3) {
      answer = config_.dsp.version[index];
      // The third part is packed as two decimal digits: 25 is sent as 0x25.
      if (index == 2) answer = ((answer / 10) << 4) | (answer % 10);
    } else if (kx && index < 2) {
      answer = board->version[index];
    }
    SetShortReply(answer);
  } else if (command == 0xFC && n == 4 && address == kDspAddress && bytes[3] == 95) {
    boundary_ = bytes[2];
    Log("input boundary " + std::to_string(boundary_));
    SetShortReply(253);
  } else if (command == 0xF6 && n == 3 && address == 0x41) {
    if (config_.keep_history) sync_values_.push_back(bytes[2]);
    SetShortReply(config_.dsp.sync_reply);
  } else if (command == 0xFC && (n == 4 || n == 43)) {
    if (n == 43) dsp_.Block(bytes);
    SetShortReply(253);
  } else if (command == 0xF9 && n == 4) {
    // Measured level: (r - 123) x 1.505 + 3 dB.
    const double r = std::round((config_.dsp.audio_level_db - 3.0) / 1.505 + 123.0);
    // 0 dB gives 121. The upper limit of 251 keeps a level apart from 252, 253 and 255, which this
    // method uses as status answers.
    SetShortReply(static_cast<int>(std::fmin(std::fmax(r, 0.0), 251.0)));
  } else {
    SetShortReply(255);
  }
}

void InterfaceBoard::RunDspInfo(const std::vector<std::uint8_t>& bytes) {
  Record({Command::DspInfo, bytes, true});
  // Example: 0xF8, 0x44, 0x82, sum 0x3E asks for 4 * 8 = 32 values of kind 8 from index 2 * 8 =
  // 16.
  const int count = (bytes[1] & 0x3F) * 8;
  const int kind = bytes[2] >> 4;
  const int start = (bytes[2] & 15) * 8;
  if (Logging())
    Log("dsp info kind " + std::to_string(kind) + " start " + std::to_string(start) + " count " +
        std::to_string(count));
  if (bytes[3] != Sum7(bytes.data(), 3)) {
    SetErrorReply(0xF1);
    return;
  }
  if (!config_.dsp.present) {
    SetErrorReply(0xFD);
    return;
  }
  // Advanced before the values are computed, so this reply already shows the new phase; a request
  // refused above doesn't move the meters.
  if (kind == 6) meter_phase_ += config_.meter_ramp.step;
  std::vector<int> values;
  for (int i = 0; i < count; ++i) {
    const int at = start + i;
    // Start and count together can run past the table; entries from 256 on read as 0.
    int v = at < 256 ? config_.dsp.tables[kind][at] : 0;
    // Two bad groups zero the entries 0 to 7.
    if (kind == 8 && at / 4 < config_.dsp.selftest_bad_groups) v = 0;
    if (kind <= 6) v = MeterValue(v, kind * 256 + at);
    values.push_back(v);
  }
  SetFullReply({values});
}

int InterfaceBoard::MeterValue(int configured, int spread) const {
  const MeterRamp& r = config_.meter_ramp;
  const int span = r.high - r.low;
  // An empty or reversed range counts as no ramp, which also keeps the modulo below from dividing
  // by zero.
  if (r.step == 0 || span <= 0) return configured;
  // A triangle wave: up from the configured value to high, down to low, and again.
  const long t = ((configured - r.low) + meter_phase_ + spread * 7L) % (2L * span);
  // The remainder is negative when the sum above is, so one period is added. With range 0 to 255,
  // value 100, spread 0 and phase 160, t is 260; past the peak this folds to 510 - 260 = 250.
  const long u = t < 0 ? t + 2L * span : t;
  return static_cast<int>(r.low + (u <= span ? u : 2L * span - u));
}

void InterfaceBoard::RunEtherSound(const std::vector<std::uint8_t>& bytes) {
  // 0xF7, header, escaped bytes, sum, 0xEF
  const std::size_t n = bytes.size();
  // The sum covers the bytes from 0xF7 up to the sum itself.
  const bool sum_ok = n >= 4 && bytes[n - 2] == Sum7(bytes.data(), n - 2);
  Record({Command::EtherSound, bytes, sum_ok});
  if (Logging()) Log("ethersound " + Hex(bytes) + (sum_ok ? "" : " (bad sum)"));
  if (!sum_ok) {
    SetErrorReply(0xF1);
    return;
  }
  std::vector<int> values;
  // The escape offset here is 232, not the 233 of framed commands: 250 arrives as 0xEE, 0x12. One
  // invalid byte rejects the whole request before the network sees any of it.
  for (std::size_t i = 2; i + 2 < n; ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= 1 && b <= 234) {
      values.push_back(b - 1);
    } else if (b == 0xEE && i + 3 < n && bytes[i + 1] >= 2 && bytes[i + 1] <= 23) {
      values.push_back(bytes[++i] + 232);
    } else {
      Log("ethersound: bad escape");
      SetErrorReply(0xFD);
      return;
    }
  }
  auto& network = config_.ethersound;
  // Emptied before and after the run, so each request logs its own lines and none pile up in the
  // configuration.
  network.log.clear();
  const auto answers = network.Run(bytes[1], values);
  if (Logging())
    for (const std::string& line : network.log) Log("ethersound: " + line);
  network.log.clear();
  if (!answers) {
    SetErrorReply(0xFD);
    return;
  }
  std::vector<int> pairs;
  for (const std::uint16_t v : *answers) {
    // Each 16-bit answer goes out as two values, high byte first: 0x1234 becomes 0x12 and 0x34,
    // which SetFullReply then escapes.
    pairs.push_back(v >> 8);
    pairs.push_back(v & 0xFF);
  }
  SetFullReply({pairs});
}

// ---- DSP stream ----

void InterfaceBoard::DrainDspLog() {
  // Called after every stream byte, so the usual case is no new command and an early return below.
  for (const std::string& line : dsp_.TakeLog()) Log(line);
  const auto& commands = dsp_.commands();
  if (commands.size() == logged_dsp_commands_) return;
  // A list shorter than the position has been restarted, so logging begins again at its first
  // entry.
  if (commands.size() < logged_dsp_commands_) logged_dsp_commands_ = 0;
  for (; logged_dsp_commands_ < commands.size(); ++logged_dsp_commands_) {
    const DspCommand& command = commands[logged_dsp_commands_];
    if (command.header == 252 && command.data.size() == 1) {
      Log("dsp mode " + std::to_string(command.data[0]));
    } else {
      Log("dsp command " + std::to_string(command.header) + ": " + Hex(command.data));
    }
  }
  // Logged to the file only: the commands need not stay.
  if (!config_.keep_history) {
    dsp_.ClearHistory();
    logged_dsp_commands_ = 0;
  }
}

std::string InterfaceBoard::DspDump() const {
  std::array<std::array<int, 8>, 2> types{};
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 8; ++s) types[r][s] = config_.racks[r][s].type;
  std::string out = dsp_.Dump(types);
  // The parameter blocks the effects boards rebuilt, up to their last non-zero byte.
  for (std::size_t slot = 0; slot < config_.effects.size(); ++slot) {
    if (!config_.effects[slot].present) continue;
    for (const auto& [id, instance] : config_.effects[slot].instances) {
      for (int section = 0; section < 2; ++section) {
        const auto& bytes = instance.sections[static_cast<std::size_t>(section)];
        std::size_t used = bytes.size();
        while (used > 0 && bytes[used - 1] == 0) --used;
        // An empty section gets no line; one holding nothing but zeros gets its heading without
        // bytes.
        if (bytes.empty()) continue;
        out += "fxblock " + std::to_string(slot) + " " + std::to_string(id.first) + " " + std::to_string(id.second) +
               " " + std::to_string(section) + ":";
        char hex[4];
        for (std::size_t i = 0; i < used; ++i) {
          std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
          out += hex;
        }
        out += "\n";
      }
    }
  }
  return out;
}

// ---- Flash memories ----

namespace {

constexpr int kDspFlashSize = 1 << 20;
constexpr int kSpiFlashSize = 8 << 20;
constexpr int kImageArea = 512 * 1024;
// Status register bits: 0 is write in progress, 1 the write enable, 2 to 4 the block protection.
// The writable mask is the protection bits plus bit 7, so a status write can't set the first two.
constexpr std::uint8_t kWip = 1, kWel = 2, kProtectBits = 0x1C, kStatusWritable = 0x9C;

// CRC-16 with polynomial 0x8005 and start value 0xFFFF, highest bit first, with no final
// inversion.
std::uint16_t Crc16Cms(const std::uint8_t* bytes, std::size_t count) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (bytes[i] << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    }
  }
  return crc;
}

}  // namespace

std::vector<std::uint8_t>& InterfaceBoard::spi_flash(int board_address) {
  // Stands in for a board without flash. It is shared and emptied on each call, so whatever a
  // caller put into it is gone the next time.
  static std::vector<std::uint8_t> none;
  none.clear();
  const int slot = board_address / 8;
  if (board_address % 8 || slot < 0 || slot > 7) return none;
  if (config_.racks[0][slot].type != 6 && !config_.effects[static_cast<std::size_t>(slot)].present) {
    return none;
  }
  Spi& spi = spi_[board_address];
  // The 8 MiB are allocated on first use and start erased, all 0xFF. The tunnel code indexes this
  // memory directly and relies on EntryByte having come through here.
  if (spi.memory.empty()) spi.memory.assign(kSpiFlashSize, 0xFF);
  return spi.memory;
}

std::uint8_t InterfaceBoard::spi_status(int board_address) const {
  // Looked up with find, so asking for the status creates no entry; a flash not used yet reports
  // 0.
  const auto it = spi_.find(board_address);
  return it == spi_.end() ? 0 : it->second.status;
}

// After 0xFE: 0xAA, 0x55, 0x03, 0xFF enters the boot loader; a board address, 0xAA, 0x55
// opens that board's flash tunnel.
void InterfaceBoard::EntryByte(std::uint8_t b) {
  entry_.push_back(b);
  // 0xAA can't be a tunnel address, since those are multiples of 8 up to 56, so the first byte
  // settles which sequence this is.
  if (entry_[0] == 0xAA) {
    if (entry_.size() < 4) return;
    if (entry_[1] == 0x55 && entry_[2] == 0x03 && entry_[3] == 0xFF && config_.dsp.present) {
      if (dsp_flash_.empty()) dsp_flash_.assign(kDspFlashSize, 0xFF);
      // With the standing reply at 0, short reads return 0 once the queued boot loader answers are
      // used up.
      short_reply_ = 0;
      short_queue_.assign(1, 253);
      boot_command_.clear();
      boot_close_ = false;
      mode_ = Mode::Boot;
      Log("boot loader");
    } else {
      mode_ = Mode::Swallow;
    }
    return;
  }
  if (entry_.size() < 3) return;
  full_reply_.clear();
  if (entry_[1] == 0xAA && entry_[2] == 0x55 && !spi_flash(entry_[0]).empty()) {
    tunnel_board_ = entry_[0];
    spi_selected_ = false;
    spi_command_.clear();
    group_left_ = 0;
    crc_bytes_.clear();
    group_header_ = 0;
    tunnel_close_ = false;
    // The tunnel answers through the reply queue as a bare byte, without the encoding or sum of
    // SetFullReply.
    if (!config_.faults.no_answer) full_reply_ = {253};
    mode_ = Mode::Tunnel;
    Log("flash tunnel " + std::to_string(tunnel_board_));
  } else {
    mode_ = Mode::Swallow;
  }
}

void InterfaceBoard::BootByte(std::uint8_t b) {
  // 0xFE was seen between commands. Only an immediate 0xFF leaves; any other byte is handled below
  // as the start of a command.
  if (boot_close_) {
    boot_close_ = false;
    if (b == 0xFF) {
      mode_ = Mode::Command;
      short_queue_.clear();
      Log("boot loader left");
      DumpFlash("dsp_flash.bin", dsp_flash_, dsp_flash_.size());
      return;
    }
  }
  if (boot_command_.empty()) {
    if (b == 0xFF) return;  // padding
    if (b == 0xFE) {
      boot_close_ = true;
      return;
    }
  }
  boot_command_.push_back(b);
  const std::uint8_t first = boot_command_[0];
  const std::size_t n = boot_command_.size();
  const auto address = [&] {
    // Twenty address bits, 6 + 7 + 7, which exactly span the 1 MiB flash: 0x01, 0x02, 0x03 gives
    // 0x4103. The mask on the first byte drops the bit that tells a read from a write.
    return ((boot_command_[0] & 0x3F) << 14) | ((boot_command_[1] & 0x7F) << 7) |
           (boot_command_[2] & 0x7F);
  };
  if (first == 192) {
    if (n < 2) return;
    short_queue_.assign(1, static_cast<std::uint8_t>(config_.flash.fpga_version));
  } else if (first == 128) {
    if (n < 5) return;
    std::fill(dsp_flash_.begin(), dsp_flash_.end(), 0xFF);
    // The memory is erased at once; just the answer is held back, for as many short reads as
    // configured.
    short_delay_ = config_.flash.erase_reads;
    short_queue_.assign(1, 253);
    Log("boot loader erase");
  } else if (first < 0x40) {
    if (n < 4) return;
    dsp_flash_[address()] &= boot_command_[3];  // programming only clears bits
    short_queue_.assign(1, 253);
  } else if (first < 0x80) {
    if (n < 4) return;
    const std::uint8_t value = dsp_flash_[address()];
    // A stored 0 needs no entry, as an empty queue falls back to the short reply that EntryByte
    // zeroed.
    short_queue_.clear();
    if (value) short_queue_.push_back(value);  // then 0
  } else {
    Log("boot loader byte " + std::to_string(first) + " unknown");
  }
  boot_command_.clear();
}

// Tunnel groups: a header h clocks (h >> 2) & 3 data bytes into the flash; bit 4 makes the
// last byte clocked out the reply, bit 0 deselects after the data; with no data, 0 selects
// and 2 deselects. Header 32 is followed by a CRC of the image area to compare. 255 at a
// header position is padding; 0xFE, 0xFF closes the tunnel.
void InterfaceBoard::TunnelByte(std::uint8_t b) {
  // The three CRC bytes are taken before the padding and closing checks, so they may be 0xFF or
  // 0xFE.
  if (!crc_bytes_.empty() || group_header_ == 32) {
    crc_bytes_.push_back(b);
    if (crc_bytes_.size() < 3) return;
    // The CRC is split 1 + 7 + 8 bits, the middle part sitting in the upper bits of its byte:
    // 0xABCD arrives as 0x01, 0x56, 0xCD.
    const int crc = (crc_bytes_[0] << 15) | ((crc_bytes_[1] >> 1) << 8) | crc_bytes_[2];
    const auto& memory = spi_[tunnel_board_].memory;
    const bool equal = Crc16Cms(memory.data(), kImageArea) == crc;
    full_reply_ = {static_cast<std::uint8_t>(equal ? 253 : 254)};
    Log(std::string("flash verify ") + (equal ? "equal" : "different"));
    if (equal) RestartOnImage(tunnel_board_);
    crc_bytes_.clear();
    group_header_ = 0;
    return;
  }
  // Data bytes also come before the closing check, so image data may contain 0xFE, 0xFF. Example:
  // 0x04, 0x05 clocks in the status command; 0x15, 0x00 then clocks one more byte, returns it and
  // deselects.
  if (group_left_ > 0) {
    last_miso_ = SpiClock(b);
    if (--group_left_ == 0) {
      if (group_header_ & 16) full_reply_ = {last_miso_};
      if (group_header_ & 1) SpiDeselect();
    }
    return;
  }
  if (tunnel_close_) {
    tunnel_close_ = false;
    if (b == 0xFF) {
      // Comes first because a flash command still pending takes effect on deselect, and the copy
      // below has to include it.
      SpiDeselect();
      mode_ = Mode::Command;
      Log("flash tunnel closed");
      DumpFlash("flash_" + std::to_string(tunnel_board_) + ".bin", spi_[tunnel_board_].memory,
                kImageArea);
      // Cleared last: SpiDeselect and the copy both need the board number.
      tunnel_board_ = -1;
      return;
    }
  }
  if (b == 0xFF) return;
  if (b == 0xFE) {
    tunnel_close_ = true;
    return;
  }
  group_header_ = b;
  if (b == 32) return;
  group_left_ = (b >> 2) & 3;
  if (group_left_ == 0) {
    if (b & 2) {
      SpiDeselect();
    } else {
      spi_selected_ = true;
      spi_command_.clear();
    }
  }
}

std::uint8_t InterfaceBoard::SpiClock(std::uint8_t b) {
  // Data without a preceding select group starts a new command by itself.
  if (!spi_selected_) {
    spi_selected_ = true;
    spi_command_.clear();
  }
  spi_command_.push_back(b);
  Spi& spi = spi_[tunnel_board_];
  const std::size_t n = spi_command_.size();
  if (spi_command_[0] == 0x05 && n >= 2) {
    const std::uint8_t status = spi.status;
    // The status is returned as it was before the countdown: with two busy reads configured, two
    // reads show busy and the third shows idle. Every byte clocked after the command byte counts
    // as a read.
    if (spi.busy_left > 0 && --spi.busy_left == 0) spi.status &= ~(kWip | kWel);
    return status;
  }
  if (spi_command_[0] == 0x03 && n >= 5) {
    const int address = (spi_command_[1] << 16) | (spi_command_[2] << 8) | spi_command_[3];
    // One command byte and three address bytes come first, so the fifth byte returns the addressed
    // cell and each further one the next. The 24-bit address can exceed the 8 MiB, hence the wrap.
    return spi.memory[(address + n - 5) % kSpiFlashSize];
  }
  return 0xFF;
}

void InterfaceBoard::SpiStartBusy() {
  Spi& spi = spi_[tunnel_board_];
  spi.status |= kWip | kWel;
  spi.busy_left = config_.flash.busy_reads;
  // With no busy reads the operation ends at once. Either way the write enable is used up when it
  // ends, so the next write needs a new 0x06.
  if (spi.busy_left == 0) spi.status &= ~(kWip | kWel);
}

// The board runs the verified image from its next start: recognition then reports the
// version of the image's trailer (family, major, minor, build in its last four bytes).
void InterfaceBoard::RestartOnImage(int board_address) {
  const auto& memory = spi_[board_address].memory;
  const int major = memory[kImageArea - 3], minor = memory[kImageArea - 2];
  const int build = memory[kImageArea - 1];
  const auto slot = static_cast<std::size_t>(board_address / 8);
  // A type 6 board keeps two version numbers; an effects board also takes the build.
  if (config_.racks[0][slot].type == 6) {
    config_.racks[0][slot].version[0] = major;
    config_.racks[0][slot].version[1] = minor;
  } else {
    EffectsBoard& board = config_.effects[slot];
    board.version[0] = major;
    board.version[1] = minor;
    board.version[2] = build;
  }
  Log("flash image " + std::to_string(major) + "." + std::to_string(minor) + "." +
      std::to_string(build) + " runs on board " + std::to_string(board_address));
}

void InterfaceBoard::DumpFlash(const std::string& name, const std::vector<std::uint8_t>& memory,
                               std::size_t size) {
  if (config_.flash.dump_folder.empty() || memory.size() < size) return;
  const std::string path = config_.flash.dump_folder + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(memory.data()), static_cast<std::streamsize>(size));
  if (!out) Log("flash copy not written: " + path);
}

// The flash acts when its chip select rises.
void InterfaceBoard::SpiDeselect() {
  // Makes a repeated deselect harmless: the command runs once.
  if (!spi_selected_) return;
  spi_selected_ = false;
  if (spi_command_.empty() || tunnel_board_ < 0) return;
  Spi& spi = spi_[tunnel_board_];
  // Taken out of the member first, so the next select starts with an empty command.
  const std::vector<std::uint8_t> c = std::move(spi_command_);
  spi_command_.clear();
  const bool enabled = spi.status & kWel;
  const bool is_protected = spi.status & kProtectBits;
  switch (c[0]) {
    case 0x06:
      if (!config_.faults.no_write_enable) spi.status |= kWel;
      break;
    case 0x04:
      spi.status &= ~kWel;
      break;
    case 0x01:
      if (enabled && c.size() >= 2) {
        // Writing 0xFF to a register holding just the write enable stores 0x9E, and SpiStartBusy
        // then handles the two low bits.
        spi.status = static_cast<std::uint8_t>((spi.status & ~kStatusWritable) |
                                               (c[1] & kStatusWritable));
        SpiStartBusy();
      }
      break;
    case 0xC7:
      if (enabled && !is_protected) {
        std::fill(spi.memory.begin(), spi.memory.end(), 0xFF);
        Log("flash erased");
      }
      // A protected flash keeps its contents but still goes through the busy phase and loses its
      // write enable.
      if (enabled) SpiStartBusy();
      break;
    case 0x02:
      if (enabled && !is_protected && c.size() >= 4) {
        const int address = (c[1] << 16) | (c[2] << 8) | c[3];
        const int page = address & ~0xFF;
        for (std::size_t i = 4; i < c.size(); ++i) {
          // Programming wraps inside its 256-byte page: four bytes from 0x1FE go to 0x1FE, 0x1FF,
          // 0x100 and 0x101.
          const int at = page | ((address + static_cast<int>(i - 4)) & 0xFF);
          // Programming can clear bits but not set them, so cells not erased before end up as the
          // AND of old and new data.
          spi.memory[at % kSpiFlashSize] &= c[i];
        }
      }
      if (enabled) SpiStartBusy();
      break;
  }
}

}  // namespace sim
