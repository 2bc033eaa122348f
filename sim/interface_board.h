#pragma once

// The simulated interface board and the racks behind it, seen through the three registers
// of a parallel port. Passive: it only reacts to port writes and reads (no thread).
//
// Layer A, registers: data (base), status (base+1), control (base+2). A control write with
// the strobe (bit 3) low latches (data, address = (control & 7) ^ 3) and raises ACK
// (status bit 3); the strobe going high while ACK is up executes the transfer, drops ACK
// and puts the answer nibble on status bits 4..7.
// Layer B, addresses: 0 data latch / DSP stream, 1 and 2 board writes, 3 interface codes
// and registers, 4 short reads (LecRap), 5 reply-frame bytes, 6 monitor, 7 commands.
// Layer C, the command grammar on address 7; layer D, the reply encoding.
// Devices: the interface and control board, the I/O boards of the local and partner
// racks, and the DSP board (identity, versions, boundary, sync, information tables).

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sim/dsp_recorder.h"
#include "sim/effects_board.h"
#include "sim/ethersound_network.h"

namespace sim {

enum class Partner { None, Master, Slave };

// A board in a slot of the local rack (0) or the partner rack (1).
struct IoBoard {
  int type = 0;     // Board_Type code: 1 PW8D, 2 GN8D, 3 QY8, 4 JQ8, 5 KX8D, 6 QB8
  int memory = 0;   // KX8D/QB8 memory code 1..9; QY8/JQ8 answer to the 250 query
  int version[2] = {0, 0};
};

struct DspBoard {
  bool present = true;
  int id = 22;
  int version[3] = {4, 2, 25};  // the third as two decimal digits, sent as BCD
  int sync_reply = 253;
  int selftest_bad_groups = 0;
  double audio_level_db = 0.0;
  std::array<std::array<std::uint8_t, 256>, 16> tables{};  // by information kind
};

// The flash memories: the DSP board's boot loader (1 MiB) and the serial flash behind the
// tunnel of each QB8 board (8 MiB).
struct FlashConfig {
  int fpga_version = 0x21;    // boot loader's answer to the version query
  int erase_reads = 0;        // reads answered 0 before the boot loader's erase is done
  int busy_reads = 0;         // serial-flash status reads that show busy after a write
  // Folder that receives a copy of a flash memory whenever its programming session ends:
  // "dsp_flash.bin" (1 MiB) when the boot loader is left, "flash_A.bin" (the 512 KiB image
  // area of the board at slot address A) when its tunnel closes. Empty: no copies.
  std::string dump_folder;
};

struct Faults {
  bool stuck_ack = false;   // ACK rises and never falls again
  bool bad_sum = false;     // reply frames carry a wrong sum
  bool no_answer = false;   // commands get no reply at all
  int resend = 0;           // answers 252 this many times (-1 forever) before the real one
  int probe_miss = 0;       // probe echoes that come back wrong (MASTER link)
  bool no_write_enable = false;  // the serial flash never latches a write enable
};

// Meter generator: with a step, the link meters and the DSP meter tables (kinds 0 to 6) move
// by step every acquisition (each kind 6 request), each from its configured value and folded
// back and forth between low and high; without one they stay as configured.
struct MeterRamp {
  int step = 0;
  int low = 0;
  int high = 255;
};

struct Config {
  int base = 0x378;
  bool present = true;
  Partner partner = Partner::None;
  std::array<std::uint8_t, 256> registers{};  // nibble per interface register
  std::array<std::uint8_t, 96> link_meters{};
  MeterRamp meter_ramp;
  IoBoard racks[2][8];
  DspBoard dsp;
  FlashConfig flash;
  Faults faults;
  std::array<EffectsBoard, 8> effects;  // effects boards of the local rack, by slot
  EtherSoundNetwork ethersound;  // no local device: EtherSound requests get an error reply
  std::string log_path;     // inspection log file, appended; empty = in memory only
  // The inspection history (log lines, commands, the DSP stream and its commands, sync
  // values) kept in memory for a test to read. A board loaded into a running program keeps
  // none: the history grows with every pass. The DSP state and the counts stay either way.
  bool keep_history = true;
  std::string control_socket;  // socket file of the control tool (io32sim.so); empty: none

  Config();
};

// A command received on address 7, decoded.
struct Command {
  enum Kind { Framed, Confirmed, DspInfo, EtherSound, Close } kind;
  std::vector<std::uint8_t> bytes;  // framed: command, address, unescaped values
  bool sum_ok = true;
};

class InterfaceBoard {
 public:
  explicit InterfaceBoard(Config config = {});

  // Reads a configuration text (its lines: sim/config.cpp); throws std::runtime_error with the
  // line on a mistake.
  static Config Parse(const std::string& text, Config base = {});
  static Config ParseFile(const std::string& path);

  // Applies configuration lines at run time (presence, partner mode, faults, ...). An
  // interface that goes absent is switched off: see SwitchOff.
  void Apply(const std::string& lines);
  // Whatever the interface was in the middle of (a command, a reply, a flash tunnel, the
  // boot loader) is lost; the boards, their flash memories and the inspection stay.
  void SwitchOff();

