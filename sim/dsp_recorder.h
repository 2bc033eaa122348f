#pragma once

// What the DSP board of the simulated interface makes of the console's traffic: the command
// stream of address 0 in DSP mode, the 43-byte blocks of address 7, and the board register
// writes. It keeps the resulting state, not the history, so that a test or the control tool
// can compare it with what the show asks for.
//
// Stream grammar: a header is a byte of 0xF4 or more, followed by its data bytes:
//   0xF4 3   0xF5 26   0xF6 up to and with 0xED   0xF7 4 (3 for destinations 152..159)
//   0xF8, 0xF9 gain codes up to the next header   0xFA 4   0xFB 4   0xFC 1   0xFD 5
// A command the stream leaves unfinished, an unknown header or a data byte outside a command
// is a protocol error; the recorder then waits for the next header.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// A command of the DSP stream: its header and data bytes.
struct DspCommand {
  std::uint8_t header;
  std::vector<std::uint8_t> data;
  friend bool operator==(const DspCommand&, const DspCommand&) = default;
};

struct DspState {
  struct Route {
    int source = 0;
    int gain = 0;
    friend bool operator==(const Route&, const Route&) = default;
  };
  struct GainBlock {
    std::vector<std::uint8_t> codes;
    bool count_ok = false;  // the console's own count: 50, or 105 for rows from 128
    friend bool operator==(const GainBlock&, const GainBlock&) = default;
  };
  struct Delay {
    int source = 0;
    int samples = 0;
    friend bool operator==(const Delay&, const Delay&) = default;
  };

  std::map<int, Route> routing;                   // 0xF7 by destination
  std::array<int, 8> meter_selectors{-1, -1, -1, -1, -1, -1, -1, -1};
  int strip_map_setting = -1;                     // -1: no strip map yet
  std::vector<std::vector<std::uint8_t>> strip_map;  // one list per 0xEF
  std::map<int, std::vector<std::uint8_t>> processing;  // 0xF5 by channel byte: the 25 after it
  std::map<int, Delay> delay_lines;               // 0xFD by line
  std::map<int, GainBlock> rows;                  // 0xF8 by row address
  std::map<int, GainBlock> columns;               // 0xF9 by column address
  std::map<int, Route> column_sources;            // 0xFB by column
  int clock = -1;                                 // 0xFC
  std::array<int, 3> key79{-1, -1, -1};           // 0xF4
  std::array<int, 4> four_bytes{-1, -1, -1, -1};  // 0xFA
  std::map<int, std::vector<std::uint8_t>> channel_blocks;  // 43-byte frames by output
  std::map<int, std::vector<std::uint8_t>> geq_blocks;
  // Board register writes by (rack, target): the last five values written.
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> board_writes;
  std::array<int, 2> monitor_pair{-1, -1};        // register 6: source A, source B
  long stream_bytes = 0;
  long register_writes = 0;
  std::vector<std::string> protocol_errors;

  friend bool operator==(const DspState&, const DspState&) = default;
};

class DspRecorder {
 public:
  // One byte of the stream in DSP mode.
  void StreamByte(std::uint8_t value);
  // The interface leaves DSP mode: a gain block ends, any other unfinished command is cut.
  void EndOfStream();
  // A checksummed block of address 7 whose sum was right (0xFC, output, ... : 43 bytes).
  void Block(const std::vector<std::uint8_t>& bytes);
  // A data latch in normal mode (register 0), a board write with the latched value,
  // a monitor register write.
  void LatchWrite();
  void BoardWrite(int rack, int target, std::uint8_t value);
  void MonitorWrite(std::uint8_t value);

  const DspState& state() const { return state_; }
  // The state with a gain block still open taken as ended here (the stream is not touched).
  DspState Settled() const;
  const std::vector<std::uint8_t>& stream() const { return stream_; }
  const std::vector<DspCommand>& commands() const { return commands_; }
  // Forgets the history (stream, commands); the DSP's state stays.
  void ClearHistory();
  // Without a history the recorder keeps only the state (the default keeps both).
  void KeepHistory(bool keep) { keep_history_ = keep; }

  // The state as text, one item a line. `board_types` tells the kind of each local and
  // partner slot (types as IoBoard) so that board writes read as what they set.
  std::string Dump(const std::array<std::array<int, 8>, 2>& board_types) const;

  // Lines of the protocol errors go here too (the board's inspection log).
  std::vector<std::string> TakeLog();

 private:
  void Finish();
  void Apply(const DspCommand& command);
  template <class OnError>
  static void ApplyTo(DspState& state, const DspCommand& command, OnError&& error);
  void Error(const std::string& text);

  DspState state_;
  std::vector<std::uint8_t> stream_;
  std::vector<DspCommand> commands_;
  std::vector<std::uint8_t> pending_;
  bool skipping_ = false;  // after an error, until the next header
  bool monitor_first_ = true;
  bool keep_history_ = true;
  std::vector<std::string> log_;
};

}  // namespace sim
