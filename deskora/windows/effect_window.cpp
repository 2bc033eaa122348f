#include "deskora/windows/effect_window.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "deskora/engine/kavi_link.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/held_page.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/selection.h"
#include "deskora/toolkit/file_dialog_run.h"
#include "deskora/toolkit/message_boxes.h"
#include "plugins/framework/fxgui_api.h"

namespace {
constexpr plat::gfx::Rgb kBackground{89, 89, 89};
constexpr int kButtonTop = 20;
constexpr int kButtonHeight = 22;

std::vector<TFEffect*>& Windows() {
  static std::vector<TFEffect*> windows;
  return windows;
}

uint8_t* SlotBlock(int rack, int insert) {
  return EffectBlock_Get(EffectBlock_BufferOfSlot(rack, insert), rack, insert);
}

// The active half of a block and its length field, the length held to the half's room.
struct Active {
  uint8_t* bytes;
  int length;
};
Active ActiveOf(uint8_t* block) {
  const bool a = dk::LoadI32(block + fxblock::kActive) == 0;
  const int length = dk::LoadI32(block + (a ? fxblock::kSizeA : fxblock::kSizeB));
  return {block + (a ? fxblock::kContextA : fxblock::kContextB), std::clamp(length, 0, fxblock::kContextMax)};
}

DeskoraButton* MakeButton(TFEffect* form, const char* caption, int left, int width) {
  auto* b = new DeskoraButton(form);
  b->SetBounds(plat::ui::Rect{left, kButtonTop, left + width, kButtonTop + kButtonHeight});
  b->SetCaption(caption);
  plat::gfx::Font bold = b->font();
  bold.weight = 700;
  b->SetFont(bold);
  return b;
}

plat::ui::Label* MakeTitle(TFEffect* form, const char* caption, int left) {
  auto* l = new plat::ui::Label(form);
  l->SetCaption(caption);
  l->transparent = true;
  l->text_color = plat::gfx::kWhite;
  plat::gfx::Font bold = l->font();
  bold.weight = 700;
  l->SetFont(bold);
  l->SetBounds(plat::ui::Rect{left, 4, left + 80, 4 + 14});
  return l;
}

std::string PresetFilter(const std::string& ext) { return "*." + ext + "|*." + ext; }
}  // namespace

// ---- Preset files ----

std::string Effect_ShortName(int rack, int insert) {
  if (rack < 0 || rack >= fxblock::kRacks || insert < 0 || insert >= fxblock::kSlots) return {};
  const Slot_Record& board = Kavi_SystemRecord().racks[0].slots[rack / 8];
  const Plug_Instance_Record* instance = board.instances[rack % 8][insert];
  if (instance == nullptr || instance->kind == nullptr || instance->kind->library == nullptr) return {};
  // Eight characters fill the field with no terminator.
  const char* name = reinterpret_cast<const char*>(instance->kind->library->information + FXGUI_INFO_SHORT_NAME);
  return std::string(name, strnlen(name, FXGUI_INFO_SHORT_NAME_SIZE));
}

std::string Effect_PresetFolder() {
  fileio::Operation op(fileio::Op::Library);
  std::string folder = Files_BuildPath(kRootProgram, "..\\EFFECTS", "", "");
  if (folder.empty()) return folder;
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!fileio::Exists(dir)) (void)fileio::MakeFolder(dir);
  return folder;
}

int Effect_SavePreset(int rack, int insert, const std::string& path) {
  fileio::Operation op(fileio::Op::Library);
  fileio::AtomicFile file;
  if (path.empty() || !file.Open(path)) {
    Files_ReportWriteError(path);
    return 0;
  }
  PageFx_Store(rack, insert);
  uint8_t* block = SlotBlock(rack, insert);
  const Active active = block != nullptr ? ActiveOf(block) : Active{nullptr, 0};
  if (!file.Write(active.bytes, static_cast<std::size_t>(active.length)) || !file.Commit()) {
    Files_ReportWriteError(path);
    return 0;
  }
  return 1;
}

int Effect_LoadPreset(int rack, int insert, const std::string& path) {
  // Read first, so that a file that cannot be read changes neither the block nor the plug-in.
  std::array<uint8_t, fxblock::kContextMax> staged{};
  const auto read = fileio::ReadInto(path, staged.data(), staged.size());
  if (!read) {
    MsgBox_Ok("File read error :\n" + path, kMsgIconError);
    return 0;
  }
  PageFx_Store(rack, insert);
  if (uint8_t* block = SlotBlock(rack, insert)) {
    // A shorter file changes only the first bytes; the rest keeps the stored settings.
    const Active active = ActiveOf(block);
    std::memcpy(active.bytes, staged.data(), std::min(*read, static_cast<std::size_t>(active.length)));
  }
  PageFx_Apply(rack, insert);
  PageFx_MarkPageModified();
  return 1;
}

// ---- The window ----

