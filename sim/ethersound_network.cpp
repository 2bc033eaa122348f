/*
 * Simulates networked devices as arrays of 256 registers and carries out register requests against
 * them. Configure creates and alters the devices from split configuration lines. Run decodes a
 * request command by command and returns the collected answers, or nothing as soon as one command
 * is refused. Commands by id first need both semaphore bits, which earlier writes to the local
 * device's register 236 collect in held_bits. Ordinary reads and writes go through ReadRegisters
 * and WriteRegisters, which bring in the remote board, the read faults and the write protection.
 */
#include "sim/ethersound_network.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace sim {
namespace {

constexpr int kRegSemaphore = 236;
constexpr int kRegMacTarget = 237;
constexpr int kRegSearch = 240;
constexpr int kRegId = 247;
// First of three consecutive MAC words, 248 to 250.
constexpr int kRegMac = 248;

// Run uses this to fix how many values a command adds to the answer, whatever its branch
// collected.
bool AnswersCount(int operation) {
  switch (operation) {
    case 1: case 3: case 4: case 159: case 191: case 248: case 254: return true;
  }
  return false;
}

bool IsById(int kind) { return kind == 16 || kind == 24 || kind == 32 || kind == 40; }
// Kinds 16 and 24 are also by id, so their two id bytes come before the values.
bool CarriesValues(int kind) { return kind == 0 || kind == 16 || kind == 24; }

// Base 0 takes decimal, 0x hexadecimal and leading-zero octal, so "010" is 8. Trailing characters
// throw, as do the failures of stoi itself, and Configure catches both.
int ToInt(const std::string& word) {
  std::size_t used = 0;
  const int v = std::stoi(word, &used, 0);
  if (used != word.size()) throw std::invalid_argument(word);
  return v;
}


// Appends to out. The remote board is asked first, and the device's own registers are used only if
// it does not answer.
void ReadRegisters(EsDevice& d, int reg, int count, std::vector<std::uint16_t>& out) {
  const std::size_t start = out.size();
  if (d.nex && d.nex->Read(reg, count, out)) {
    // Register 130 also carries the device's own status bits.
    if (reg == 130) {
      for (std::size_t i = start; i < out.size(); ++i) out[i] |= d.registers[130];
    }
    return;
  }
  for (int k = 0; k < count; ++k) {
    // Register numbers wrap, so a read of two from 255 gives 255 and 0.
    const int r = (reg + k) & 0xFF;
    const auto fault = d.read_faults.find(r);
    if (fault == d.read_faults.end() || fault->second.empty()) {
      out.push_back(d.registers[static_cast<std::size_t>(r)]);
      continue;
    }
    std::size_t& at = d.read_fault_at[r];
    // Steps through the fault values across reads: a list of 5 and 6 gives 5, 6, 5 and so on.
    out.push_back(fault->second[at % fault->second.size()]);
    ++at;
  }
}

std::string Describe(int kind, int operation, int count, int reg, int id) {
  std::ostringstream s;
  s << "kind " << kind << " op " << operation << " count " << count << " reg " << reg;
  if (IsById(kind)) s << " id " << id;
  return s.str();
}

}  // namespace

// Covers only devices with a remote board. An absent one gets an extra line, and its held content
// is still printed.
std::string EtherSoundNetwork::RemoteDump() const {
  std::ostringstream o;
  for (const EsDevice& d : devices) {
    if (!d.nex) continue;
    const std::string head = "remote " + d.name;
    if (!d.present) o << head << " absent\n";
    // The preamp word: gain code in the high byte, phantom power in bit 7.
    for (const auto& [channel, word] : d.nex->viro)
      o << head << " in " << channel << " gain " << (word >> 8) << " phantom " << ((word & 0x80) != 0 ? 1 : 0) << '\n';
    o << head << " outs";
    // Holds a space, two digits and the terminator; a 16-bit register shifted right by 8 never
    // needs more than two digits.
    char hex[4];
    for (int ch = 0; ch < 64; ++ch) {
      std::snprintf(hex, sizeof hex, " %02X", d.registers[static_cast<std::size_t>(64 + ch)] >> 8);
      o << hex;
    }
    o << '\n';
  }
  return o.str();
}

