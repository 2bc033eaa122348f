// The configuration text of the simulated interface board: one setting per line, words
// separated by blanks or '=', '#' starts a comment.
//
//   base 0x378                  port base of the interface
//   present yes|no              the interface answers at all
//   partner none|master|slave   partner rack link
//   register R V                nibble of interface register R
//   wt64 A B C                  control-board versions (registers 17, 18, 9 and 16)
//   sample_count N              sample-rate count (registers 0 and 1)
//   sync_status LOW HIGH        registers 25 and 26
//   clock_answers A B C D E     registers 240..244
//   link_meter CODE V           meter read by code 0..95
//   link_meters V               every link meter at V
//   meter_ramp STEP [LOW HIGH]  meters move by STEP a pass between LOW and HIGH
//                               (0 255); STEP 0 holds them (MeterRamp)
//   board R.S TYPE [memory M] [version A.B]
//                               TYPE: PW8D GN8D QY8 JQ8 KX8D QB8 or empty
//   dsp absent | [id N] [version A.B.C] [sync_reply N] [selftest_bad_groups N] [audio_level DB]
//   dsp_table KIND START V...   DSP information table values
//   flash [fpga_version N] [erase_reads N] [busy_reads N]
//                               boot loader and serial flash timing, in reads
//   flash_dump FOLDER           copies of the flash memories after each programming
//                               session (FlashConfig::dump_folder)
//   fault none | stuck_ack | bad_sum | no_answer | resend N | probe_miss N | no_write_enable
//   effects S rk8|qb8zr|absent [version A.B.C] [flags N] [free A B] [init ok|ko]
//                               an effects board in local slot S (0..7); free: slot
//                               information words 3 and 4; init ko: bit 7 of flags stays;
//                               absent: taken out, it comes back empty
//   effects_kind S ID NAME VERSION MAX KEY
//                               a kind it offers (KEY: 32 hex digits of the type key)
//   effects_values S KIND INSTANCE V...   values answered to reads of that instance (INSTANCE
//                                         *: of each instance of the kind without its own)
//   effects_levels S KIND INSTANCE F...   the same as floats, 4 little-endian bytes each
//   effects_tap S T0 T1 T2 T3 T4          tap timing words
//   log PATH                    inspection log file (appended)
//   control_socket PATH         socket file on which the running board takes "dump" and
//                               configuration lines (simctl board); read at start only
//   es_... and nex_...          the EtherSound network and its remote boards
//                               (sim/ethersound_network.h)

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "sim/interface_board.h"

namespace sim {
namespace {

[[noreturn]] void Fail(const std::string& line, const std::string& why) {
  throw std::runtime_error("sim config: " + why + ": \"" + line + "\"");
}

int Number(const std::string& word, const std::string& line) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(word, &used, 0);
    if (used != word.size()) Fail(line, "not a number");
    return v;
  } catch (const std::logic_error&) {
    Fail(line, "not a number");
  }
}

// An effects instance number, or * for every instance of the kind.
int Instance(const std::string& word, const std::string& line) {
  return word == "*" ? EffectsBoard::kAnyInstance : Number(word, line);
}

std::vector<int> Dotted(const std::string& word, const std::string& line) {
  std::vector<int> parts;
  std::stringstream in(word);
  std::string part;
  while (std::getline(in, part, '.')) parts.push_back(Number(part, line));
  return parts;
}

bool YesNo(const std::string& word, const std::string& line) {
  if (word == "yes" || word == "1" || word == "on") return true;
  if (word == "no" || word == "0" || word == "off") return false;
  Fail(line, "expected yes or no");
}

EffectsBoard& EffectsSlot(Config& c, const std::vector<std::string>& w, const std::string& raw) {
  if (w.size() < 2) Fail(raw, "missing value");
  const int slot = Number(w[1], raw);
  if (slot < 0 || slot > 7) Fail(raw, "effects slot outside 0..7");
  return c.effects[static_cast<std::size_t>(slot)];
}