  void Out(std::uint16_t port, std::uint8_t value);
  std::uint8_t In(std::uint16_t port);

  // Inspection.
  const Config& config() const { return config_; }
  Config& config() { return config_; }
  const std::vector<std::string>& log() const { return log_; }
  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<std::uint8_t>& dsp_stream() const { return dsp_.stream(); }
  const std::vector<DspCommand>& dsp_commands() const { return dsp_.commands(); }
  // What the DSP board holds after the traffic so far, and the same as text.
  const DspState& dsp_state() const { return dsp_.state(); }
  std::string DspDump() const;
  // The boot loader's flash of the DSP board, and the serial flash of the board at a slot
  // address (empty when that board has none: only QB8 and effects boards carry one).
  std::vector<std::uint8_t>& dsp_flash() { return dsp_flash_; }
  std::vector<std::uint8_t>& spi_flash(int board_address);
  std::uint8_t spi_status(int board_address) const;
  int dsp_mode_word() const { return dsp_.state().clock; }
  int boundary() const { return boundary_; }
  const std::vector<int>& sync_values() const { return sync_values_; }
  long port_operations() const { return port_operations_; }
  void ClearInspection();

 private:
  std::uint8_t Execute(std::uint8_t value, int address);
  std::uint8_t ShortRead(std::uint8_t code);
  // A meter value as the generator answers it this pass; `spread` tells the meters apart.
  int MeterValue(int configured, int spread) const;
  void BoardWrite(int rack, std::uint8_t target);
  void CommandByte(std::uint8_t value);
  // The closing pair 0xFE 0xFF: replies dropped, the parser back to commands.
  void Close();
  void RunFramed(const std::vector<std::uint8_t>& raw, bool sum_ok);
  void RunConfirmed(const std::vector<std::uint8_t>& bytes);
  void RunDspInfo(const std::vector<std::uint8_t>& bytes);
  void RunEtherSound(const std::vector<std::uint8_t>& bytes);
  void DrainDspLog();
  void BootByte(std::uint8_t value);
  void EntryByte(std::uint8_t value);
  void TunnelByte(std::uint8_t value);
  std::uint8_t SpiClock(std::uint8_t value);
  void SpiDeselect();
  void SpiStartBusy();
  void RestartOnImage(int board_address);
  void DumpFlash(const std::string& name, const std::vector<std::uint8_t>& memory,
                 std::size_t size);
  void SetShortReply(int value);
  void SetFullReply(const std::vector<std::vector<int>>& items);
  void SetErrorReply(std::uint8_t code);
  void Log(const std::string& line);
  // Whether a log line goes anywhere (memory or the log file): callers skip building it.
  bool Logging() const { return config_.keep_history || !config_.log_path.empty(); }
  void Record(Command command);
  // Hands the history setting to the parts that keep their own (DSP recorder, remote boards).
  void SpreadHistorySetting();

  Config config_;
  // Layer A
  std::uint8_t data_ = 0;
  std::uint8_t latched_data_ = 0;
  int latched_address_ = 0;
  bool ack_ = false;
  std::uint8_t nibble_ = 0;
  // Layer B
  int last_address_ = -1;
  bool dsp_mode_ = false;
  std::uint8_t latch0_ = 0;
  std::uint8_t latch1_ = 0;
  int mask_select_ = 0;
  int short_phase_ = 0;
  std::uint8_t short_byte_ = 0;
  int reply_phase_ = 0;
  std::uint8_t reply_byte_ = 0;
  int probe_reads_ = 0;
  // Layer C
  std::vector<std::uint8_t> command_;
  enum class Mode { Command, AfterFE, Entry, Boot, Tunnel, Swallow, SwallowFE };
  Mode mode_ = Mode::Command;
  std::vector<std::uint8_t> entry_;
  int short_reply_ = 0;
  std::deque<std::uint8_t> short_queue_;  // boot loader answers, one per read
  int short_delay_ = 0;                   // reads answered 0 first
  // DSP boot loader
  std::vector<std::uint8_t> dsp_flash_;
  std::vector<std::uint8_t> boot_command_;
  // serial-flash tunnel
  struct Spi {
    std::vector<std::uint8_t> memory;
    std::uint8_t status = 0;
    int busy_left = 0;
  };
  std::map<int, Spi> spi_;
  int tunnel_board_ = -1;
  bool spi_selected_ = false;
  std::vector<std::uint8_t> spi_command_;
  int group_left_ = 0;             // data bytes still due in the current group
  std::uint8_t group_header_ = 0;
  std::uint8_t last_miso_ = 0xFF;
  std::vector<std::uint8_t> crc_bytes_;
  bool tunnel_close_ = false;
  bool boot_close_ = false;
  std::deque<std::uint8_t> full_reply_;
  int resends_left_ = 0;
  // DSP stream and board registers
  DspRecorder dsp_;
  std::size_t logged_dsp_commands_ = 0;
  int boundary_ = -1;
  std::vector<int> sync_values_;
  // Inspection
  std::vector<std::string> log_;
  std::vector<Command> commands_;
  long port_operations_ = 0;
  long meter_phase_ = 0;
};

}  // namespace sim
