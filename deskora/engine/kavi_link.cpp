#include "deskora/engine/kavi_link.h"

#include <array>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/system_config.h"
#include "kavi/binding/kavi_binding.h"
#include "platform/sys/random.h"

namespace {

// The status seen by the previous watchdog check.
int last_status = -1;
// Version 0 of the control board from the last register read.
int control_version = 0;
// The local slots whose effects board, found by the last reading of the boards, has stopped
// answering since.
std::array<bool, 8> effects_away{};
// The local slots that have held an effects board since the start.
std::array<bool, 8> effects_held{};
// The next slot without a board to be asked whether an effects board has come.
int next_empty = 0;

template <class Fn>
Fn Entry(int position) {
  return reinterpret_cast<Fn>(Kavi_SystemRecord().table.entry[position]);
}

bool LinkUp(int status) {
  return status == kKaviLocal || status == kKaviMaster || status == kKaviSlave;
}

// The boards read again and everything sent again, as after the link's return.
void Resynchronise() {
  EngineUi_ResetNotice("KAVI STATUS", 0x616161);
  Boards_ReadConfiguration();
  HwSync_RequestResendAll();
  effects_away = {};
}

}  // namespace

Kavi_System_Record& Kavi_SystemRecord() {
  static Kavi_System_Record record{};
  return record;
}

int Kavi_Bind(Kavi_System_Record* record) {
  if (!record) return -1;
  return Kavi_BindLibrary("../kavi/kavi.dll", *record);
}

int Kavi_Bind() { return Kavi_Bind(&Kavi_SystemRecord()) == 0 ? 1 : 0; }

void Kavi_Reco() {
  if (auto f = Entry<Kavi_Reco_Fn>(KAVI_POS_RECO)) f();
}

void Kavi_InitRK8(int rack, int slot) {
  if (auto f = Entry<Kavi_InitRK8_Fn>(KAVI_POS_INIT_RK8)) f(rack, slot);
}

void Kavi_RazPortParallele() { RazPortParallele(); }