void ApplyEffectsLine(Config& c, const std::vector<std::string>& w, const std::string& raw) {
  EffectsBoard& board = EffectsSlot(c, w, raw);
  auto need = [&](std::size_t n) {
    if (w.size() < n + 1) Fail(raw, "missing value");
  };
  if (w[0] == "effects") {
    need(2);
    if (w[2] == "absent") {
      // A board taken out (or restarting) comes back empty: it keeps no instance, patch or
      // run state of before.
      board.present = false;
      board.Reset();
      return;
    }
    if (w[2] != "rk8" && w[2] != "qb8zr") Fail(raw, "expected rk8, qb8zr or absent");
    board.present = true;
    board.id = w[2] == "rk8" ? 24 : 23;
    for (std::size_t i = 3; i < w.size(); ++i) {
      auto value = [&]() -> const std::string& {
        if (i + 1 >= w.size()) Fail(raw, "missing value");
        return w[++i];
      };
      if (w[i] == "version") {
        const auto v = Dotted(value(), raw);
        if (v.size() != 3) Fail(raw, "expected A.B.C");
        for (int k = 0; k < 3; ++k) board.version[k] = v[static_cast<std::size_t>(k)];
      } else if (w[i] == "flags") {
        board.flags = static_cast<std::uint8_t>(Number(value(), raw));
      } else if (w[i] == "free") {
        board.info_words[3] = Number(value(), raw);
        board.info_words[4] = Number(value(), raw);
      } else if (w[i] == "init") {
        board.init_ok = value() == "ok";
      } else {
        Fail(raw, "unknown effects setting");
      }
    }
  } else if (w[0] == "effects_kind") {
    need(6);
    EffectsKind kind;
    kind.id = Number(w[2], raw);
    kind.name = w[3].substr(0, 16);
    try {
      kind.version = static_cast<std::uint32_t>(std::stoul(w[4], nullptr, 0));
    } catch (const std::logic_error&) {
      Fail(raw, "not a number");
    }
    kind.max_instances = Number(w[5], raw);
    if (!ParseKey(w[6], kind.key)) Fail(raw, "expected 32 hex digits");
    board.kinds.push_back(kind);
  } else if (w[0] == "effects_values") {
    need(3);
    std::vector<int> values;
    for (std::size_t i = 4; i < w.size(); ++i) values.push_back(Number(w[i], raw));
    board.values[{Number(w[2], raw), Instance(w[3], raw)}] = values;
  } else if (w[0] == "effects_levels") {
    need(3);
    std::vector<float> levels;
    for (std::size_t i = 4; i < w.size(); ++i) {
      try {
        std::size_t used = 0;
        levels.push_back(std::stof(w[i], &used));
        if (used != w[i].size()) Fail(raw, "not a number");
      } catch (const std::logic_error&) {
        Fail(raw, "not a number");
      }
    }
    board.SetLevels(Number(w[2], raw), Instance(w[3], raw), levels);
  } else if (w[0] == "effects_tap") {
    need(6);
    for (std::size_t i = 0; i < 5; ++i) board.tap[i] = Number(w[i + 2], raw);
  } else {
    Fail(raw, "unknown setting");
  }
}

