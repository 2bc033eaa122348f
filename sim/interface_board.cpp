#include "sim/interface_board.h"

#include <cmath>
#include <cstdio>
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
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

std::uint8_t Sum7(const std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::uint8_t>(std::accumulate(bytes, bytes + count, 0u) & 0x7F);
}

}  // namespace

Config::Config() {
  // Clock-source acknowledgements of sources 0..4.
  const std::uint8_t answers[5] = {0, 2, 4, 5, 12};
  for (int i = 0; i < 5; ++i) registers[240 + i] = answers[i];
  // Self-test pattern of the DSP board.
  const std::uint8_t pattern[4] = {0x53, 0x30, 0x53, 0x45};
  for (int i = 0; i < 256; ++i) dsp.tables[8][i] = pattern[i % 4];
}

InterfaceBoard::InterfaceBoard(Config config) : config_(std::move(config)) {
  resends_left_ = config_.faults.resend;
  probe_reads_ = config_.faults.probe_miss;
}

void InterfaceBoard::ClearInspection() {
  log_.clear();
  commands_.clear();
  dsp_stream_.clear();
  sync_values_.clear();
  port_operations_ = 0;
}

void InterfaceBoard::Log(const std::string& line) {
  log_.push_back(line);
  if (!config_.log_path.empty()) {
    std::ofstream out(config_.log_path, std::ios::app);
    out << line << '\n';
  }
}

// ---- Layer A ----

