/*
 * Plays a board behind word registers: a packet written to one register is checked, acted on and
 * answered at once, and the caller then reads the busy, status and answer registers. Write passes
 * the packet to Receive, which updates the board, has Answer build the reply and sets the status
 * word. Read plays these results back, so busy lasts a number of words read, not a time. Configure
 * sets from text what the board reports and which faults it shows.
 */
#include "sim/nex_board.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

constexpr int kToBoard = 128;
constexpr int kFromBoard = 129;
constexpr int kControl = 130;
constexpr int kStatus = 132;
constexpr std::uint16_t kBusy = 0x0802;

// Base 0 takes decimal, 0x hex and leading-zero octal, so "010" is 8. Trailing characters throw,
// as in "12x".
int ToInt(const std::string& word) {
  std::size_t used = 0;
  const int v = std::stoi(word, &used, 0);
  if (used != word.size()) throw std::invalid_argument(word);
  return v;
}

}  // namespace

std::uint16_t NexCrc16(const std::vector<std::uint16_t>& words) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint16_t w : words) {
    // High byte first; the order changes the result.
    for (const int byte : {w >> 8, w & 0xFF}) {
      crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
      for (int bit = 0; bit < 8; ++bit) {
        crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
      }
    }
  }
  return crc;
}

void NexBoard::Write(int reg, const std::vector<std::uint16_t>& words) {
  if (words.empty()) return;
  if (reg == kControl) {
    if (words[0] == 0x0802) answer_at_ = 0;  // the answer is read from its start
    return;
  }
  if (reg == kToBoard) Receive(words);
}

bool NexBoard::Read(int reg, int count, std::vector<std::uint16_t>& out) {
  if (reg == kControl) {
    for (int i = 0; i < count; ++i) {
      bool busy = false;
      if (busy_left_ != 0) {
        busy = true;
        // Counts down per word read, so a read of 3 words uses up 3. A negative count never runs
        // down and stays busy until another packet reloads it.
        if (busy_left_ > 0) --busy_left_;
      }
      out.push_back(busy ? kBusy : 0);
    }
    return true;
  }
  if (reg == kFromBoard) {
    for (int i = 0; i < count; ++i) {
      // Past the end of the answer the caller gets zeros, not a failure.
      out.push_back(answer_at_ < answer_.size() ? answer_[answer_at_] : 0);
      ++answer_at_;
    }
    return true;
  }
  if (reg == kStatus) {
    out.push_back(status_word());
    for (int i = 1; i < count; ++i) out.push_back(0);
    return true;
  }
  return false;
}

std::uint16_t NexBoard::status_word() const {
  // At rest the board shows sequence 0 accepted.
  if (!received_) return status_change ? 0x00AA : 0x0055;
  return status_word_;
}

void NexBoard::Receive(const std::vector<std::uint16_t>& words) {
  received_ = true;
  NexPacket p;
  p.sequence = words[0] >> 8;
  // The length counts every word of the packet, header and CRC included.
  const int length = words[0] & 0xFF;
  if (words.size() >= 3) {
    p.group = words[1] >> 13;
    p.command = (words[1] >> 8) & 0x1F;
    p.address = words[1] & 0xFF;
    p.data.assign(words.begin() + 2, words.end() - 1);
    const std::vector<std::uint16_t> covered(words.begin(), words.end() - 1);
    p.crc_ok = static_cast<int>(words.size()) == length && NexCrc16(covered) == words.back();
  } else {
    p.crc_ok = false;
  }
  if (keep_packets) packets.push_back(p);
  busy_left_ = faults.busy;

  int seq = p.sequence;
  if (faults.wrong_sequence) seq = (seq + 1) & 0xFF;
  // A packet with a bad CRC also uses up one of the forced failures. A refused packet changes no
  // board data and leaves the previous answer readable.
  const bool refuse = !p.crc_ok || fails_done_ < faults.fail;
  if (fails_done_ < faults.fail) ++fails_done_;
  if (refuse) {
    // Low byte equal to the high byte: neither accepted pattern.
    status_word_ = static_cast<std::uint16_t>((seq << 8) | seq);
    return;
  }

  std::vector<std::uint16_t> data;
  if (p.group == 0 && p.command == 31) {
    const bool rack_request = p.data.size() >= 3 && p.data[2] == 0x0102;
    if (!p.data.empty() && p.data[0] == 0xAB01) {
      // Cleared before the status word is built below, so the reply to this very packet already
      // shows the 0x55 pattern.
      status_change = false;
      data = {0x0601, 0x0202};
    } else if (rack_request) {
      data.assign(32, 0);
      data[0] = 0x0601;
      data[1] = 0x0103;
      data[2] = static_cast<std::uint16_t>(header_1 & 0xFF);
      for (int m = 0; m < 4; ++m) {
        const NexModule& mod = modules[m];
        // Modules are 7 words apart but fill 8, sharing the border word: module 0 puts w7_high in
        // the high byte of word 10, module 1 its kind in the low byte. Module 3 starts at 24 and
        // ends at 31, hence the 32 words.
        const int base = 3 + 7 * m;
        data[base] = static_cast<std::uint16_t>((data[base] & 0xFF00) | (mod.kind & 0xFF));
        for (int k = 0; k < 6; ++k) data[base + 1 + k] = static_cast<std::uint16_t>(mod.words[k]);
        data[base + 7] = static_cast<std::uint16_t>((mod.w7_high & 0xFF) << 8);
      }
      // No module precedes word 3, so its high byte carries header_2.
      data[3] = static_cast<std::uint16_t>(((header_2 & 0xFF) << 8) | (data[3] & 0xFF));
      // Cuts or zero-pads the answer to the configured size.
      data.resize(rack_words, 0);
    } else {
      data = {0x0601, 0x0102, static_cast<std::uint16_t>(0x0100 | (status_byte & 0xFF))};
    }
  } else if (p.group == 7 && p.command == 16) {
    for (std::size_t k = 0; k < p.data.size(); ++k) viro[p.address + static_cast<int>(k)] = p.data[k];
  } else if (p.group == 7 && p.command == 28) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t w : p.data) {
      bytes.push_back(static_cast<std::uint8_t>(w >> 8));
      bytes.push_back(static_cast<std::uint8_t>(w));
    }
    blocks[p.address] = bytes;
  }
  Answer(p, data);
  // Sequence 5 gives 0x0550, or 0x05AF while a status change is pending.
  status_word_ = static_cast<std::uint16_t>((seq << 8) | ((seq ^ (status_change ? 0xAA : 0x55)) & 0xFF));
}