void ApplyLine(Config& c, const std::string& raw) {
  std::string line = raw.substr(0, raw.find('#'));
  for (char& ch : line) {
    if (ch == '=' || ch == '\t' || ch == '\r') ch = ' ';
  }
  std::stringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  if (w.empty()) return;
  const std::string& key = w[0];
  auto need = [&](std::size_t n) {
    if (w.size() < n + 1) Fail(raw, "missing value");
  };
  if (key == "base") {
    need(1);
    c.base = Number(w[1], raw);
  } else if (key == "present") {
    need(1);
    c.present = YesNo(w[1], raw);
  } else if (key == "partner") {
    need(1);
    if (w[1] == "none") c.partner = Partner::None;
    else if (w[1] == "master") c.partner = Partner::Master;
    else if (w[1] == "slave") c.partner = Partner::Slave;
    else Fail(raw, "partner none, master or slave");
  } else if (key == "register") {
    need(2);
    const int r = Number(w[1], raw);
    if (r < 0 || r > 255) Fail(raw, "register 0..255");
    c.registers[r] = static_cast<std::uint8_t>(Number(w[2], raw) & 15);
  } else if (key == "wt64") {
    need(3);
    const int a = Number(w[1], raw), b = Number(w[2], raw), v = Number(w[3], raw);
    c.registers[17] = a & 15;
    c.registers[18] = b & 15;
    c.registers[9] = v & 15;
    c.registers[16] = (v >> 4) & 15;
  } else if (key == "sample_count") {
    need(1);
    const int n = Number(w[1], raw) & 0xFF;
    c.registers[0] = n & 15;
    c.registers[1] = n >> 4;
  } else if (key == "sync_status") {
    need(2);
    c.registers[25] = Number(w[1], raw) & 15;
    c.registers[26] = Number(w[2], raw) & 15;
  } else if (key == "clock_answers") {
    need(5);
    for (int i = 0; i < 5; ++i) c.registers[240 + i] = Number(w[1 + i], raw) & 15;
  } else if (key == "link_meter") {
    need(2);
    const int code = Number(w[1], raw);
    if (code < 0 || code > 95) Fail(raw, "meter code 0..95");
    c.link_meters[code] = static_cast<std::uint8_t>(Number(w[2], raw));
  } else if (key == "link_meters") {
    need(1);
    c.link_meters.fill(static_cast<std::uint8_t>(Number(w[1], raw)));
  } else if (key == "meter_ramp") {
    need(1);
    MeterRamp ramp;
    ramp.step = Number(w[1], raw);
    if (w.size() >= 4) {
      ramp.low = Number(w[2], raw);
      ramp.high = Number(w[3], raw);
    } else if (w.size() != 2) {
      Fail(raw, "meter_ramp STEP [LOW HIGH]");
    }
    if (ramp.step < 0 || ramp.low < 0 || ramp.high > 255 || ramp.low > ramp.high) Fail(raw, "0 <= LOW <= HIGH <= 255, STEP >= 0");
    c.meter_ramp = ramp;
  } else if (key == "board") {
    need(2);
    const auto at = Dotted(w[1], raw);
    if (at.size() != 2 || at[0] < 0 || at[0] > 1 || at[1] < 0 || at[1] > 7) {
      Fail(raw, "board RACK.SLOT with rack 0..1 and slot 0..7");
    }
    static const std::map<std::string, int> kTypes = {
        {"empty", 0}, {"PW8D", 1}, {"GN8D", 2}, {"QY8", 3}, {"JQ8", 4}, {"KX8D", 5}, {"QB8", 6}};
    const auto type = kTypes.find(w[2]);
    if (type == kTypes.end()) Fail(raw, "unknown board type");
    if ((w.size() - 3) % 2) Fail(raw, "setting without a value");
    IoBoard board;
    board.type = type->second;
    if (board.type == 4) board.memory = 192;
    if (board.type == 3) board.memory = 128;
    for (std::size_t i = 3; i + 1 < w.size(); i += 2) {
      if (w[i] == "memory") {
        board.memory = Number(w[i + 1], raw);
      } else if (w[i] == "version") {
        const auto v = Dotted(w[i + 1], raw);
        for (std::size_t k = 0; k < v.size() && k < 2; ++k) board.version[k] = v[k];
      } else {
        Fail(raw, "unknown board setting");
      }
    }
    c.racks[at[0]][at[1]] = board;
  } else if (key == "dsp") {
    need(1);
    if (w[1] == "absent") {
      c.dsp.present = false;
      return;
    }
    if ((w.size() - 1) % 2) Fail(raw, "setting without a value");
    c.dsp.present = true;
    for (std::size_t i = 1; i + 1 < w.size(); i += 2) {
      if (w[i] == "id") {
        c.dsp.id = Number(w[i + 1], raw);
      } else if (w[i] == "version") {
        const auto v = Dotted(w[i + 1], raw);
        for (std::size_t k = 0; k < v.size() && k < 3; ++k) c.dsp.version[k] = v[k];
      } else if (w[i] == "sync_reply") {
        c.dsp.sync_reply = Number(w[i + 1], raw);
      } else if (w[i] == "selftest_bad_groups") {
        c.dsp.selftest_bad_groups = Number(w[i + 1], raw);
      } else if (w[i] == "audio_level") {
        c.dsp.audio_level_db = std::stod(w[i + 1]);
      } else {
        Fail(raw, "unknown dsp setting");
      }
    }
  } else if (key == "flash") {
    if ((w.size() - 1) % 2 || w.size() < 3) Fail(raw, "setting without a value");
    for (std::size_t i = 1; i + 1 < w.size(); i += 2) {
      const int v = Number(w[i + 1], raw);
      if (w[i] == "fpga_version") c.flash.fpga_version = v;
      else if (w[i] == "erase_reads") c.flash.erase_reads = v;
      else if (w[i] == "busy_reads") c.flash.busy_reads = v;
      else Fail(raw, "unknown flash setting");
    }
  } else if (key == "flash_dump") {
    need(1);
    c.flash.dump_folder = w[1];
  } else if (key == "dsp_table") {
    need(3);
    const int kind = Number(w[1], raw);
    const int start = Number(w[2], raw);
    if (kind < 0 || kind > 15 || start < 0) Fail(raw, "kind 0..15");
    for (std::size_t i = 3; i < w.size(); ++i) {
      const std::size_t at = start + (i - 3);
      if (at >= 256) Fail(raw, "table index beyond 255");
      c.dsp.tables[kind][at] = static_cast<std::uint8_t>(Number(w[i], raw));
    }
  } else if (key == "fault") {
    need(1);
    const std::string& f = w[1];
    if (f == "none") c.faults = Faults{};
    else if (f == "stuck_ack") c.faults.stuck_ack = true;
    else if (f == "bad_sum") c.faults.bad_sum = true;
    else if (f == "no_answer") c.faults.no_answer = true;
    else if (f == "no_write_enable") c.faults.no_write_enable = true;
    else if (f == "resend") c.faults.resend = w.size() > 2 ? Number(w[2], raw) : -1;
    else if (f == "probe_miss") c.faults.probe_miss = w.size() > 2 ? Number(w[2], raw) : 1;
    else Fail(raw, "unknown fault");
  } else if (key.rfind("es_", 0) == 0 || key.rfind("nex_", 0) == 0) {
    std::string why;
    if (!c.ethersound.Configure(w, why)) Fail(raw, why);
  } else if (key.rfind("effects", 0) == 0) {
    ApplyEffectsLine(c, w, raw);
  } else if (key == "log") {
    need(1);
    c.log_path = w[1];
  } else if (key == "control_socket") {
    need(1);
    c.control_socket = w[1];
  } else {
    Fail(raw, "unknown setting");
  }
}

}  // namespace

Config InterfaceBoard::Parse(const std::string& text, Config base) {
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) ApplyLine(base, line);
  return base;
}

Config InterfaceBoard::ParseFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("sim config: cannot read \"" + path + "\"");
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

void InterfaceBoard::Apply(const std::string& lines) {
  const bool was_present = config_.present;
  config_ = Parse(lines, config_);
  resends_left_ = config_.faults.resend;
  probe_reads_ = config_.faults.probe_miss;
  SpreadHistorySetting();
  if (was_present && !config_.present) SwitchOff();
}

}  // namespace sim