// The pointer leads into the devices vector, so adding a device can invalidate it.
EsDevice* EtherSoundNetwork::Find(const std::string& name) {
  for (auto& d : devices) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

const EsDevice* EtherSoundNetwork::Find(const std::string& name) const {
  for (const auto& d : devices) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// If several present devices share an id, the first in list order is taken.
EsDevice* EtherSoundNetwork::ById(int id) {
  for (auto& d : devices) {
    if (d.name != "aviom" && d.present && d.id() == id) return &d;
  }
  return nullptr;
}

void EtherSoundNetwork::WriteRegisters(EsDevice& d, int reg, const std::vector<std::uint16_t>& values) {
  // Only a write that starts at 128 or 130 goes to the remote board, and then nothing is stored in
  // the registers here.
  if (d.nex && (reg == 128 || reg == 130)) {
    d.nex->Write(reg, values);
    return;
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    const int r = static_cast<int>((reg + k) & 0xFF);
    const std::uint16_t v = values[k];
    if (r == 191 || r == 181) {
      d.protect_writes.emplace_back(r, v);
      // Only the low four bits count: 0x00FF closes the device and 0x00FE opens it.
      if (r == 191) d.closed = (v & 0x000F) == 0x000F;
      else if (close_guard && v == *close_guard) d.closed = true;
      else if (open_guard && v == *open_guard) d.closed = false;
    }
    // Tested for each word with the state as it is by then. A refused word is skipped while the
    // rest of the block is still written, and the caller gets no error.
    if (r < 128 && d.closed) {
      ++d.refused_state_writes;
      Note(d.name + ": state word " + std::to_string(r) + " refused, the device is closed");
      continue;
    }
    d.registers[static_cast<std::size_t>(r)] = v;
  }
}

// Needs at least one word, since w[0] is read unchecked. Settings applied before a faulty word on
// the same line stay in force.
bool EtherSoundNetwork::Configure(const std::vector<std::string>& w, std::string& error) {
  const std::string& key = w[0];
  try {
    if (key == "es_semaphore") {
      if (w.size() < 2) throw std::invalid_argument("missing");
      if (w[1] == "grant") {
        semaphore = EsSemaphoreMode::Grant;
      } else if (w[1] == "stuck") {
        semaphore = EsSemaphoreMode::Stuck;
      } else if (w[1] == "contended") {
        semaphore = EsSemaphoreMode::Contended;
        // Each contended line starts again from these defaults: both bits held, for ever.
        contended_polls = -1;
        contended_bits = 0x500;
        for (std::size_t i = 2; i < w.size(); ++i) {
          if (w[i] == "bit" && i + 1 < w.size()) {
            // "bit 8" gives 0x100, so only that bit is contended and bit 10 can be had.
            contended_bits = 1 << ToInt(w[++i]);
          } else {
            contended_polls = ToInt(w[i]);
          }
        }
      } else {
        error = "es_semaphore grant, contended or stuck";
        return false;
      }
      return true;
    }
    if (key == "es_guard") {
      if (w.size() < 3) throw std::invalid_argument("missing");
      open_guard = static_cast<std::uint16_t>(ToInt(w[1]));
      close_guard = static_cast<std::uint16_t>(ToInt(w[2]));
      return true;
    }
    // The keys from here on name a device in their second word.
    if (w.size() < 2) {
      error = "missing device name";
      return false;
    }
    if (key == "es_device") {
      EsDevice* d = Find(w[1]);
      if (!d) {
        const int index = static_cast<int>(devices.size());
        EsDevice fresh;
        fresh.name = w[1];
        auto& r = fresh.registers;
        // Any non-zero value makes the new device visible to searches.
        r[kRegSearch] = 0x8000;
        // The index keeps default ids and MACs distinct: the third device gets id 0x102 and MAC
        // 0x0010, 0x2002, 0x3002.
        r[kRegId] = static_cast<std::uint16_t>(0x100 + index);
        r[kRegMac] = 0x0010;
        r[kRegMac + 1] = static_cast<std::uint16_t>(0x2000 + index);
        r[kRegMac + 2] = static_cast<std::uint16_t>(0x3000 + index);
        r[254] = 259;
        r[253] = fresh.name == "aviom" ? 129 : 4;
        devices.push_back(fresh);
        // Taken after push_back, which may move the vector's elements.
        d = &devices.back();
      }
      auto& r = d->registers;
      for (std::size_t i = 2; i < w.size(); ++i) {
        const std::string& k = w[i];
        if (k == "nex") {
          // A repeated line keeps the existing board with its content.
          if (!d->nex) d->nex.emplace();
          r[133] = 4335;
          continue;
        }
        if (k == "absent" || k == "present") {
          d->present = k == "present";
          continue;
        }
        if (i + 1 >= w.size()) throw std::invalid_argument("missing value");
        const std::string& v = w[++i];
        if (k == "id") {
          r[kRegId] = static_cast<std::uint16_t>(ToInt(v));
        } else if (k == "mac") {
          std::stringstream in(v);
          std::string part;
          int n = 0;
          while (std::getline(in, part, '.') && n < 3) r[kRegMac + n++] = static_cast<std::uint16_t>(ToInt(part));
          // Too few parts are an error; the loop stops storing after the third.
          if (n != 3) throw std::invalid_argument("mac");
        } else if (k == "type") {
          r[254] = static_cast<std::uint16_t>(ToInt(v));
        } else if (k == "version") {
          r[253] = static_cast<std::uint16_t>(ToInt(v));
        } else if (k == "product") {
          r[133] = static_cast<std::uint16_t>(ToInt(v));
        } else if (k == "firmware") {
          r[252] = static_cast<std::uint16_t>(ToInt(v));
        } else {
          error = "unknown es_device setting";
          return false;
        }
      }
      return true;
    }
    EsDevice* d = Find(w[1]);
    if (!d) {
      error = "no such EtherSound device";
      return false;
    }
    if (key == "es_register") {
      if (w.size() < 4) throw std::invalid_argument("missing");
      const int reg = ToInt(w[2]);
      if (reg < 0 || reg > 255) {
        error = "register 0..255";
        return false;
      }
      for (std::size_t i = 3; i < w.size(); ++i) {
        // Stores directly, past the write protection and the remote board. A value given for
        // register 130 is what ReadRegisters merges into the remote board's answer.
        d->registers[(reg + i - 3) & 0xFF] = static_cast<std::uint16_t>(ToInt(w[i]));
      }
      return true;
    }
    if (key == "es_read_fault") {
      if (w.size() < 4) throw std::invalid_argument("missing");
      const int reg = ToInt(w[2]);
      if (reg < 0 || reg > 255) {
        error = "register 0..255";
        return false;
      }
      auto& values = d->read_faults[reg];
      values.clear();
      // A new list starts at its first value. With "none" the list stays empty, and reads give the
      // register again.
      d->read_fault_at[reg] = 0;
      if (w[3] != "none") {
        for (std::size_t i = 3; i < w.size(); ++i) values.push_back(static_cast<std::uint16_t>(ToInt(w[i])));
      }
      return true;
    }
    if (key.rfind("nex_", 0) == 0) {
      if (!d->nex) {
        error = "the device has no remote board (es_device NAME nex)";
        return false;
      }
      return d->nex->Configure(w, error);
    }
  } catch (const std::logic_error&) {
    error = "not a number or missing value";
    return false;
  }
  error = "unknown setting";
  return false;
}

// Handles writes to register 236 for two bit pairs, at 8 and at 10. A client polls with 0x900 or
// 0x2400, takes the bit with 0x200 or 0x800, and lets go through operation 4. Every path returns a
// value, which Run relies on when it dereferences the result.
std::optional<std::uint16_t> EtherSoundNetwork::Semaphore(EsDevice& local, int operation,
                                                          std::uint16_t value) {
  local.registers[kRegSemaphore] = value;
  if (operation == 4) {
    // Both bits of a pair written together let go of it.
    for (const int b : {8, 10}) {
      // 0x300 releases the first bit, 0xC00 the second and 0xF00 both.
      if (((value >> b) & 3) == 3) held_bits &= ~(1 << b);
    }
    Note("semaphore request " + std::to_string(value));
    return value;
  }
  for (const int b : {8, 10}) {
    // For b = 8 this is 0x100 | 0x800 = 0x900. The answer is 0x800 when free, 0xB00 when contended
    // and 0x900 when stuck.
    if (value == ((1 << b) | ((2 << b) << 2))) {
      ++polls;
      if (semaphore == EsSemaphoreMode::Contended && (contended_bits & (1 << b)) &&
          contended_polls != 0) {
        // A negative count is never reduced, so the contention lasts. Polls of either contended
        // bit use up the same count.
        if (contended_polls > 0) --contended_polls;
        return static_cast<std::uint16_t>(value | (1 << b) | (2 << b));
      }
      if (semaphore == EsSemaphoreMode::Stuck) return static_cast<std::uint16_t>(value | (1 << b));
      return static_cast<std::uint16_t>(value & ~(1 << b));
    }
    if (value == (2 << b)) {
      // The mode is not consulted here; a client learns of contention only from the answer to its
      // poll. Taking both bits makes held_bits 0x500, as Held requires.
      held_bits |= 1 << b;
      Note("semaphore bit " + std::to_string(b) + " taken");
      return value;
    }
  }
  return value;
}

std::optional<std::vector<std::uint16_t>> EtherSoundNetwork::Run(int header,
                                                                 const std::vector<int>& bytes) {
  EsDevice* local = Find(header == 0x45 ? "aviom" : "local");
  if (!local) {
    Note("no device answers header " + std::to_string(header));
    return std::nullopt;
  }
  std::vector<std::uint16_t> answers;
  std::size_t i = 0;
  int commands = 0;
  // Drops all answers of the request, but commands already carried out keep their effect.
  auto fail = [&](const std::string& why) {
    Note("refused: " + why);
    return std::nullopt;
  };
  while (i < bytes.size()) {
    // The first four commands have already run when a fifth is refused.
    if (++commands > 4) return fail("more than four commands");
    if (i + 4 > bytes.size()) return fail("short command");
    const int kind = bytes[i];
    const int operation = bytes[i + 1];
    const int count = bytes[i + 2] == 0 ? 256 : bytes[i + 2];
    const int reg = bytes[i + 3];
    i += 4;
    int id = 0;
    if (IsById(kind)) {
      if (i + 2 > bytes.size()) return fail("short command");
      id = (bytes[i] << 8) | bytes[i + 1];
      i += 2;
    }
    std::vector<std::uint16_t> values;
    if (CarriesValues(kind)) {
      // Checked before the loop, which reads two bytes per value, high byte first.
      if (i + 2 * static_cast<std::size_t>(count) > bytes.size()) return fail("short command");
      for (int k = 0; k < count; ++k, i += 2) {
        values.push_back(static_cast<std::uint16_t>((bytes[i] << 8) | bytes[i + 1]));
      }
    }
    const std::string what = Describe(kind, operation, count, reg, id);
    Note(what);
    if (header == 0x45 && IsById(kind)) return fail("by-id command to the AVIOM interface");
    // Evaluated for each command, so a semaphore taken earlier in the same request already counts.
    if (IsById(kind) && !Held()) return fail("by-id command without the semaphore");

    std::vector<std::uint16_t> out;
    if (kind == 1 && operation == 1) {
      ReadRegisters(*local, reg, count, out);
    } else if (kind == 0 && operation == 2) {
      WriteRegisters(*local, reg, values);
      out.push_back(0);
    } else if (kind == 0 && (operation == 3 || operation == 4) && reg == kRegSemaphore) {
      // Must come before the general operation 3 branch, which would store register 236 like any
      // other. Only the first value is used.
      out.push_back(*Semaphore(*local, operation, values[0]));
    } else if (kind == 0 && operation == 3) {
      WriteRegisters(*local, reg, values);
      // Reading back after the write shows the real content, so words refused by a closed device
      // come back with their old values.
      ReadRegisters(*local, reg, count, out);
    } else if ((kind == 16 || kind == 24) && (operation == 80 || operation == 63)) {
      EsDevice* d = ById(id);
      if (!d) return fail("no device with id " + std::to_string(id));
      WriteRegisters(*d, reg, values);
      out.push_back(0);
    } else if ((kind == 16 || kind == 24) && operation == 64) {
      // Reaches every present device except the AVIOM interface, whatever id was sent.
      for (auto& d : devices) {
        if (d.name == "aviom" || !d.present) continue;
        // The target is latched in each device instead of being written to its registers.
        if (reg == kRegMacTarget && count == 3) {
          d.mac_target = {values[0], values[1], values[2]};
        } else {
          WriteRegisters(d, reg, values);
        }
      }
      out.push_back(0);
    } else if ((kind == 16 || kind == 24) && operation == 253) {
      bool any = false;
      for (auto& d : devices) {
        // Each device compares its own MAC with the target it latched, so an operation 64 write of
        // three values to register 237 has to come first.
        const bool same = d.registers[kRegMac] == d.mac_target[0] &&
                          d.registers[kRegMac + 1] == d.mac_target[1] &&
                          d.registers[kRegMac + 2] == d.mac_target[2];
        if (d.name == "aviom" || !d.present || !same) continue;
        WriteRegisters(d, reg, values);
        any = true;
      }
      if (!any) return fail("no device with the latched MAC address");
      out.push_back(0);
    } else if ((kind == 32 || kind == 40) && operation == 254) {
      EsDevice* d = ById(id);
      if (!d) return fail("no device with id " + std::to_string(id));
      ReadRegisters(*d, reg, count, out);
    } else if ((kind == 32 || kind == 40) && operation == 248) {
      EsDevice* found = nullptr;
      for (auto& d : devices) {
        // Here reg names the register to compare and the id field holds the value sought. Devices
        // with 0 in register 240 are passed over, so marking a found device lets the next search
        // reach another.
        if (d.name != "aviom" && d.present && d.registers[kRegSearch] != 0 && d.registers[reg] == id) {
          found = &d;
          break;
        }
      }
      if (!found) return fail("search: nothing found");
      Note("search found " + found->name);
      // Exists at this point, because by-id commands under header 0x45 were refused above and any
      // other header uses "local".
      EsDevice& home = *Find("local");
      for (int k = 0; k < 3; ++k) home.registers[227 + k] = found->registers[kRegMac + k];
      home.registers[231] = home.registers[232] = found->registers[kRegId];
      out.push_back(found->registers[kRegId]);
    } else {
      return fail("unknown command " + what);
    }
    // Pads with zeros or cuts to the length due: a search with count 3 answers the id and two
    // zeros.
    out.resize(AnswersCount(operation) ? count : 1, 0);
    answers.insert(answers.end(), out.begin(), out.end());
  }
  if (commands == 0) return fail("empty request");
  return answers;
}

}  // namespace sim