// ---- forwarders ----
std::int32_t status_kavi() {
  if (auto f = Entry<Kavi_status_kavi_Fn>(6)) return f();
  return kKaviNoSystem;
}
void OutPort(std::int32_t value, std::int32_t address) {
  if (auto f = Entry<Kavi_OutPort_Fn>(7)) f(value, address);
}
std::int32_t InPort(std::int32_t value, std::int32_t address) {
  if (auto f = Entry<Kavi_InPort_Fn>(8)) return f(value, address);
  return 0;
}
void OutDsp(std::int32_t value) {
  if (auto f = Entry<Kavi_OutDsp_Fn>(9)) f(value);
}
void status_kavi_put(std::int32_t status) {
  if (auto f = Entry<Kavi_status_kavi_put_Fn>(10)) f(status);
}
std::int32_t TimeOutErrorGet() {
  if (auto f = Entry<Kavi_TimeOutErrorGet_Fn>(11)) return f();
  return 0;
}
void RazPortParallele() {
  if (auto f = Entry<Kavi_RazPortParallele_Fn>(12)) f();
}
std::int32_t waitACK(std::int32_t level) {
  if (auto f = Entry<Kavi_waitACK_Fn>(13)) return f(level);
  return 0;
}
std::int32_t bit_trans() {
  if (auto f = Entry<Kavi_bit_trans_Fn>(14)) return f();
  return 0;
}
std::int32_t Tempo_Micro_Seconde(std::int32_t reads) {
  if (auto f = Entry<Kavi_Tempo_Micro_Seconde_Fn>(15)) return f(reads);
  return 0;
}
std::int32_t LecRap(std::int32_t code) {
  if (auto f = Entry<Kavi_LecRap_Fn>(16)) return f(code);
  return 0;
}
std::int32_t kavi_send_CRC(std::int32_t length, const std::uint8_t* bytes) {
  if (auto f = Entry<Kavi_kavi_send_CRC_Fn>(17)) return f(length, bytes);
  return -1;
}
std::int32_t Es_Read(std::int32_t reg) {
  if (auto f = Entry<Kavi_Es_Read_Fn>(18)) return f(reg);
  return -1;
}
std::int32_t FirmwareRead() {
  if (auto f = Entry<Kavi_FirmwareRead_Fn>(19)) return f();
  return -1;
}
std::int32_t FirmwareGet(std::int32_t group, std::int32_t index) {
  if (auto f = Entry<Kavi_FirmwareGet_Fn>(20)) return f(group, index);
  return 0;
}
std::int32_t Es_Write(std::int32_t reg, std::int32_t value) {
  if (auto f = Entry<Kavi_Es_Write_Fn>(21)) return f(reg, value);
  return -1;
}
std::int32_t FirmwareSet(std::int32_t group, std::int32_t index, std::int32_t value) {
  if (auto f = Entry<Kavi_FirmwareSet_Fn>(22)) return f(group, index, value);
  return -1;
}
std::int32_t RequeteInfoDSP(std::int32_t kind, std::int32_t* out, std::int32_t start, std::int32_t count) {
  if (auto f = Entry<Kavi_RequeteInfoDSP_Fn>(23)) return f(kind, out, start, count);
  return 0;
}
void Init_Port_Parallele(std::int32_t select) {
  if (auto f = Entry<Kavi_Init_Port_Parallele_Fn>(24)) f(select);
}
std::int32_t SendKX(std::int32_t unused, std::int32_t board, std::int32_t channel, const std::uint8_t* record) {
  if (auto f = Entry<Kavi_SendKX_Fn>(25)) return f(unused, board, channel, record);
  return -1;
}
std::int32_t SendPlug(std::int32_t rack, std::int32_t slot, std::int32_t kind, std::int32_t instance, const std::uint8_t* a, std::int32_t a_length, const std::uint8_t* b, std::int32_t b_length) {
  if (auto f = Entry<Kavi_SendPlug_Fn>(26)) return f(rack, slot, kind, instance, a, a_length, b, b_length);
  return -1;
}
std::int32_t SendPlugDiff(std::int32_t rack, std::int32_t slot, std::int32_t kind, std::int32_t instance, const std::uint8_t* a, std::int32_t a_length, const std::uint8_t* b, std::int32_t b_length) {
  if (auto f = Entry<Kavi_SendPlugDiff_Fn>(27)) return f(rack, slot, kind, instance, a, a_length, b, b_length);
  return -1;
}
std::int32_t ReadPlug(std::int32_t rack, std::int32_t slot, std::int32_t kind, std::int32_t instance, std::uint8_t* out, std::int32_t count) {
  if (auto f = Entry<Kavi_ReadPlug_Fn>(28)) return f(rack, slot, kind, instance, out, count);
  return -1;
}
double FrequenceSysteme() {
  if (auto f = Entry<Kavi_FrequenceSysteme_Fn>(29)) return f();
  return 0.0;
}
std::int32_t Status_Synchro_WT() {
  if (auto f = Entry<Kavi_Status_Synchro_WT_Fn>(30)) return f();
  return 0;
}
std::int32_t Command_Synchro_DSP(std::int32_t value) {
  if (auto f = Entry<Kavi_Command_Synchro_DSP_Fn>(31)) return f(value);
  return -1;
}
std::int32_t Command_Synchro_WT(std::int32_t source) {
  if (auto f = Entry<Kavi_Command_Synchro_WT_Fn>(32)) return f(source);
  return 0;
}
std::int32_t CommandES2(std::int32_t direction, std::int32_t reg, std::int32_t b, std::uint16_t* values) {
  if (auto f = Entry<Kavi_CommandES2_Fn>(33)) return f(direction, reg, b, values);
  return -1;
}
std::int32_t Es_Roe(std::int32_t reg, std::int32_t ignored, std::int32_t key) {
  if (auto f = Entry<Kavi_Es_Roe_Fn>(34)) return f(reg, ignored, key);
  return -1;
}
std::int32_t Es_WriteMacAdress(std::int32_t mac1, std::int32_t mac2, std::int32_t mac3, std::int32_t reg, std::int32_t value) {
  if (auto f = Entry<Kavi_Es_WriteMacAdress_Fn>(35)) return f(mac1, mac2, mac3, reg, value);
  return -1;
}
std::int32_t Es_ReadId(std::int32_t id, std::int32_t reg) {
  if (auto f = Entry<Kavi_Es_ReadId_Fn>(36)) return f(id, reg);
  return -1;
}
std::int32_t Es_WriteBroadcast(std::int32_t reg, std::int32_t value) {
  if (auto f = Entry<Kavi_Es_WriteBroadcast_Fn>(37)) return f(reg, value);
  return -1;
}
std::int32_t Nex_Status_Changed(std::int32_t id) {
  if (auto f = Entry<Kavi_Nex_Status_Changed_Fn>(38)) return f(id);
  return 0;
}
std::int32_t Es_WriteId(std::int32_t id, std::int32_t reg, std::int32_t value) {
  if (auto f = Entry<Kavi_Es_WriteId_Fn>(39)) return f(id, reg, value);
  return -1;
}
std::int32_t Nex_Status_Read(std::int32_t id) {
  if (auto f = Entry<Kavi_Nex_Status_Read_Fn>(40)) return f(id);
  return 0;
}
std::int32_t Nex_Status_Raz(std::int32_t id) {
  if (auto f = Entry<Kavi_Nex_Status_Raz_Fn>(41)) return f(id);
  return 0;
}
std::int32_t Es_Semaphore(std::int32_t take) {
  if (auto f = Entry<Kavi_Es_Semaphore_Fn>(42)) return f(take);
  return 0;
}
std::int32_t RemoteVIRO_NEX(std::int32_t id, std::int32_t ignored, std::int32_t first, std::int32_t count, const std::uint8_t* levels, const std::uint8_t* flags_a, const std::uint8_t* flags_b) {
  if (auto f = Entry<Kavi_RemoteVIRO_NEX_Fn>(43)) return f(id, ignored, first, count, levels, flags_a, flags_b);
  return -1;
}
std::int32_t RemoteQB8KX_Equ31_NEX(std::int32_t id, std::int32_t ignored, std::int32_t address, const std::uint8_t* bands) {
  if (auto f = Entry<Kavi_RemoteQB8KX_Equ31_NEX_Fn>(44)) return f(id, ignored, address, bands);
  return -1;
}
std::int32_t RemoteKX8D_NEX(std::int32_t id, std::int32_t ignored, std::int32_t address, std::int32_t ignored2, std::int32_t c, std::int32_t flag, std::int32_t d, const std::uint8_t* settings, const std::uint8_t* band_a, const std::uint8_t* band_b) {
  if (auto f = Entry<Kavi_RemoteKX8D_NEX_Fn>(45)) return f(id, ignored, address, ignored2, c, flag, d, settings, band_a, band_b);
  return -1;
}
const Nex_Rack_Description* reco_RackES(std::int32_t id, std::int32_t ignored) {
  if (auto f = Entry<Kavi_reco_RackES_Fn>(KAVI_POS_RECO_RACK_ES)) return f(id, ignored);
  return nullptr;
}
std::string VersionDLL() {
  auto f = Entry<Kavi_VersionDLL_Fn>(KAVI_POS_VERSION_DLL);
  const char* text = f != nullptr ? f() : nullptr;
  return text != nullptr ? text : "";
}

