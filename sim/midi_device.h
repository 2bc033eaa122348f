#pragma once
// A simulated MIDI device: the peer of deskora's MIDI port on a pseudo-terminal.
//
// To the host: MIDI Time Code quarter frames of a running timecode (120 a second at 30
// frames), program and control changes (running status used for a repeat on the same
// status, the status sent whole after the host opened its port again), raw bytes;
// optionally an active-sensing byte between a status and its data, and every byte received
// sent back (a loopback cable).
// From the host: program changes per channel, control changes, note on and off and
// system-exclusive messages, running status understood, real-time bytes skipped.
//
// Pumped by the owner (Pump) or by a timer on the current time source; a virtual clock
// makes runs instant. All members may be called from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/timer.h"

namespace sim {

struct MidiMessage {
  std::vector<std::uint8_t> bytes;  // status first; a system-exclusive message F0 .. F7
};

class MidiDevice {
 public:
  static std::unique_ptr<MidiDevice> Create(std::string* error = nullptr);
  ~MidiDevice();
  MidiDevice(const MidiDevice&) = delete;
  MidiDevice& operator=(const MidiDevice&) = delete;

  std::string device() const;

  // Reads what the host sent; sends the quarter frames that are due.
  void Pump();
  void StartPumping();
  void StopPumping();
  // For an owner that pumps from its own wait: the host's side of the terminal, readable when
  // the host sent something, and whether quarter frames fall due with no input at all.
  int host_fd() const { return master_; }
  bool TimecodeRunning() const;

  // ---- Timecode (packed hh mm ss ff) ----
  void RunTimecode(std::uint32_t from);
  void StopTimecode();
  void JumpTimecode(std::uint32_t to);
  std::uint32_t Timecode() const;
  // Notes when the first quarter-frame cycle carrying a time code later than `cue` has been
  // sent whole (what a follower can act on first); zero until then.
  void WatchCue(std::uint32_t cue);
  plat::sys::SteadyTime CuePassedAt() const;

  // ---- Sending ----
  void ProgramChange(int channel, int program);         // channel 1..16
  void ControlChange(int channel, int controller, int value);
  void SendRaw(const std::vector<std::uint8_t>& bytes);
  void SetSensing(bool on);
  void SetLoopback(bool on);

  // "mtc run 01.00.00.00", "pc 1 5", "dump" ...; an answer ending with a newline. "dump"
  // reads what is waiting first, and answers a line starting "none:" when it lists nothing.
  std::string Command(const std::string& line);
  std::string Dump() const;

  // ---- Received (decoded) ----
  std::vector<MidiMessage> Messages() const;
  std::vector<std::uint8_t> Received() const;
  void ClearReceived();

 private:
  MidiDevice(int master, int slave, int opens, std::string device);
  void WriteLocked(const std::vector<std::uint8_t>& bytes);
  void TakeLocked(std::uint8_t b);
  void SendQuarterFramesLocked(plat::sys::SteadyTime now);
  void SendMessageLocked(std::vector<std::uint8_t> message);
  // A host that opened the port since the last message gets the next status byte whole.
  void TakeOpensLocked();

  mutable std::mutex mutex_;
  int master_ = -1;
  int slave_ = -1;
  int opens_ = -1;  // inotify: the terminal's opens
  std::string device_;
  bool sensing_ = false;
  bool loopback_ = false;
  int out_status_ = 0;
  // Timecode: the frame count since midnight at `frames_at_`, quarter frames sent so far.
  bool running_ = false;
  std::int64_t start_frames_ = 0;
  plat::sys::SteadyTime started_{};
  std::int64_t quarters_sent_ = 0;
  bool watching_ = false;
  std::uint32_t watched_cue_ = 0;
  plat::sys::SteadyTime cue_passed_at_{};
  // Decoding.
  int in_status_ = 0;
  std::vector<std::uint8_t> current_;
  std::vector<MidiMessage> messages_;
  std::vector<std::uint8_t> received_;
  plat::sys::PeriodicTimer timer_;
};

// hh.mm.ss.ff to packed; 0xFF000000 when it is not one.
std::uint32_t ParseTimecodeText(const std::string& text);

}  // namespace sim