void InterfaceBoard::Out(std::uint16_t port, std::uint8_t value) {
  ++port_operations_;
  if (!config_.present) return;
  if (port == config_.base) {
    data_ = value;
  } else if (port == config_.base + 2) {
    if (!(value & kStrobe)) {
      latched_data_ = data_;
      latched_address_ = (value & 7) ^ 3;
      ack_ = true;
    } else if (ack_) {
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
    return static_cast<std::uint8_t>((ack_ ? kAck : 0) | (nibble_ << 4));
  }
  return 0;
}

// ---- Layer B ----

std::uint8_t InterfaceBoard::Execute(std::uint8_t v, int address) {
  const bool same_address = address == last_address_;
  last_address_ = address;
  if (!same_address) short_phase_ = reply_phase_ = 0;
  switch (address) {
    case 0:
      if (dsp_mode_) {
        DspStreamByte(v);
      } else {
        latch0_ = v;
      }
      return 0;
    case 1:
      latch1_ = v;
      BoardWrite(1, v);
      return 0;
    case 2:
      BoardWrite(0, v);
      return 0;
    case 3:
      mask_select_ = 0;
      switch (v) {
        case 28: dsp_mode_ = true; return 0;
        case 29: dsp_mode_ = false; return 0;
        case 20: return config_.partner != Partner::None ? 1 : 0;
        case 24: Log("dsp target preamble"); return 0;
        case 85:
        case 21:
        case 53: mask_select_ = v; return 0;
        default: return config_.registers[v] & 0x0F;
      }
    case 4:
      if (short_phase_ == 0) {
        short_byte_ = ShortRead(v);
        short_phase_ = 1;
        return short_byte_ & 0x0F;
      }
      short_phase_ = 0;
      return short_byte_ >> 4;
    case 5:
      if (reply_phase_ == 0) {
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
      Log("monitor " + std::to_string(v));
      return 0;
    case 7:
      CommandByte(v);
      return 0;
  }
  return 0;
}

std::uint8_t InterfaceBoard::ShortRead(std::uint8_t code) {
  const auto mask = [&](int rack, int type) {
    int m = 0xFF;
    for (int s = 0; s < 8; ++s) {
      if (config_.racks[rack][s].type == type) m &= ~(1 << s);
    }
    return static_cast<std::uint8_t>(m);
  };
  const bool partner = config_.partner != Partner::None;
  if (code == 0 && mask_select_) {
    switch (mask_select_) {
      case 85: return mask(0, 1);
      case 21: return mask(0, 2);
      case 53: return partner ? mask(1, 1) : 0xFF;
    }
  }
  if (code < 96) return config_.link_meters[code];
  switch (code) {
    case 99: return static_cast<std::uint8_t>(short_reply_);
    case 101: return partner ? static_cast<std::uint8_t>(~mask(1, 2) << 1) : 0;
    case 102:
    case 103: {
      if (config_.partner != Partner::Master) return 0;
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
  const int slot = target / 8;
  const int channel = target % 8;
  if (rack == 1) {
    if (config_.partner == Partner::None) return;
    Log("partner board write " + std::to_string(slot) + "." + std::to_string(channel) + " = " +
        std::to_string(latch0_));
    return;
  }
  const IoBoard& board = config_.racks[0][slot];
  const bool digital = board.type == 3 || board.type == 4;
  switch (latch0_) {
    case 250:  // identity query of the digital boards
      SetShortReply(digital ? board.memory : 0);
      return;
    case 252:  // version query
      SetShortReply(digital ? ((board.version[0] << 4) | board.version[1]) << 1 : 0);
      return;
    case 251:  // end of a query
    case 240:  // effects-board query preamble
      return;
  }
  Log("board write " + std::to_string(slot) + "." + std::to_string(channel) + " = " +
      std::to_string(latch0_));
}

// ---- Layer C ----

void InterfaceBoard::CommandByte(std::uint8_t b) {
  switch (mode_) {
    case Mode::AfterFE:
      if (b == 0xFF) {
        short_reply_ = 0;
        full_reply_.clear();
        commands_.push_back({Command::Close, {}, true});
        mode_ = Mode::Command;
      } else {
        // Boot loader or SPI tunnel: not simulated here; their bytes run to 0xFE, 0xFF.
        Log("mode entry " + std::to_string(b) + " (not simulated)");
        mode_ = Mode::Swallow;
      }
      return;
    case Mode::Swallow:
      if (b == 0xFE) mode_ = Mode::SwallowFE;
      return;
    case Mode::SwallowFE:
      mode_ = b == 0xFF ? Mode::Command : b == 0xFE ? Mode::SwallowFE : Mode::Swallow;
      return;
    case Mode::Command:
      break;
  }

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
  if (n >= 3) {
    const bool sum_matches = command_[n - 2] == Sum7(command_.data(), n - 2);
    if (b == kEndOfFrame && (sum_matches || first != 0xFC)) {
      RunFramed(command_, sum_matches);
      command_.clear();
      return;
    }
    if (b == 0xFF && sum_matches) {
      command_.pop_back();
      command_.pop_back();
      RunConfirmed(command_);
      command_.clear();
      return;
    }
  }
  if (n > 4096) {
    Log("command overflow, dropped");
    command_.clear();
  }
}

void InterfaceBoard::SetShortReply(int value) {
  short_reply_ = config_.faults.no_answer ? 0 : value & 0xFF;
}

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
  if (config_.faults.bad_sum) sum = (sum + 1) & 0x7F;
  bytes.push_back(sum);
  bytes.push_back(kEndOfFrame);
  full_reply_.assign(bytes.begin(), bytes.end());
}

void InterfaceBoard::SetErrorReply(std::uint8_t code) {
  full_reply_.clear();
  if (config_.faults.no_answer) return;
  full_reply_ = {code, 0};
}

void InterfaceBoard::RunFramed(const std::vector<std::uint8_t>& raw, bool sum_ok) {
  // command, address, escaped payload, sum, 0xEF
  Command command{Command::Framed, {raw[0], raw[1]}, sum_ok};
  for (std::size_t i = 2; i + 2 < raw.size(); ++i) {
    if (raw[i] == 0xEE && i + 3 < raw.size()) {
      command.bytes.push_back(static_cast<std::uint8_t>(raw[++i] + 233));
    } else {
      command.bytes.push_back(static_cast<std::uint8_t>(raw[i] - 1));
    }
  }
  commands_.push_back(command);
  Log("frame " + Hex(command.bytes) + (sum_ok ? "" : " (bad sum)"));
  if (!sum_ok) {
    SetShortReply(255);
    SetErrorReply(0xF1);
    return;
  }
  const int slot = raw[1] / 8;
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
  commands_.push_back({Command::Confirmed, bytes, true});
  Log("confirmed " + Hex(bytes));
  full_reply_.clear();
  if (resends_left_ != 0) {
    if (resends_left_ > 0) --resends_left_;
    SetShortReply(252);
    return;
  }
  const std::size_t n = bytes.size();
  const std::uint8_t command = bytes[0];
  const std::uint8_t address = n > 1 ? bytes[1] : 0;
  const bool dsp = address == kDspAddress && config_.dsp.present;
  const IoBoard* board = address < 64 ? &config_.racks[0][address / 8] : nullptr;
  const bool kx = board && (board->type == 5 || board->type == 6);

  if (command == 0xFA && n == 2) {
    SetShortReply(dsp ? config_.dsp.id : kx ? board->memory : 0);
  } else if (command == 0xFB && n == 3) {
    const int index = bytes[2];
    int answer = 0;
    if (dsp && index < 3) {
      answer = config_.dsp.version[index];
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
    sync_values_.push_back(bytes[2]);
    SetShortReply(config_.dsp.sync_reply);
  } else if (command == 0xFC && (n == 4 || n == 43)) {
    SetShortReply(253);
  } else if (command == 0xF9 && n == 4) {
    // Measured level: (r - 123) x 1.505 + 3 dB.
    const double r = std::round((config_.dsp.audio_level_db - 3.0) / 1.505 + 123.0);
    SetShortReply(static_cast<int>(std::fmin(std::fmax(r, 0.0), 251.0)));
  } else {
    SetShortReply(255);
  }
}

void InterfaceBoard::RunDspInfo(const std::vector<std::uint8_t>& bytes) {
  commands_.push_back({Command::DspInfo, bytes, true});
  const int count = (bytes[1] & 0x3F) * 8;
  const int kind = bytes[2] >> 4;
  const int start = (bytes[2] & 15) * 8;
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
  std::vector<int> values;
  for (int i = 0; i < count; ++i) {
    const int at = start + i;
    int v = at < 256 ? config_.dsp.tables[kind][at] : 0;
    if (kind == 8 && at / 4 < config_.dsp.selftest_bad_groups) v = 0;
    values.push_back(v);
  }
  SetFullReply({values});
}

void InterfaceBoard::RunEtherSound(const std::vector<std::uint8_t>& bytes) {
  commands_.push_back({Command::EtherSound, bytes, true});
  Log("ethersound " + Hex(bytes) + " (no network)");
  SetErrorReply(0xFD);
}

// ---- DSP stream ----

void InterfaceBoard::DspStreamByte(std::uint8_t value) {
  dsp_stream_.push_back(value);
  if (dsp_command_.size() == 1 && dsp_command_[0] == 252) {
    dsp_mode_word_ = value;
    Log("dsp mode " + std::to_string(value));
    dsp_command_.clear();
    return;
  }
  // Commands start with a byte of 0xF4 or more; the mode command 252 carries one byte.
  if (value >= 0xF4) {
    if (!dsp_command_.empty()) Log("dsp stream " + Hex(dsp_command_));
    dsp_command_.assign(1, value);
    return;
  }
  if (dsp_command_.empty()) return;  // resync: wait for a header
  dsp_command_.push_back(value);
}

}  // namespace sim