// ---- link check ----

int KaviLink_Probe() {
  LecRap(102);
  LecRap(103);
  int matches = 0;
  for (int round = 0; round < 3; ++round) {
    const int a = static_cast<int>(plat::sys::RandomNumber() % 127);
    const int b = static_cast<int>(plat::sys::RandomNumber() % 64) + 64;
    OutPort(a, 0);
    OutPort(b, 1);
    Tempo_Micro_Seconde(300);
    if (LecRap(102) / 2 == a) ++matches;
    if (LecRap(103) / 2 == b) ++matches;
  }
  status_kavi_put(matches > 4 ? kKaviMaster : kKaviSlave);
  return 0;
}

int KaviLink_ReadVersion() {
  status_kavi_put(kKaviInit);
  int a = InPort(17, 3) >> 4;
  int b = InPort(18, 3) >> 4;
  int c = ((InPort(9, 3) >> 4) + (InPort(16, 3) & 0xF0)) & 0xFF;
  if (TimeOutErrorGet()) {
    a = b = c = 0;
    Boards_ClearStateWord();
  }
  control_version = a;
  Boards_SetVersion(KAVI_SLOT_CONTROL, 0, 0, a);
  Boards_SetVersion(KAVI_SLOT_CONTROL, 1, 0, b);
  Boards_SetVersion(KAVI_SLOT_CONTROL, 2, 0, c);
  return 0;
}

int KaviLink_Connect() {
  if (status_kavi() == kKaviOffLine) return 0;
  KaviLink_ReadVersion();
  if (control_version != 0) {
    status_kavi_put(kKaviLocal);
    OutPort(20, 3);
    waitACK(0);
    if (bit_trans() == 1) KaviLink_Probe();
  } else {
    status_kavi_put(kKaviNoSystem);
    EsLink_ClearCoreConnections();
    RazPortParallele();
    Timer_Set(kTimerLinkCheck, 1000);
  }
  return 0;
}

