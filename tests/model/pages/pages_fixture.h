#pragma once
// A clean show in a fresh data folder with a folder for show "SHOW1", pages reset to their
// defaults, and fake plug-in instances that the effect tests place on (rack, slot).

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "deskora/engine/kavi_link.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/effect_file.h"
#include "deskora/model/page_files.h"
#include "deskora/model/selection.h"
#include "deskora/model/sum_file.h"
#include "deskora/screens/screens.h"
#include "kavi/kavi_api.h"
#include "plugins/framework/fxgui_api.h"
#include "tests/model/files/show_fixture.h"

// A plug-in object that answers the context functions of the interface and logs the calls.
struct FakePlugin {
  std::vector<uint8_t> context;  // its settings
  int32_t reported_size = -2;    // what GetContextSize answers; -2: the real size
  int32_t set_result = 0;        // forced answer of SetContext when not 0
  std::vector<std::string>* log = nullptr;
  std::string tag;

  int32_t Size() const { return reported_size == -2 ? static_cast<int32_t>(context.size()) : reported_size; }
  void Log(const std::string& what) {
    if (log) log->push_back(tag + " " + what);
  }
};

namespace fakeplug {
inline int32_t GetContextSize(void* h) { return static_cast<FakePlugin*>(h)->Size(); }
inline int32_t GetContext(void* h, void* dst) {
  auto* p = static_cast<FakePlugin*>(h);
  if (dst == nullptr) return FXGUI_ERR_NULL;
  p->Log("get");
  std::memcpy(dst, p->context.data(), p->context.size());
  return FXGUI_OK;
}
inline int32_t SetContext(void* h, const void* src, int32_t size) {
  auto* p = static_cast<FakePlugin*>(h);
  if (src == nullptr) return FXGUI_ERR_NULL;
  p->Log("set");
  if (p->set_result != 0) return p->set_result;
  if (size != static_cast<int32_t>(p->context.size())) return FXGUI_ERR_SIZE;
  std::memcpy(p->context.data(), src, p->context.size());
  return FXGUI_OK;
}
inline int32_t ResetContext(void* h, int32_t mode) {
  auto* p = static_cast<FakePlugin*>(h);
  p->Log("reset " + std::to_string(mode));
  if (mode == 1) std::fill(p->context.begin(), p->context.end(), 0xDE);
  return FXGUI_OK;
}
}  // namespace fakeplug

// One placed instance: its library record, kind entry and instance record.
struct FakeInstance {
  Plug_Library_Record library{};
  Plug_Kind_Entry kind{};
  Plug_Instance_Record instance{};
  FakePlugin plugin;
};

class PagesTest : public ShowModelTest {
 protected:
  void SetUp() override {
    ShowModelTest::SetUp();
    EffectBlocks_Free();
    EffectFile_ResetForTests();
    State_SetName(StateKey::ShowName, 0, "SHOW1");
    State_Set(StateKey::PageCount, 10);
    std::filesystem::create_directories(root_ / "FILES12J/SHOW1");
    PageFile_SetFreeMegabytesForTests(1000);
    Screen_SetStateForTests({kScreenNone, 0, kScreenNone});  // a reset asks for no screen
  }
  void TearDown() override {
    PageFile_SetFreeMegabytesForTests(std::nullopt);
    EffectBlocks_Free();
    EffectFile_ResetForTests();
    for (auto& rack : Kavi_SystemRecord().racks)
      for (auto& slot : rack.slots)
        for (auto& position : slot.instances)
          for (auto*& insert : position) insert = nullptr;
    ShowModelTest::TearDown();
  }

  // An effects board in board slot b of the local rack.
  static void EffectsBoard(int board_slot) { State_SetAt(StateKey::BoardTable, board_slot, 0, 0, 7); }

  // Places a fake plug-in named `name` with a context of `size` bytes (filled with `fill`)
  // on (rack, slot) and names the slot `slot_name` (the plug-in's name by default).
  FakePlugin& Place(int rack, int slot, const std::string& name, int size, uint8_t fill,
                    const std::string& slot_name = "") {
    auto f = std::make_unique<FakeInstance>();
    std::memcpy(f->library.information, name.data(), std::min<std::size_t>(name.size(), 64));
    f->library.GetContextSize = fakeplug::GetContextSize;
    f->library.GetContext = fakeplug::GetContext;
    f->library.SetContext = fakeplug::SetContext;
    f->library.ResetContext = fakeplug::ResetContext;
    f->kind.library = &f->library;
    f->plugin.context.assign(size, fill);
    f->plugin.log = &calls_;
    f->plugin.tag = std::to_string(rack) + "/" + std::to_string(slot);
    f->instance.kind = &f->kind;
    f->instance.handle = &f->plugin;
    Kavi_SystemRecord().racks[0].slots[rack / 8].instances[rack % 8][slot] = &f->instance;
    FxSlot_SetName(rack, slot, slot_name.empty() ? name : slot_name);
    FakePlugin& p = f->plugin;
    instances_.push_back(std::move(f));
    return p;
  }

  static PageRecord& Rec(int page) { return *PageBuf_Get(page); }
  static uint8_t* Half(int buffer, int rack, int slot) {
    return EffectBlock_Get(buffer, rack, slot) + fxblock::kContextA;
  }
  static int32_t HalfSize(int buffer, int rack, int slot) {
    const uint8_t* b = EffectBlock_Get(buffer, rack, slot) + fxblock::kSizeA;
    return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24;
  }
  // Gives the slot's block of `buffer` a stored context A of `size` bytes of `fill`.
  static void StoreHalf(int buffer, int rack, int slot, int size, uint8_t fill) {
    uint8_t* b = EffectBlock_Get(buffer, rack, slot);
    std::memset(b + fxblock::kContextA, fill, size);
    b[fxblock::kSizeA] = static_cast<uint8_t>(size);
    b[fxblock::kSizeA + 1] = static_cast<uint8_t>(size >> 8);
  }

  std::filesystem::path PagePath(const std::string& name, const std::string& ext = "PGE") const {
    return root_ / "FILES12J/SHOW1" / (name + "." + ext);
  }

  std::vector<std::string> calls_;
  std::vector<std::unique_ptr<FakeInstance>> instances_;
};