void NexBoard::Answer(const NexPacket& request, const std::vector<std::uint16_t>& data) {
  answer_.clear();
  // The 3 added words are the two header words and the CRC. The short fault alters only this
  // length; the data still follows.
  answer_.push_back(static_cast<std::uint16_t>((request.sequence << 8) |
                                               (faults.short_answer ? 3 : (data.size() + 3) & 0xFF)));
  answer_.push_back(static_cast<std::uint16_t>((request.group << 13) | (request.command << 8) |
                                               request.address));
  answer_.insert(answer_.end(), data.begin(), data.end());
  // Taken after the length is set, so a short answer still has a matching CRC.
  std::uint16_t crc = NexCrc16(answer_);
  if (faults.bad_crc) crc ^= 0x0001;
  answer_.push_back(crc);
  answer_at_ = 0;
}

bool NexBoard::Configure(const std::vector<std::string>& w, std::string& error) {
  const std::string& key = w[0];
  auto need = [&](std::size_t n) {
    // Values start at w[2], so n of them need n + 2 words.
    if (w.size() < n + 2) throw std::invalid_argument("missing value");
  };
  try {
    if (key == "nex_rack") {
      need(2);
      header_1 = ToInt(w[2]);
      header_2 = ToInt(w[3]);
      if (w.size() > 5 && w[4] == "words") rack_words = ToInt(w[5]);
      // With 3 words of framing, 252 gives 255, the most the length byte holds.
      if (rack_words < 0 || rack_words > 252) {
        error = "rack words 0..252";
        return false;
      }
    } else if (key == "nex_module") {
      need(9);
      const int m = ToInt(w[2]);
      if (m < 0 || m > 3) {
        error = "module 0..3";
        return false;
      }
      NexModule& mod = modules[m];
      mod.kind = ToInt(w[3]);
      for (int k = 0; k < 6; ++k) mod.words[k] = ToInt(w[4 + k]);
      mod.w7_high = ToInt(w[10]);
    } else if (key == "nex_status") {
      need(1);
      status_byte = ToInt(w[2]);
    } else if (key == "nex_change") {
      need(1);
      status_change = w[2] == "yes" || w[2] == "1";
    } else if (key == "nex_fault") {
      need(1);
      const std::string& f = w[2];
      // Without a number, busy lasts indefinitely and fail refuses one packet.
      const int n = w.size() > 3 ? ToInt(w[3]) : -1;
      if (f == "none") {
        // Faults otherwise add up from one setting to the next.
        faults = NexFaults{};
      } else if (f == "busy") {
        faults.busy = n;
      } else if (f == "fail") {
        faults.fail = n < 0 ? 1 : n;
        // Restarts the count, so the same setting can be given again.
        fails_done_ = 0;
      } else if (f == "bad_crc") {
        faults.bad_crc = true;
      } else if (f == "wrong_sequence") {
        faults.wrong_sequence = true;
      } else if (f == "short") {
        faults.short_answer = true;
      } else {
        error = "unknown nex fault";
        return false;
      }
    } else {
      error = "unknown setting";
      return false;
    }
  } catch (const std::logic_error&) {
    error = "not a number or missing value";
    return false;
  }
  return true;
}

}  // namespace sim
