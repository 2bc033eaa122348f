#pragma once
// The simulated control surface: the peer of deskora's surface port on a pseudo-terminal.
//
// Host to surface, bytes are parsed by command byte and fixed length (data bytes of motor
// targets, strip kinds and labels may be 0xF0 and above, so it never resyncs on them):
//   F7                connect request: answered with a configuration frame (if enabled)
//   F1                reset: display cleared
//   FF F9 v v v v FD v x 8   reset or blink round; v = 0 clears the display
//   FF (not F9 next)  strip LEDs cleared
//   FC n              strip LED n toggled (a change counted)
//   FD b x 8          LED bytes
//   F6 f c x x x x    label of fader f, colour c - 0x30
//   F8 f raw          motor target (the fader moves there)
//   F3 F5 80 links, 80 targets, F0, 80 kinds, F2   strip configuration block
//   F3, F4, F2        label refresh, end of motors, end of pass
// Any other byte where a command is due counts as a protocol error.
//
// Surface to host: a fader frame when a position or an encoder changed and at least every
// 200 ms (connected or not), a key-states frame on every strip-key change, and the touch,
// fader-key, function-key and wheel frames; a touch or a release follows the fader frame of
// any position changed before it.
//
// Pumped either by the owner (Pump), by a periodic timer on the current time source (a
// virtual clock makes runs instant and repeatable), or by the sim_surface program. All
// members may be called from any thread.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/timer.h"

namespace sim {

struct SurfaceFader {
  int raw = 0;     // position 0..254
  int motor = -1;  // last motor target, -1 none
  std::string label;  // the 4 characters last sent, "" none
  int colour = -1;
  std::array<int, 3> leds{};     // assign, cue, on (toggled view)
  std::array<int, 3> changes{};  // strip LED change frames per LED
  bool touched = false;
  bool key_down = false;
};

// How a fader's motor answers a motor target: follows it at once (the default), stays
// stuck at a raw value, lands off by some raw units, or travels there in a given time,
// reporting its positions along the way. A hand on the fader (a touch, or the fader set)
// stops the travel where it is, and a touched fader's motor takes no target.
enum class MotorKind { Follow, Stuck, Offset, Delay };
struct MotorBehaviour {
  MotorKind kind = MotorKind::Follow;
  int value = 0;  // the stuck raw value, the offset, or the travel time in ms
};

// When the surface decoded frames (its reads timestamped, on the current time source): the
// first and the last motor target and label, and the last strip configuration block, since
// the times were last cleared; a time of zero none.
struct SurfaceReadTimes {
  plat::sys::SteadyTime first_motor{}, last_motor{};
  plat::sys::SteadyTime first_label{}, last_label{};
  plat::sys::SteadyTime block{};
};

struct SurfaceBlock {
  bool seen = false;
  std::array<int, 80> links{};
  std::array<int, 80> targets{};
  std::array<int, 80> kinds{};
};

class Surface {
 public:
  // Opens a pseudo-terminal; nullptr (and the reason) when none can be had.
  static std::unique_ptr<Surface> Create(std::string* error = nullptr);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // The device deskora opens (the pseudo-terminal's other side).
  std::string device() const;
  // The descriptor the surface reads (for the program's poll).
  int fd() const;

  // Reads what the host sent and sends what is due.
  void Pump();
  // Pumps every 10 ms from a timer on the current time source.
  void StartPumping();
  void StopPumping();
  // In-process (the default) every pump and send waits the moment the terminal takes to
  // hand bytes over, so that a test sees them at once; the program turns this off.
  void SetInProcess(bool on);
  // The surface goes away: its side is closed (the host then reads CTS off).
  void Close();

