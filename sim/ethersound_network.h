#pragma once

// The simulated EtherSound network behind the interface board.
//
// Devices hold 256 16-bit registers: 247 id, 248..250 MAC words, 254 type (259), 253
// version, 252 firmware, 133 product code (4335 for cores), 130 status, 240 search mark
// (0 marked, anything else not), 227..229 and 231/232 the last search result (local).
//
// A request is up to four commands (kind, operation, count, register[, id][, values]).
// Kinds 0/1 address the local device (the AVIOM interface under header 0x45), 16/24
// write and 32/40 read by id; every by-id kind needs the semaphore (register 236 of the
// local device, bits 8 and 10) granted to the PC. Operations: 1 read, 2 write, 3 write and
// return the new content, 4 semaphore request, 63 mailbox control, 80 write by id, 64 all
// devices (237 with 3 values latches a MAC target), 253 write to the device with the latched
// MAC, 254 read by id, 248 search. Operations 1, 3, 4, 159, 191, 248 and 254 answer count
// values, all others one; a count of 0 means 256. A request that cannot be carried out in
// full gets an error reply.
//
// Write protection: a write to 191 with its low four bits set closes the device, any other
// opens it (any code is accepted); a write to 181 of the CLOSE guard closes it, of the OPEN
// guard opens it. Both are recorded; a write to the channel state words (0..127) of a
// closed device is refused and counted. Devices start open.
//
// Every line also applies to a running board (InterfaceBoard::Apply): removing a core is
// "es_device NAME absent", restoring it "es_device NAME present", and its status word
// "es_register NAME 130 V".
//
// Configuration lines (sim/config.cpp hands every "es_..." and "nex_..." line here):
//   es_device NAME [id N] [mac A.B.C] [type N] [version N] [product N] [firmware N] [nex]
//                             the device named "local" is the interface board's own and
//                             "aviom" the AVIOM interface; the others are searched in order
//                             [absent | present]: a device taken off the network (or put
//                             back) answers nothing and is found by no search
//   es_register NAME REG V... consecutive registers from REG
//   es_read_fault NAME REG V... | none
//                             reads of REG give V... in turn (for ever), or the register again
//   es_guard OPEN CLOSE       the guard words of register 181 (version other than 4)
//   es_semaphore grant | contended [N] | stuck
//                             contended: another controller holds it (for N polls, or for
//                             ever); stuck: bit b never clears but no other controller shows
//   nex_rack NAME H1 H2 [words N]   nex_module NAME M KIND W1..W6 W7HIGH
//   nex_status NAME BYTE   nex_change NAME yes|no
//   nex_fault NAME none | busy N | fail N | bad_crc | wrong_sequence | short

#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/nex_board.h"

namespace sim {

struct EsDevice {
  std::string name;
  std::array<std::uint16_t, 256> registers{};
  std::array<std::uint16_t, 3> mac_target{};
  std::optional<NexBoard> nex;  // a core's remote-control board
  bool present = true;
  std::map<int, std::vector<std::uint16_t>> read_faults;  // register -> values in turn
  std::map<int, std::size_t> read_fault_at;

  // Inspection of the write protection.
  bool closed = false;
  std::vector<std::pair<int, std::uint16_t>> protect_writes;  // (181 or 191, value)
  int refused_state_writes = 0;

  int id() const { return registers[247]; }
};

enum class EsSemaphoreMode { Grant, Contended, Stuck };

class EtherSoundNetwork {
 public:
  std::vector<EsDevice> devices;
  EsSemaphoreMode semaphore = EsSemaphoreMode::Grant;
  int contended_polls = -1;  // polls until the other controller lets go (-1 never)
  int contended_bits = 0x500;  // the semaphore bits the other controller holds
  std::optional<std::uint16_t> open_guard, close_guard;

  // Inspection.
  int held_bits = 0;   // semaphore bits granted to the PC
  int polls = 0;       // write-and-return polls of register 236
  std::vector<std::string> log;  // of the request being run; the board moves it to its log

  bool present() const { return Find("local") != nullptr; }
  // What each core's remote modules hold, a line each: "remote NAME in CH gain G phantom P"
  // for every input channel its preamps were sent (G the gain code), "remote NAME outs"
  // with the patch byte (hex) of its 64 output channel words, and "remote NAME absent" for
  // a core off the network (it keeps what it held).
  std::string RemoteDump() const;
  EsDevice* Find(const std::string& name);
  const EsDevice* Find(const std::string& name) const;
  bool Held() const { return (held_bits & 0x500) == 0x500; }

  // A configuration line split into words; false with `error` set.
  bool Configure(const std::vector<std::string>& words, std::string& error);

  // Runs one request (unescaped bytes after the header); the answer values, or nothing
  // for an error reply.
  std::optional<std::vector<std::uint16_t>> Run(int header, const std::vector<int>& bytes);

 private:
  EsDevice* ById(int id);
  void WriteRegisters(EsDevice& d, int reg, const std::vector<std::uint16_t>& values);
  std::optional<std::uint16_t> Semaphore(EsDevice& local, int operation, std::uint16_t value);
  void Note(const std::string& line) { log.push_back(line); }
};

}  // namespace sim
