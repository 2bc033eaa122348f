#pragma once
// A run tree of the test's own with kavi over the simulated interface board (an effects
// board in local slot 0) and the compressor from the built run tree placed on effect rack
// 0, insert 0 through QB8plug. kavi runs off line once the board is recognised, so the
// placement takes the kinds of the plug-in catalogue. Three pages, page 1 current.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/file_io.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/system_config.h"
#include "kavi/kavi_api.h"
#include "plugins/framework/fxgui_api.h"
#include "tests/kavi/run_tree.h"
#include "tests/support/call_record.h"

namespace effect_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// kavi and the compressor in a run tree under `root`, the program's folder current.
class PlacedPlugin {
 public:
  bool Start(const fs::path& root) {
    root_ = root;
    fs::create_directories(root / "kavi");
    fs::create_directories(root / "plugs");
    fs::create_directories(root / "DESKORA");
    kavi_test::CopyFromRunTree(root / "kavi", {"kavi.so", "io32.so", "io32sim.so"});
    std::ofstream(root / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
    std::ofstream(root / "kavi" / "rack.sim") << "wt64 3 2 0x41\ndsp id 22 version 4.2.25\neffects 0 rk8 version 1.2.3\n";
    for (const char* file : {"bastion.so", "bastion.dat"})
      fs::copy_file(fs::path(DK_DIST) / "plugs" / file, root / "plugs" / file, fs::copy_options::overwrite_existing);
    fs::current_path(root / "DESKORA");

    State_Block() = ConsoleState{};
    SysCfg_Block() = SystemConfig{};
    PageBuf_Allocate();
    for (int n = 0; n < PageBuf_Count(); ++n) PageBuf_Get(n)->bytes.fill(0);
    State_Set(StateKey::PageCount, 3);
    State_Set(StateKey::CurrentPage, 1);
    call_record::Reset();
    EffectBlocks_Free();

    Kavi_SystemRecord() = Kavi_System_Record{};
    KaviLink_ResetForTest();
    if (Kavi_Bind(&Kavi_SystemRecord()) != 0) return false;
    status_kavi_put(kKaviLocal);
    Kavi_Reco();
    if (Kavi_SystemRecord().racks[0].slots[0].board_type != BOARD_RK8) return false;
    status_kavi_put(kKaviOffLine);
    Kavi_InitRK8(0, 0);
    const Plug_Kind_Entry* kind = Kavi_SystemRecord().racks[0].slots[0].kinds[0];
    if (kind == nullptr || kind->library == nullptr || kind->library->handle == nullptr) return false;
    name_ = std::string(kind->name, strnlen(kind->name, sizeof kind->name));
    auto place = reinterpret_cast<Kavi_QB8plug_Fn>(Kavi_SystemRecord().table.entry[KAVI_POS_QB8_PLUG]);
    if (place(0, 0, 0, 0, name_.c_str(), 0) != 0 || Handle() == nullptr) return false;
    FxSlot_SetName(0, 0, name_);
    EffectBlocks_Allocate();
    return EffectBlock_Get(1, 0, 0) != nullptr;
  }

  // Takes the plug-in off the slot again (kavi destroys its object).
  void Stop() {
    if (Handle() == nullptr) return;
    auto place = reinterpret_cast<Kavi_QB8plug_Fn>(Kavi_SystemRecord().table.entry[KAVI_POS_QB8_PLUG]);
    place(0, 0, 0, 0, "", 0);
  }

  const std::string& name() const { return name_; }
  const Plug_Instance_Record& Instance() const { return *Kavi_SystemRecord().racks[0].slots[0].instances[0][0]; }
  const Plug_Library_Record& Library() const { return *Instance().kind->library; }
  Plug_Library_Record& MutableLibrary() { return *Instance().kind->library; }
  void* Handle() const {
    const Plug_Instance_Record* i = Kavi_SystemRecord().racks[0].slots[0].instances[0][0];
    return i != nullptr ? i->handle : nullptr;
  }

  // The plug-in's settings, as it gives them.
  Bytes Context() const {
    const int size = Library().GetContextSize(Handle());
    Bytes out(static_cast<std::size_t>(size > 0 ? size : 0));
    if (!out.empty()) Library().GetContext(Handle(), out.data());
    return out;
  }
  int SetContext(const Bytes& bytes) {
    return Library().SetContext(Handle(), bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  // The DSP block the plug-in computes from its settings.
  Bytes Block() const {
    FXGUI_DSPParamMessage m{};
    if (Library().AskForAllDSPParam(Handle(), &m) != 0 || m.a == nullptr) return {};
    return Bytes(m.a, m.a + m.a_length);
  }

 private:
  fs::path root_;
  std::string name_;
};

// The compressor's block words that are not floats: the external and zero words, the
// envelope type (copied as it stands) and the two fixed-point knee words.
inline bool IsIntegerWord(std::size_t at) { return at == 8 || at == 12 || at == 104 || at == 124 || at == 128; }

// Every float word of a block is finite.
inline bool BlockIsFinite(const Bytes& block, std::size_t* bad = nullptr) {
  for (std::size_t at = 0; at + 4 <= block.size(); at += 4) {
    if (IsIntegerWord(at)) continue;
    float f;
    std::memcpy(&f, block.data() + at, 4);
    if (std::isfinite(f)) continue;
    if (bad != nullptr) *bad = at;
    return false;
  }
  return true;
}

inline float FloatAt(const Bytes& b, std::size_t at) {
  float f;
  std::memcpy(&f, b.data() + at, 4);
  return f;
}
inline void PutFloat(Bytes& b, std::size_t at, float f) { std::memcpy(b.data() + at, &f, 4); }

}  // namespace effect_test
