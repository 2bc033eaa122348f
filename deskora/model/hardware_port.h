#pragma once

// The model's way to the hardware: the few things a model routine has the surface, the
// boards, MIDI or the timers do. The engine fills in the entries at start-up; without it
// (tests of the model alone) each entry does nothing and answers 0, false or an empty
// record.

#include "deskora/model/timecode.h"
#include "kavi/kavi_api.h"

// Link status codes.
inline constexpr int kKaviInit = 0;
inline constexpr int kKaviLocal = 1;
inline constexpr int kKaviMaster = 2;
inline constexpr int kKaviSlave = 3;
inline constexpr int kKaviOffLine = 4;  // OFF LINE / PREVIEW: nothing is sent
inline constexpr int kKaviNoSystem = 5;

// Codes the crossfade acts on.
namespace inputcode {
constexpr int kNone = 0;
constexpr int kEscape = 124;
constexpr int kSurfaceStop = 179;  // the surface key that ends a crossfade
constexpr int kPageDown = 181;  // surface Page Down during a crossfade: jump to the target
constexpr int kPageUp = 182;    // surface Page Up during a crossfade: cancel the page change
}  // namespace inputcode

struct HardwarePort {
  // The control surface.
  bool (*is_fader_grab_active)() = [] { return false; };
  void (*set_crossfade_lock)(int on) = [](int) {};
  int (*flash_led)(int led) = [](int) { return 0; };
  void (*refresh_surface)() = [] {};
  void (*request_full_refresh)() = [] {};
  void (*request_label_refresh)() = [] {};
  void (*mark_fader_strips_dirty)() = [] {};
  void (*update_page_leds)() = [] {};
  void (*send_leds)() = [] {};
  // The code of the input event the main loop is handling.
  int (*input_event_code)() = [] { return 0; };
  int (*input_event_value2)() = [] { return 0; };
  // Meters: the signal lamps' threshold after a change of its setting.
  void (*update_signal_threshold)() = [] {};
  // The boards and the link to them.
  void (*read_board_configuration)() = [] {};
  void (*reset_slot_config)() = [] {};
  int (*io_count)() = [] { return 0; };
  int (*max_delay)(int ignored, int index, int type) = [](int, int, int) { return 0; };
  int (*link_watchdog)() = [] { return 0; };
  int (*link_status)() = [] { return kKaviNoSystem; };
  void (*set_link_status)(int status) = [](int) {};
  void (*send_dsp)(int value) = [](int) {};
  Kavi_System_Record& (*system_record)() = []() -> Kavi_System_Record& {
    static Kavi_System_Record none{};
    return none;
  };
  // The DSP: an output's patch, the monitoring's source pair, the bus outputs.
  void (*send_output_patch)(int output) = [](int) {};
  void (*set_source_pair)(int a, int b) = [](int, int) {};
  void (*send_bus_outputs)() = [] {};
  // The hardware check of the main loop.
  void (*request_check)() = [] {};
  void (*check_mixes)() = [] {};
  int (*trim_bus_allocation)() = [] { return 0; };
  void (*load_fader_calibration)() = [] {};
  // MIDI.
  int (*midi_write_byte)(int value) = [](int) { return 0; };
  void (*send_program_changes)() = [] {};
  bool (*take_timecode_flag)() = [] { return false; };
  PackedTimecode (*timecode)() = [] { return kNoTimecode; };
  // The incoming time code only while it runs: none before the first and once it stopped.
  PackedTimecode (*running_timecode)() = [] { return kNoTimecode; };
  // The tick timers.
  int (*timer_get)(int index) = [](int) { return 0; };
  int (*timer_set)(int index, int ms) = [](int, int) { return 0; };
};

HardwarePort& Hardware_Port();