namespace {
// A DSP board read with a wrong version is asked again: a reading taken while it started,
// or garbled on the wire, must not leave the console driving nothing until a restart. True
// once it answers the version the console drives.
bool DspAnswersItsVersion() {
  if (!Boards_HasDspBoard() || Boards_GetVersion(KAVI_SLOT_DSP, 0, 0) == kDspVersion) return false;
  const std::uint8_t query[] = {0xFB, static_cast<std::uint8_t>(Kavi_SystemRecord().dsp_address), 0};
  return kavi_send_CRC(static_cast<std::int32_t>(sizeof query), query) == kDspVersion;
}

// The show names plug-ins on one of the board slot's positions.
bool ShowNamesEffects(int slot) {
  for (int rack = slot * 8; rack < slot * 8 + 8; ++rack)
    for (int insert = 0; insert < fxblock::kSlots; ++insert)
      if (FxSlot_HasName(rack, insert)) return true;
  return false;
}

// Whether an effects board answers in a slot the last reading found empty. The slot is asked
// as an effects board's is, under that type for the time of the question.
bool EffectsBoardAnswersIn(int slot, Kavi_FreeCPUCycle_Measure_Fn measure) {
  auto& type = Kavi_SystemRecord().racks[0].slots[slot].board_type;
  const auto read = type;
  type = BOARD_RK8;
  std::int32_t free1 = 0, free2 = 0;
  const bool answers = measure(0, slot, &free1, &free2) == 0;
  type = read;
  return answers;
}

// An effects board that leaves (taken out, or restarting) comes back empty, and nothing it
// was sent meanwhile reached it; one away when the boards were read was read as an empty
// slot. Each one the reading found is asked for its slot information, and so is, in turn, one
// empty slot a pass that the show names plug-ins on or that has held an effects board: true
// when one that had stopped answering, or one in an empty slot, answers.
bool EffectsBoardReturned() {
  const auto measure = reinterpret_cast<Kavi_FreeCPUCycle_Measure_Fn>(
      Kavi_SystemRecord().table.entry[KAVI_POS_FREE_CPU_CYCLE_MEASURE]);
  if (measure == nullptr) return false;
  bool returned = false;
  constexpr int kLocalSlots = static_cast<int>(effects_away.size());
  for (int slot = 0; slot < kLocalSlots; ++slot) {
    bool& away = effects_away[static_cast<std::size_t>(slot)];
    const int type = Kavi_SystemRecord().racks[0].slots[slot].board_type;
    if (type != BOARD_RK8 && type != BOARD_QB8ZR) {
      away = false;
      continue;
    }
    effects_held[static_cast<std::size_t>(slot)] = true;
    std::int32_t free1 = 0, free2 = 0;
    const bool answers = measure(0, slot, &free1, &free2) == 0;
    returned |= answers && away;
    away = !answers;
  }
  // One question a second at most for the empty slots, however many are watched.
  for (int i = 0; i < kLocalSlots && !returned; ++i) {
    const int slot = (next_empty + i) % kLocalSlots;
    if (Kavi_SystemRecord().racks[0].slots[slot].board_type != BOARD_EMPTY) continue;
    if (!effects_held[static_cast<std::size_t>(slot)] && !ShowNamesEffects(slot)) continue;
    next_empty = (slot + 1) % kLocalSlots;
    returned = EffectsBoardAnswersIn(slot, measure);
    break;
  }
  return returned;
}
}  // namespace

int KaviLink_Watchdog() {
  // An incomplete library stays in NO SYSTEM: there is no link to check.
  if (Kavi_BindingFailed(Kavi_SystemRecord().table)) return 0;
  // Nothing reached the boards while OFF LINE: going on line is the link coming back, and
  // everything is sent again once it settles (the effects' contexts moved with the preview).
  if (status_kavi() == kKaviOffLine) {
    last_status = kKaviOffLine;
    return 0;
  }
  if (SysCfg_Get(kSettingParallelPort) == 255) return 0;
  if (Timer_Get(kTimerLinkCheck) == 0) {
    KaviLink_Connect();
    const int status = status_kavi();
    if (status != last_status) {
      last_status = status;
      if (Screen_Port().startup_done()) Timer_Set(kTimerLinkSettle, 3000);
    }
    if (EngineUi_IsPatchInOutFlagged() && Timer_Get(kTimerLinkSettle) <= 0) {
      Boards_ReadConfiguration();
      Timer_Set(kTimerLinkCheck, 1000);
    }
  }
  if (Timer_Get(kTimerLinkSettle) == 0) {
    Timer_Set(kTimerLinkSettle, -1);
    if (LinkUp(status_kavi())) Resynchronise();
  }
  // Between two returns of the link, the boards are watched once a second; while a return
  // settles its rereading serves.
  if (LinkUp(status_kavi()) && Screen_Port().startup_done() && Timer_Get(kTimerLinkSettle) < 0 &&
      Timer_Get(kTimerBoardWatch) <= 0) {
    Timer_Set(kTimerBoardWatch, 1000);
    const bool dsp_right = DspAnswersItsVersion();
    if (EffectsBoardReturned() || dsp_right) Resynchronise();
  }
  return 0;
}

void KaviLink_ResetForTest() {
  last_status = -1;
  control_version = 0;
  effects_away = {};
  effects_held = {};
  next_empty = 0;
}

namespace {
// The model reaches the link and its record through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  port.link_watchdog = KaviLink_Watchdog;
  port.system_record = Kavi_SystemRecord;
  port.link_status = [] { return static_cast<int>(status_kavi()); };
  port.set_link_status = [](int status) { status_kavi_put(status); };
  port.send_dsp = [](int value) { OutDsp(value); };
  return true;
}();
}  // namespace