TFEffect::TFEffect(int insert_number) : insert(insert_number) {
  SetCaption("EFFECT");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetClientSize(plat::ui::Size{655, 370});
  SetColor(kBackground);
  SetStayOnTop(true);
  LabelRack = MakeTitle(this, "Rack is", 14);
  LabelSetting = MakeTitle(this, "Setting", 109);
  LabelPreset = MakeTitle(this, "Preset", 195);
  LabelDisplay = MakeTitle(this, "Display", 332);
  Mono = MakeButton(this, "MONO", 14, 88);
  EquAB = MakeButton(this, "A/B", 109, 80);
  Scale18 = MakeButton(this, "SAVE", 195, 52);
  DeskoraButton1 = MakeButton(this, "LOAD", 251, 74);
  Hold = MakeButton(this, "Hold", 332, 74);
  Mono->on_click = [this] { MonoClick(); };
  EquAB->on_mouse_down = [this](plat::ui::Button b, unsigned s, plat::ui::Point p) { EquABMouseDown(b, s, p.x, p.y); };
  Scale18->on_click = [this] { Scale18Click(); };
  DeskoraButton1->on_click = [this] { DeskoraButton1Click(); };
  Hold->on_mouse_down = [this](plat::ui::Button b, unsigned s, plat::ui::Point p) { HoldMouseDown(b, s, p.x, p.y); };
  on_activate = [this] { FormActivate(); };
  // The plug-in asks the host to show its window through the window layer, not through
  // this form: the form follows, or its close box (which hides the form) would find it
  // hidden already and leave it standing.
  on_message = [this](unsigned m, plat::ui::WParam wp, plat::ui::LParam, plat::ui::LResult&) {
    if (m == plat::ui::msg::kShowWindow) visible_ = wp != 0;
    return false;
  };
  Windows().push_back(this);
}

TFEffect::~TFEffect() {
  Windows().erase(std::remove(Windows().begin(), Windows().end(), this), Windows().end());
  for (plat::ui::Control* c : std::initializer_list<plat::ui::Control*>{
           Hold, DeskoraButton1, Scale18, EquAB, Mono, LabelDisplay, LabelPreset, LabelSetting, LabelRack})
    delete c;
}

bool TFEffect::IsEffectWindow(plat::ui::WindowId w) {
  return w != plat::ui::kNoWindow &&
         std::any_of(Windows().begin(), Windows().end(), [w](const TFEffect* f) { return f->Handle() == w; });
}

void TFEffect::MonoClick() {}

void TFEffect::EquABMouseDown(plat::ui::Button, unsigned, int, int) {
  PageFx_Store(rack, insert);
  if (uint8_t* block = SlotBlock(rack, insert))
    dk::StoreI32(block + fxblock::kActive, dk::LoadI32(block + fxblock::kActive) == 0 ? 1 : 0);
  PageFx_Apply(rack, insert);
  PageFx_MarkPageModified();
}

namespace {
// The main loop runs behind the dialog: a recall may have brought another page, shown another
// rack in the window, or put another effect on its insert, and the window itself may be gone.
// The act goes to what the window showed when it was asked for, or nowhere.
bool StillShows(const TFEffect* window, const HeldPage& page, int shown_rack, int insert, const std::string& ext,
                const char* refused) {
  const bool same = std::find(Windows().begin(), Windows().end(), window) != Windows().end() && page.OnStage() &&
                    window->rack == shown_rack && Effect_ShortName(shown_rack, insert) == ext;
  return Effect_ActStillShown(same, refused);
}
}  // namespace

bool Effect_ActStillShown(bool same, const char* refused) {
  if (!same) MsgBox_Ok(std::string("THE RACK SHOWN HAS CHANGED, ") + refused, 0);
  return same;
}

void TFEffect::Scale18Click() {
  const HeldPage page = HeldPage::Current();
  const int shown_rack = rack;
  const int slot = insert;
  const std::string ext = Effect_ShortName(shown_rack, slot);
  const std::string path = FileDialog_Run("Save preset", "", PresetFilter(ext), 0, Effect_PresetFolder(), ext);
  if (path.empty() || !StillShows(this, page, shown_rack, slot, ext, "NOTHING SAVED")) return;
  Effect_SavePreset(shown_rack, slot, path);
}

void TFEffect::DeskoraButton1Click() {
  const HeldPage page = HeldPage::Current();
  const int shown_rack = rack;
  const int slot = insert;
  const std::string ext = Effect_ShortName(shown_rack, slot);
  const std::string path = FileDialog_Run("Load preset", "", PresetFilter(ext), 1, Effect_PresetFolder(), ext);
  if (path.empty() || !StillShows(this, page, shown_rack, slot, ext, "NOTHING LOADED")) return;
  Effect_LoadPreset(shown_rack, slot, path);
}

void TFEffect::HoldMouseDown(plat::ui::Button, unsigned, int, int) {
  // The hold byte is always the current page's, whatever block A/B uses.
  if (uint8_t* block = EffectBlock_Get(Sel_GetPage(), rack, insert)) {
    block[fxblock::kHold] = block[fxblock::kHold] != 0 ? 0 : 1;
    PageFx_MarkPageModified();
  }
}

void TFEffect::FormActivate() { activated = 1; }