  // ---- Controls ----
  void SetFader(int fader, int raw);
  void Touch(int fader, bool on);
  void Key(int key, bool down);
  void FaderKey(int fader);
  void FunctionKey(int key, bool down);
  // Down now, up after `ms` (on the pumping clock).
  void TapFunctionKey(int key, int ms);
  // Encoder steps, sent over as many fader frames as the codes need.
  void Encoder(int encoder, int steps);
  void Wheel(int a, int b);
  // Module bytes of slots 0..19 (0 empty, 1, 35 or 66).
  void SetModules(const std::array<int, 20>& modules);
  void SetIdentity(const std::string& identity);
  void SetAnswerConnect(bool on);
  // A fader's motor behaviour; a stuck fader goes to its raw value at once.
  void SetMotor(int fader, MotorBehaviour behaviour);
  // The LED layout used by the dump (system setting 12; 1 by default, as the setup).
  void SetLayout(int layout);
  // The raw values fader n reports at its printed -15 dB and 0 dB marks (128 and 204 by
  // default, a fader that needs no calibration); the printed scale is what an operator
  // calibrating by eye goes by.
  void SetSkew(int fader, int raw_minus15, int raw_zero_db);
  // Puts fader n on its printed mark (-15 or 0 dB): it reports that mark's raw value.
  void SetFaderAtMark(int fader, int mark_db);

  // A text command of the control tool: "fader 3 200", "dump" ...; answers a text ending
  // with a newline ("error: ..." on a bad command).
  std::string Command(const std::string& line);
  // The decoded display as text.
  std::string Dump() const;

  // ---- Decoded state (tests) ----
  SurfaceFader Fader(int n) const;
  std::array<int, 8> LedBytes() const;
  // The 43 LEDs decoded by the layout.
  std::array<int, 43> Leds() const;
  SurfaceBlock Block() const;
  // v of every 0xFF 0xF9 frame, in order.
  std::vector<int> ResetFrames() const;
  int Passes() const;
  int ProtocolErrors() const;
  int ConnectRequests() const;
  int Resets() const;            // 0xF1
  int MotorEnds() const;         // 0xF4
  int LabelRefreshes() const;    // 0xF3 alone
  int LoneClears() const;        // 0xFF alone
  // Every byte the host sent, in order (tests; cleared by ClearReceived).
  std::vector<std::uint8_t> Received() const;
  void ClearReceived();
  // Fader frames sent.
  int FaderFramesSent() const;
  SurfaceReadTimes ReadTimes() const;
  void ClearReadTimes();

 private:
  explicit Surface(int master, std::string device);
  void Take(std::uint8_t byte);
  void Begin(std::uint8_t byte);
  void Finish();
  void ClearDisplay();
  void SendFrame(const std::vector<std::uint8_t>& frame);
  void SendConfig();
  void SendKeyStates();
  void SendShort(int a, int b, int type);
  void SendFaders(plat::sys::SteadyTime now);
  void MoveMotor(std::size_t fader, int target, plat::sys::SteadyTime now);
  void SetRaw(std::size_t fader, int raw);
  std::string DumpLocked() const;

  mutable std::mutex mutex_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the surface's side never reads as hung up
  std::string device_;
  std::array<SurfaceFader, 80> faders_{};
  std::array<int, 20> modules_{};
  std::string identity_ = "SIMSURF1";
  bool answer_connect_ = true;
  bool in_process_ = true;
  int layout_ = 1;  // the system setup's default
  std::array<int, 8> led_bytes_{};
  SurfaceBlock block_;
  std::vector<int> reset_frames_;
  int passes_ = 0, errors_ = 0, connects_ = 0, resets_ = 0, motor_ends_ = 0, label_refreshes_ = 0,
      lone_clears_ = 0, fader_frames_ = 0;
  int frames_at_motor_end_ = 0;  // fader frames sent when the last 0xF4 came
  std::vector<std::uint8_t> received_;
  SurfaceReadTimes times_;
  // The frame being received: its command and bytes so far.
  std::vector<std::uint8_t> frame_;
  std::size_t frame_length_ = 0;
  bool faders_changed_ = true;
  plat::sys::SteadyTime last_fader_frame_{};
  bool sent_once_ = false;
  std::array<std::deque<int>, 29> encoder_codes_{};
  struct Release {
    int key;
    plat::sys::SteadyTime at;
  };
  std::vector<Release> releases_;
  std::array<MotorBehaviour, 80> motor_behaviour_{};
  struct Skew {
    int minus15 = 128;
    int zero_db = 204;
  };
  std::array<Skew, 80> skew_{};
  // Travelling motors: from a raw value to the target, evenly over the travel time.
  struct Travel {
    bool moving = false;
    int from = 0, to = 0;
    plat::sys::SteadyTime start{};
    std::chrono::milliseconds time{0};
  };
  std::array<Travel, 80> travel_{};
  plat::sys::PeriodicTimer timer_;
};

}  // namespace sim
