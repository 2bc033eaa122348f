#pragma once

// A port that speaks the interface's handshake instantly and records every register
// transfer as (value, address); the nibbles it answers come from a script per address.

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "kavi/link.h"

namespace kavi::test {

struct Transfer {
  std::uint8_t value;
  int address;
  friend bool operator==(const Transfer&, const Transfer&) = default;
};

class RecordingPort : public PortBackend {
 public:
  // Byte answered by a transfer pair on address 4 (LecRap) for a code.
  std::function<int(std::uint8_t code)> short_read = [](std::uint8_t) { return 0; };
  // Bytes of the reply frame read on address 5 (0 when they run out).
  std::deque<std::uint8_t> reply;
  // Nibble answered by an address-3 register read.
  std::function<int(std::uint8_t reg)> reg_read = [](std::uint8_t) { return 0; };

  std::vector<Transfer> transfers;
  std::vector<std::pair<int, int>> raw_writes;  // (port, value)
  long reads = 0;
  long writes = 0;
  int reply_bytes_read = 0;

  // Transfers on address 7, the command stream.
  std::vector<std::uint8_t> Commands() const {
    std::vector<std::uint8_t> out;
    for (const auto& t : transfers) {
      if (t.address == 7) out.push_back(t.value);
    }
    return out;
  }

  void Out(std::uint16_t port, std::uint8_t value) override {
    ++writes;
    raw_writes.emplace_back(port, value);
    if (port == 0x378 || port == 0x278) data_ = value;
    if (port != 0x37A && port != 0x27A) return;
    if (!(value & 8)) {
      address_ = (value & 7) ^ 3;
      latched_ = data_;
      ack_ = true;
      return;
    }
    if (!ack_) return;
    ack_ = false;
    if (address_ != last_address_) phase_ = 0;
    last_address_ = address_;
    if (address_ == 4) {
      if (phase_ == 0) byte_ = static_cast<std::uint8_t>(short_read(latched_));
      nibble_ = phase_ == 0 ? byte_ & 15 : byte_ >> 4;
      phase_ ^= 1;
    } else if (address_ == 5) {
      if (phase_ == 0) {
        byte_ = 0;
        if (!reply.empty()) {
          byte_ = reply.front();
          reply.pop_front();
          ++reply_bytes_read;
        }
      }
      nibble_ = phase_ == 0 ? byte_ & 15 : byte_ >> 4;
      phase_ ^= 1;
    } else if (address_ == 3) {
      nibble_ = reg_read(latched_) & 15;
    } else {
      nibble_ = 0;
    }
    transfers.push_back({latched_, address_});
  }

  std::uint8_t In(std::uint16_t) override {
    ++reads;
    return static_cast<std::uint8_t>((ack_ ? 8 : 0) | (nibble_ << 4));
  }

 private:
  std::uint8_t data_ = 0;
  std::uint8_t latched_ = 0;
  int address_ = 0;
  int last_address_ = -1;
  bool ack_ = false;
  int phase_ = 0;
  std::uint8_t byte_ = 0;
  std::uint8_t nibble_ = 0;
};

// A port whose status register never changes.
class StillPort : public PortBackend {
 public:
  explicit StillPort(std::uint8_t status) : status_(status) {}
  void Out(std::uint16_t, std::uint8_t) override { ++writes; }
  std::uint8_t In(std::uint16_t) override {
    ++reads;
    return status_;
  }
  long reads = 0;
  long writes = 0;

 private:
  std::uint8_t status_;
};

// Fresh link state with `port` in place of io32, restored at the end of a test.
class PortScope {
 public:
  explicit PortScope(PortBackend* port) {
    ResetLinkForTest();
    SetPortBackend(port);
  }
  ~PortScope() {
    SetPortBackend(nullptr);
    ResetLinkForTest();
  }
};

}  // namespace kavi::test
