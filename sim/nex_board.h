#pragma once

// A simulated NEX remote-control board, the mailbox of a core's EtherSound device.
//
// Register 128 takes a packet (all words in one write); 130 is the mailbox control (0x0801
// a packet was written, 0x0802 an answer is wanted; reads show 0x0802 while busy); 129
// gives the answer word by word; 132 holds the status word, (seq << 8) | (seq ^ 0x55), or
// seq ^ 0xAA while a status change is pending. Packets: (seq << 8) | length, (group << 13)
// | (command << 8) | address, data, CRC-16/CCITT-FALSE.
//
// Group 0 command 31 requests: status (0xAA01 0x0306 0x0101), reset (0xAB01 ...), rack
// (0xAA01 0x0306 0x0102). Group 7: command 16 VIRO gains and phantom per channel, command
// 28 a KX8D block or 0xE8 and 31 bands, kept per module address.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

// One module of the rack: its kind (low byte of w0), words w1..w6, the high byte of w7.
struct NexModule {
  int kind = 0;
  int words[6] = {};
  int w7_high = 0;
};

struct NexFaults {
  int busy = 0;            // reads of 130 that show busy after each packet (-1: always)
  int fail = 0;            // packets answered with an invalid status word first
  bool bad_crc = false;    // answers carry a wrong check word
  bool wrong_sequence = false;  // the status word echoes another sequence number
  bool short_answer = false;    // answers claim a length of 3 words
};

struct NexPacket {
  int sequence = 0;
  int group = 0;
  int command = 0;
  int address = 0;
  std::vector<std::uint16_t> data;
  bool crc_ok = true;
};

class NexBoard {
 public:
  // Configuration.
  int header_1 = 1;
  int header_2 = 0;
  NexModule modules[4];
  int status_byte = 0;        // low byte of the status answer's third word (high byte 1)
  int rack_words = 32;        // data words of the rack answer (fewer than 32: a short one)
  bool status_change = false;
  NexFaults faults;

  // Inspection.
  std::vector<NexPacket> packets;
  bool keep_packets = true;  // off in a running program: nobody reads them there
  std::map<int, std::uint16_t> viro;                 // channel -> gain/phantom word
  std::map<int, std::vector<std::uint8_t>> blocks;   // module address -> 38 bytes

  // Mailbox.
  void Write(int reg, const std::vector<std::uint16_t>& words);
  // Reads `count` values from `reg`; false for a register the mailbox does not own.
  bool Read(int reg, int count, std::vector<std::uint16_t>& out);
  std::uint16_t status_word() const;

  // A configuration line ("nex_..." words after the device name); false with `error` set.
  bool Configure(const std::vector<std::string>& words, std::string& error);

 private:
  void Receive(const std::vector<std::uint16_t>& words);
  void Answer(const NexPacket& request, const std::vector<std::uint16_t>& data);

  std::uint16_t status_word_ = 0;
  bool received_ = false;
  std::vector<std::uint16_t> answer_;
  std::size_t answer_at_ = 0;
  int busy_left_ = 0;
  int fails_done_ = 0;
};

std::uint16_t NexCrc16(const std::vector<std::uint16_t>& words);

}  // namespace sim
