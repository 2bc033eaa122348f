/*
 * Draws the racks or the cores of the CONFIG tab as rows of slot boxes and handles the operator's
 * input on them. DeviceBoxes_Draw paints a page in full and fills a cache of what each slot
 * showed; DeviceBoxes_Run then compares live values with that cache on each pass and repaints only
 * what differs. Selection, cache and conflict flags are shared through DeviceBoxes_S. The second
 * half handles the window's core boxes, where an address is committed when its box is left, and
 * static hooks let the engine trigger the conflict check and the address display.
 */
#include "deskora/windows/device_boxes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/io_names.h"
#include "deskora/model/relax_edit.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/fonts.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/toolkit/palette.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/screens/status_bar.h"
#include "deskora/screens/widgets.h"
#include "deskora/toolkit/window_port.h"
#include "deskora/windows/core_configs.h"
#include "deskora/windows/patch_window.h"
#include "platform/ui/pictures.h"

namespace {

constexpr int kEventTab = 126, kEventBackTab = 115, kEventPlus = 128, kEventMinus = 129;
constexpr int kBack = 22, kFrame = 25, kHeader = 214, kInk = 226, kErr = 145;
constexpr int kLampLit = skin::kUnitLampLit, kLampUnlit = skin::kUnitLampUnlit;
constexpr int kLampOk = skin::kUnitLampOk, kLampInvalid = skin::kUnitLampInvalid, kLampNone = skin::kUnitLampNone;
constexpr int kControlSlot = 8, kDspSlot = 9;
constexpr int kLocal = 0, kDistant = 1;

struct Place {
  int x, y;
};
// Units 0 and 1 share their places with units 2 and 3. That works because a page draws either the
// two racks or the four cores.
constexpr Place kPlaces[kDeviceUnits] = {{60, 110}, {440, 110}, {60, 110}, {440, 110}, {60, 260}, {440, 260}};
const char* const kTitles[kDeviceUnits] = {"LOCAL", "DISTANT", "CORE 1", "CORE 2", "CORE 3", "CORE 4"};

int FirstUnit(int page) { return page == 0 ? 0 : 2; }
int LastUnit(int page) { return page == 0 ? 1 : 5; }

// The table takes the slot before the unit, the reverse of the cache, which is indexed by unit
// first.
int Kind(int unit, int slot) { return State_GetAt(StateKey::BoardTable, slot, unit, 0); }

plat::gfx::Rgb Bgr(std::uint32_t v) { return plat::gfx::Rgb::FromColorRef(v); }

// Core functions count from 0 while units 2 to 5 are the cores, hence unit - 2 here and n + 2 on
// the way back. Racks have no core link and give 0.
int LinkState(int unit) { return unit >= 2 ? Core_GetState(unit - 2) : 0; }

// The slot whose version line also carries the DIO version.
bool HasDio(int unit, int slot) { return (unit == kLocal && slot == kDspSlot) || (unit >= 2 && slot == kControlSlot); }

void Lamp(int row, bool lit, int x, int y) {
  const int column = lit ? kLampLit : kLampUnlit;
  Draw_Blit(column, row, column + 7, row + 7, x, y, kImageSkin);
}

void DrawConnector(int cx, int cy) {
  Draw_FilledCircle(cx, cy, 8, 8, kFrame, kFrame);
  const int pins[3][2] = {{-2, -4}, {4, 0}, {-2, 4}};
  for (const auto& p : pins) Draw_FilledCircle(cx + p[0], cy + p[1], 2, 2, kInk, kInk);
}

// Paints one slot box from live state and leaves the cache alone; callers store Seen() afterwards.
// Anything drawn here that Seen() does not carry, such as the lamps, needs its own trigger in
// DeviceBoxes_Run.
void DrawSlot(int unit, int slot) {
  const int x = kPlaces[unit].x + 32 * slot, y = kPlaces[unit].y;
  const int status = status_kavi();
  // The fill ends at y + 85, where DeviceBoxes_Run puts the letter button of slots 0 to 7.
  Draw_FillRect(x, y, x + 32, y + 85, 0, kBack);
  Draw_Rect(x, y, x + 32, y + 99, kFrame);
  Draw_FillRect(x + 2, y + 2, x + 30, y + 13, 0, kHeader);
  if (slot == kControlSlot) {
    if (unit == kLocal) {
      Lamp(kLampNone, status == kKaviNoSystem, x + 12, y + 30);
      Lamp(kLampOk, status != kKaviNoSystem, x + 12, y + 40);
    } else if (unit == kDistant) {
      Lamp(kLampNone, status == kKaviNoSystem || status == 1, x + 12, y + 30);
      if (status == 3)
        Lamp(kLampInvalid, true, x + 12, y + 40);
      else
        Lamp(kLampOk, status == 2, x + 12, y + 40);
    } else {
      const int link = LinkState(unit);
      // Only one lamp is drawn for a core: states 0 and 1 show "none", 2 shows "invalid", anything
      // higher shows "OK".
      Lamp(link <= 1 ? kLampNone : link == 2 ? kLampInvalid : kLampOk, true, x + 12, y + 30);
    }
  }
  const int kind = Kind(unit, slot);
  Draw_Text(x + 16, y + 1, kAlignCentreX, kFontBold, kInk, kTransparent, DeviceBoxes_KindLabel(kind, unit));
  if (status != kKaviNoSystem) {
    const int v0 = Boards_GetVersion(slot, 0, unit), v1 = Boards_GetVersion(slot, 1, unit),
              v2 = Boards_GetVersion(slot, 2, unit);
    char text[40] = "";
    // The line stays empty only when all three numbers are 0; a version such as 0.1.0 is still
    // printed.
    if (v0 != 0 || v1 != 0 || v2 != 0) std::snprintf(text, sizeof text, "%d.%d.%d", v0, v1, v2);
    Draw_Text(x + 16, y + 15, kAlignCentreX, 0, kInk, kTransparent, text);
  }
  // The flags cover eight slots of the two racks, so the bounds guard the array index. Without a
  // conflict "ERR" is written in the background colour and cannot be seen.
  if (unit <= kDistant && slot < 8)
    Draw_Text(x + 16, y + 73, kAlignCentreX, 0, DeviceBoxes_S().conflict[static_cast<std::size_t>(slot)] ? kErr : kBack,
              kTransparent, "ERR");
  if (status != kKaviNoSystem && HasDio(unit, slot) && Boards_GetVersion(slot, 0, unit) != 0) {
    Draw_Text(x + 16, y + 65, kAlignCentreX, 0, kInk, kTransparent, "Dio");
    char text[32] = "NO";
    // The DIO line appears only beside a board that reports a version. A DIO major number of 0
    // then counts as no unit and leaves "NO" in place.
    if (const int major = EsLink_UnitVersion(unit, 0); major != 0)
      std::snprintf(text, sizeof text, "%d.%d", major, EsLink_UnitVersion(unit, 1));
    Draw_Text(x + 16, y + 80, kAlignCentreX, 0, kInk, kTransparent, text);
  }
  if (slot < 8 && kind != 0) {
    // Kinds 3 and 4 get one connector at y + 37; other fitted kinds get a second one 25 rows
    // lower, at y + 62.
    const int count = kind == 3 || kind == 4 ? 1 : 2;
    for (int k = 0; k < count; ++k) DrawConnector(x + 19, y + 37 + 25 * k);
    if (kind == 1) {
      const int colours[3] = {31, 66, 60};
      for (int d = 0; d < 3; ++d) Draw_FilledCircle(x + 19 - 13, y + 37 - 7 + 7 * d, 1, 1, colours[d], colours[d]);
    }
  }
}

// Takes the snapshot that is compared with the cache. Slots without a DIO line keep -1 in both DIO
// fields, so those never cause a repaint.
DeviceBoxesState::Drawn Seen(int unit, int slot) {
  DeviceBoxesState::Drawn d;
  d.kind = Kind(unit, slot);
  d.major = Boards_GetVersion(slot, 0, unit);
  d.minor = Boards_GetVersion(slot, 1, unit);
  if (HasDio(unit, slot)) {
    d.dio_major = EsLink_UnitVersion(unit, 0);
    d.dio_minor = EsLink_UnitVersion(unit, 1);
  }
  return d;
}

bool Same(const DeviceBoxesState::Drawn& a, const DeviceBoxesState::Drawn& b) {
  return a.kind == b.kind && a.major == b.major && a.minor == b.minor && a.dio_major == b.dio_major &&
         a.dio_minor == b.dio_minor;
}

// Units and pages do not overlap, so a selection left on the other page is moved to the nearest
// unit: unit 0 becomes 2 on the core page, unit 5 becomes 1 on the rack page.
void KeepSelectionOnPage(int page) {
  DeviceBoxesState& s = DeviceBoxes_S();
  s.unit = std::clamp(s.unit, FirstUnit(page), LastUnit(page));
  s.slot = std::clamp(s.slot, 0, 7);
}

void DrawUnit(int unit) {
  const Place p = kPlaces[unit];
  Draw_FillRect(p.x - 20, p.y - 20, p.x + 340, p.y + 110, 0, kBack);
  const int title = Draw_TextWidth(kFontBold, kTitles[unit]);
  // The colour bar shrinks by the width of the title, which is right-aligned on the same rows, so
  // the two do not run into each other.
  if (const std::uint32_t swatch = Draw_KindSwatchColour(unit); swatch != kNoSwatch)
    Draw_FillRectRgb(p.x, p.y - 10, p.x + 300 - title, p.y - 6, Bgr(swatch));
  Draw_TextBold14(p.x + 320, p.y - 18, kAlignRight, kFontBold, Palette_Colour(kInk).value_or(plat::gfx::Rgb{255, 255, 255}),
                  kTransparent, kTitles[unit]);
  for (int s = 0; s < kDeviceSlots; ++s) {
    DrawSlot(unit, s);
    // Records what was just painted; otherwise the next DeviceBoxes_Run would find each slot
    // changed and draw it again.
    DeviceBoxes_S().cache[static_cast<std::size_t>(unit)][static_cast<std::size_t>(s)] = Seen(unit, s);
  }
}

std::string UnitName(int unit) { return ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, unit, 0, ""); }

// The unit each alias box edits on the page shown.
std::array<int, 4> g_alias_unit{2, 3, 4, 5};

// The name, MAC and save boxes stand above the unit's frame (window coordinates: the window
// starts 45 rows down), so that the unit's title under them stays visible.
constexpr int kBoxesAbove = 85;

void PlaceAlias(int box_index, int unit) {
  plat::ui::Edit& box = *FWindowPATCH().Aliases[static_cast<std::size_t>(box_index)];
  const Place p = kPlaces[unit];
  // The four alias boxes serve both pages, so box 0 edits unit 0 on the rack page and unit 2 on
  // the core page. The handlers read the unit from this table, which must be set whenever a box is
  // placed.
  g_alias_unit[static_cast<std::size_t>(box_index)] = unit;
  box.SetText(UnitName(unit));
  const std::uint32_t swatch = Draw_KindSwatchColour(unit);
  box.text_color = swatch != kNoSwatch ? Bgr(swatch) : plat::gfx::kBlack;
  box.Invalidate();
  box.SetBounds(plat::ui::Rect{p.x + 320 - box.Width(), p.y - kBoxesAbove, p.x + 320, p.y - kBoxesAbove + box.Height()});
  box.SetVisible(true);
}

void FocusMain() {
  if (plat::ui::Form* main = Window_Port().main_form(); main != nullptr && main->visible()) main->SetFocus();
}

}  // namespace

DeviceBoxesState& DeviceBoxes_S() {
  static DeviceBoxesState s;
  return s;
}

// Kinds 1 and 2 read differently on the distant rack. An unlisted kind gives an empty label, never
// null.
const char* DeviceBoxes_KindLabel(int kind, int unit) {
  switch (kind) {
    case 1: return unit == kDistant ? "IN" : "PW";
    case 2: return unit == kDistant ? "OUT" : "GN";
    case 3: return "QY";
    case 4: return "JQ";
    case 5: return "KX";
    case 6: return "QB";
    case 7: return "RK";
    case 14: return "WT";
    case 15: return "DSP";
    default: return "";
  }
}

bool DeviceBoxes_UnitOffline(int unit) {
  if (unit <= kDistant) {
    const int status = status_kavi();
    // Any status other than 1, 2 or 3 counts as off line for both racks.
    return status != 1 && status != 2 && status != 3;
  }
  // A connected core reports its boards: no hand-set kind goes over them.
  return Core_GetState(unit - 2) == 0;
}

void DeviceBoxes_Draw(int page) {
  page = page == 0 ? 0 : 1;
  TFWindowPATCH& w = FWindowPATCH();
  KeepSelectionOnPage(page);
  for (int u = FirstUnit(page); u <= LastUnit(page); ++u) DrawUnit(u);
  for (int k = 1; k <= 4; ++k) {
    const std::string name = UnitName(k + 1);
    // Tab k belongs to unit k + 1, so tab 1 shows the name of unit 2, or "CORE1" when that name is
    // empty.
    w.PatchFader->SetOngletLabel(k, name.empty() ? "CORE" + std::to_string(k) : name);
  }
  if (page == 0) {
    PlaceAlias(0, kLocal);
    PlaceAlias(1, kDistant);
  } else {
    for (int n = 0; n < 4; ++n) {
      const Place p = kPlaces[n + 2];
      plat::ui::ComboBox& combo = *w.ComboBoxes[static_cast<std::size_t>(n)];
      combo.SetBounds(plat::ui::Rect{p.x, p.y - kBoxesAbove, p.x + combo.Width(), p.y - kBoxesAbove + combo.Height()});
      combo.SetVisible(true);
      PlaceAlias(n, n + 2);
      plat::ui::Edit& alias = *w.Aliases[static_cast<std::size_t>(n)];
      plat::ui::PushButton& save = *w.BtSaves[static_cast<std::size_t>(n)];
      // Placed to the left of the alias box, so PlaceAlias has to set that box's bounds first.
      save.SetBounds(plat::ui::Rect{alias.Left() - save.Width() - 2, alias.Top(), alias.Left() - 2,
                                    alias.Top() + save.Height()});
      save.SetVisible(true);
    }
    Patch_ShowCoreMacs();
    // The skin is loaded after the window is made.
    const int rows[3] = {kLampOk, kLampInvalid, kLampNone};
    for (int k = 0; k < 3; ++k)
      w.LegendLamps[static_cast<std::size_t>(k)]->SetPicture(
          Draw_Image(kImageSkin).Crop(plat::gfx::Rect{kLampLit, rows[k], kLampLit + 8, rows[k] + 8}));
  }
  // Stored after painting, so the next pass does not take the status as changed and repaint the
  // page.
  DeviceBoxes_S().kavi_status = status_kavi();
  Button_InvalidateAll();
}

void DeviceBoxes_Run(int page) {
  page = page == 0 ? 0 : 1;
  DeviceBoxesState& s = DeviceBoxes_S();
  KeepSelectionOnPage(page);
  // Marks the reference for State_AssignChanged at the end of the pass. Edits made between the two
  // calls are what trigger the hardware check, so both ends must stay around the input handling.
  State_SaveAssignRef();
  const int first = FirstUnit(page), last = LastUnit(page);
  const int code = InputEvent_GetCode();
  if (code == kEventTab) {
    // Past slot 7 the selection goes to the next unit and wraps within the page: unit 5, slot 7 is
    // followed by unit 2, slot 0. Slots 8 and 9 cannot be selected.
    if (++s.slot > 7) {
      s.slot = 0;
      s.unit = s.unit >= last ? first : s.unit + 1;
    }
    Button_InvalidateAll();
  } else if (code == kEventBackTab) {
    if (--s.slot < 0) {
      s.slot = 7;
      s.unit = s.unit <= first ? last : s.unit - 1;
    }
    Button_InvalidateAll();
  } else if ((code == kEventPlus || code == kEventMinus) && DeviceBoxes_UnitOffline(s.unit)) {
    const int step = code == kEventPlus ? 1 : -1;
    int kind = Kind(s.unit, s.slot);
    if (s.unit == kDistant) {
      // The distant rack cycles through 0, 1 and 2. In C++ -1 % 3 is -1, so the added 3 is needed
      // to turn a step down from 0 into 2.
      kind = ((kind + step) % 3 + 3) % 3;
    } else {
      // Other units wrap between 0 and 8: a step up from 8 gives 0 and a step down from 0 gives 8.
      kind += step;
      if (kind >= 9) kind = 0;
      if (kind < 0) kind = 8;
    }
    State_SetAt(StateKey::BoardTable, s.slot, s.unit, 0, kind);
    // A changed kind can create or clear a conflict, so the flags are worked out again at once.
    Patch_UpdateLineLinks();
  }
  for (int c = 0; c < 4; ++c) {
    const int state = Core_GetState(c);
    if (state != s.core_state[static_cast<std::size_t>(c)]) {
      s.core_state[static_cast<std::size_t>(c)] = state;
      // The link state is not part of the cached values. Resetting the control slot to -1 makes it
      // differ from the live values, so its lamp is repainted below.
      s.cache[static_cast<std::size_t>(c + 2)][kControlSlot] = {};
    }
  }
  const int status = status_kavi();
  // The link status decides the rack lamps and whether versions appear, yet it is not cached per
  // slot, so a change repaints the whole page.
  const bool all = status != s.kavi_status;
  s.kavi_status = status;
  for (int u = first; u <= last; ++u) {
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
      auto& drawn = s.cache[static_cast<std::size_t>(u)][static_cast<std::size_t>(slot)];
      const DeviceBoxesState::Drawn seen = Seen(u, slot);
      if (!all && Same(seen, drawn)) continue;
      DrawSlot(u, slot);
      drawn = seen;
      Button_InvalidateAll();
    }
  }
  for (int u = first; u <= last; ++u) {
    for (int slot = 0; slot < 8; ++slot) {
      const int x = kPlaces[u].x + 32 * slot, y = kPlaces[u].y;
      const bool selected = u == s.unit && slot == s.slot;
      const std::string letter(1, IoName_BoardLetter(slot));
      // Ten numbers are set aside for each unit, which keeps button ids apart: unit 2, slot 0 is
      // 40 and unit 5, slot 7 is 77.
      if (Button_Run(20 + 10 * u + slot, x, y + 85, 32, 15, selected ? 1 : 0, letter, 0, 0, 0) == 1) {
        s.unit = u;
        s.slot = slot;
        Button_InvalidateAll();
      }
    }
  }
  if (State_AssignChanged() != 0) {
    HwSync_RequestCheck();
    Boards_ReadConfiguration();
  }
}

// Compares the same slot in both racks and flags pairs that clash: kind 1 in the distant rack
// against 1, 3 or 15 in the local one, kind 2 against 2, 4, 5 or 6. Distant 1 with local 2 is
// accepted. DrawSlot shows the flag as "ERR" in both racks.
void Patch_UpdateLineLinks() {
  DeviceBoxesState& s = DeviceBoxes_S();
  bool changed = false;
  for (int slot = 0; slot < 8; ++slot) {
    const int distant = Kind(kDistant, slot), local = Kind(kLocal, slot);
    const bool in = distant == 1 && (local == 1 || local == 3 || local == 15);
    const bool out = distant == 2 && (local == 2 || local == 4 || local == 5 || local == 6);
    const int flag = in || out ? 1 : 0;
    auto i = static_cast<std::size_t>(slot);
    s.conflict[i] = flag;
    // Only a difference from the previous call counts, so repeated calls with a lasting conflict
    // do not re-enter the screen each time.
    if (flag != s.conflict_prev[i]) changed = true;
    s.conflict_prev[i] = flag;
  }
  // Only a patch screen shows the flags; re-entering another screen would restart it.
  if (changed && Screen_State().current >= kScreenPatchInput && Screen_State().current <= kScreenPatchDirect)
    Screen_ForceReenter();
}

void Patch_ShowCoreMacs() {
  // The engine finds cores before the window exists; its entry shows them then.
  if (!PatchWindow_Exists()) return;
  TFWindowPATCH& w = FWindowPATCH();
  for (int n = 0; n < 4; ++n) {
    const CoreMac mac{Core_GetMacWord(n, 0), Core_GetMacWord(n, 1), Core_GetMacWord(n, 2)};
    w.ComboBoxes[static_cast<std::size_t>(n)]->SetText(CoreMac_IsZero(mac) ? "NO CORE" : CoreMac_Text(mac));
  }
}

// ---- The core controls ----

namespace {

CoreMac ExpectedMac(int core) { return {Core_GetMacWord(core, 0), Core_GetMacWord(core, 1), Core_GetMacWord(core, 2)}; }

void SetExpectedMac(int core, const CoreMac& mac) {
  for (int w = 0; w < 3; ++w) Core_SetMacWord(core, w, mac[static_cast<std::size_t>(w)]);
}

// 16 x 16 item pictures: a device found on the network, a stored record; none for "NO CORE".
plat::gfx::Image ItemPicture(int image) {
  plat::gfx::Image picture(16, 16, 0);
  if (image < 0) return picture;
  const plat::gfx::Rgb ink = image == 0 ? plat::gfx::Rgb{100, 159, 100} : plat::gfx::Rgb{83, 136, 216};
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x) {
      // The lamp keeps pixels whose squared distance from (7.5, 7.5) is at most 22: (3, 7) gives
      // 20.5 and stays, the corner (3, 3) gives 40.5 and is skipped.
      const bool edge = x == 3 || x == 12 || y == 3 || y == 12;
      // A found device is a round lamp; a stored record a square with its label line.
      if (image == 0 && (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) > 22) continue;
      picture.Set(x, y, edge || (image == 1 && y == 6) ? plat::gfx::Rgb{7, 8, 10}.ToPixel() : ink.ToPixel());
    }
  return picture;
}

// Each combo box keeps a pointer to its list, so the lists live at namespace scope and must
// outlast the boxes' use of them.
std::array<plat::ui::ImageList, 4> g_item_pictures{plat::ui::ImageList(16, 16), plat::ui::ImageList(16, 16),
                                                   plat::ui::ImageList(16, 16), plat::ui::ImageList(16, 16)};

void CoreConfig_Fill(plat::ui::ComboBox& combo, int n) {
  plat::ui::ImageList& pictures = g_item_pictures[static_cast<std::size_t>(n)];
  combo.items.clear();
  pictures.Clear();
  for (const CoreConfigItem& item : CoreConfig_Items()) {
    combo.items.push_back(item.text);
    // One picture is added per entry, even a blank one, so that picture and text indices stay in
    // step.
    pictures.Add(ItemPicture(item.image));
  }
  combo.images = &pictures;
}

}  // namespace

// Connects the handlers and builds the legend. The box number is captured by value, since the loop
// variable is gone when a handler runs. Legend must already exist, as it is the parent of the
// lamps and texts made here.
void TFWindowPATCH::BindCoreControls() {
  for (int n = 0; n < 4; ++n) {
    plat::ui::ComboBox& combo = *ComboBoxes[static_cast<std::size_t>(n)];
    combo.editable = true;
    combo.on_change = [this, n] { ComboBox1Click(n); };
    combo.on_drop_down = [this, n] { ComboBox1DropDown(n); };
    combo.on_enter = [this, n] { ComboBox1Enter(n); };
    combo.on_exit = [this, n] { ComboBox1Exit(n); };
    combo.on_key_down = [this, n](int& key, unsigned shift) { ComboBox1KeyDown(n, key, shift); };
    plat::ui::Edit& alias = *Aliases[static_cast<std::size_t>(n)];
    alias.SetMaxLength(16);
    alias.on_exit = [this, n] { Edit1Exit(n); };
    alias.on_key_down = [this, n](int& key, unsigned shift) { Edit1KeyDown(n, key, shift); };
    BtSaves[static_cast<std::size_t>(n)]->on_click = [this, n] { BtSave1Click(n); };
  }
  Timer1.on_timer = [this] { Timer1Timer(); };
  const char* texts[3] = {"Status OK", "Connected, invalid data or no lock", "No unit"};
  for (int k = 0; k < 3; ++k) {
    LegendLamps[static_cast<std::size_t>(k)] = std::make_unique<plat::ui::Image>(Legend.get());
    LegendLamps[static_cast<std::size_t>(k)]->SetBounds(plat::ui::Rect{8, 8 + 16 * k, 16, 16 + 16 * k});
    LegendTexts[static_cast<std::size_t>(k)] = std::make_unique<plat::ui::Label>(Legend.get());
    LegendTexts[static_cast<std::size_t>(k)]->SetCaption(texts[k]);
    LegendTexts[static_cast<std::size_t>(k)]->SetBounds(plat::ui::Rect{24, 5 + 16 * k, 300, 19 + 16 * k});
  }
}

void TFWindowPATCH::ComboBox1Click(int n) {
  (void)n;
  // Leaving the box makes the choice (ComboBox1Exit).
  FocusMain();
}

void TFWindowPATCH::ComboBox1DropDown(int n) {
  if (n < 0 || n >= 4) return;
  // The list is rebuilt at each opening, so it shows the items as they stand at that moment.
  CoreConfig_Fill(*ComboBoxes[static_cast<std::size_t>(n)], n);
}

void TFWindowPATCH::ComboBox1Enter(int n) {
  if (n < 0 || n >= 4) return;
  ComboBoxes[static_cast<std::size_t>(n)]->dropped_width = 260;
}

// Commits the text of the box. "NO CORE" clears the address and all ten board kinds of the unit;
// otherwise the text is parsed, checked against the other cores and stored. The reconnect is
// requested in each of these cases, even after a cancelled question.
void TFWindowPATCH::ComboBox1Exit(int n) {
  if (n < 0 || n >= 4) return;
  const std::string text = ComboBoxes[static_cast<std::size_t>(n)]->Text();
  const int unit = n + 2;
  if (text == "NO CORE") {
    SetExpectedMac(n, {});
    for (int slot = 0; slot < kDeviceSlots; ++slot) State_SetAt(StateKey::BoardTable, slot, unit, 0, 0);
  } else {
    const CoreMac mac = CoreMac_Parse(text);
    bool abandoned = false;
    if (!CoreMac_IsZero(mac)) {
      // An address may belong to one core only. OK takes it from the other core; Cancel ends the
      // search and leaves this core's address as it was. The zero address means no core and may
      // repeat, so it skips the check.
      for (int other = 0; other < 4 && !abandoned; ++other) {
        if (other == n || ExpectedMac(other) != mac) continue;
        if (MsgBox_OkCancel("CORE " + std::to_string(other + 1) + " has this MAC adress, Replace it", 1) == 1)
          SetExpectedMac(other, {});
        else
          abandoned = true;
      }
    }
    if (!abandoned) {
      SetExpectedMac(n, mac);
      // A nonzero result refreshes the name, but only in an alias box that is showing this unit at
      // present.
      if (CoreConfig_Apply(mac[0], mac[1], mac[2], n) != 0)
        for (int k = 0; k < 4; ++k)
          if (g_alias_unit[static_cast<std::size_t>(k)] == unit) Aliases[static_cast<std::size_t>(k)]->SetText(UnitName(unit));
    }
  }
  // Rewrites all four boxes from the stored addresses: a cancelled entry gets its old text back
  // and a core that lost its address shows "NO CORE".
  Patch_ShowCoreMacs();
  Core_RequestReconnect(n);
  StatusBar_DrawLinkLamps(1);
}

void TFWindowPATCH::ComboBox1KeyDown(int n, int& key, unsigned shift) {
  (void)shift;
  if (n < 0 || n >= 4) return;
  plat::ui::ComboBox& combo = *ComboBoxes[static_cast<std::size_t>(n)];
  if (key == plat::ui::key::kReturn || key == plat::ui::key::kEscape) {
    // Return and Escape take the same path: the box is disabled here and Timer1Timer enables it
    // again.
    combo.SetEnabled(false);
    Timer1.SetEnabled(true);
    return;
  }
  if (key != plat::ui::key::kDelete || combo.Text() == "NO CORE") return;
  const CoreMac mac = CoreMac_Parse(combo.Text());
  std::string alias;
  // A negative index means no stored record for this address; then nothing is asked or deleted.
  if (const int index = CoreConfig_Find(mac[0], mac[1], mac[2], &alias); index >= 0) {
    // The question takes the focus; that is no choice.
    auto exit = std::move(combo.on_exit);
    // A moved-from handler is not guaranteed to be empty, so it is cleared explicitly.
    combo.on_exit = nullptr;
    const int answer = MsgBox_OkCancel("Delete " + alias + " config", 1);
    combo.on_exit = std::move(exit);
    if (answer == 1) CoreConfig_Clear(index);
  }
  // The stored addresses go back into the boxes before the focus moves, so an exit handler reads
  // those and not a half-typed text.
  Patch_ShowCoreMacs();
  FocusMain();
}

void TFWindowPATCH::Timer1Timer() {
  for (auto& c : ComboBoxes) c->SetEnabled(true);
  // The timer stops itself, so each key press gives a single re-enable.
  Timer1.SetEnabled(false);
}

void TFWindowPATCH::Edit1Exit(int k) {
  if (k < 0 || k >= 4) return;
  // Drops whatever was not confirmed with Return. After Return the name is already stored, so the
  // same reload shows the new one.
  Aliases[static_cast<std::size_t>(k)]->SetText(UnitName(g_alias_unit[static_cast<std::size_t>(k)]));
}

void TFWindowPATCH::Edit1KeyDown(int k, int& key, unsigned shift) {
  (void)shift;
  if (k < 0 || k >= 4) return;
  const int unit = g_alias_unit[static_cast<std::size_t>(k)];
  if (key == plat::ui::key::kReturn) {
    ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, unit, 0, Aliases[static_cast<std::size_t>(k)]->Text());
    // Only cores have a tab of their own: unit 2 relabels tab 1, while the names of the two racks
    // change no tab.
    if (unit > 1) {
      const std::string name = UnitName(unit);
      PatchFader->SetOngletLabel(unit - 1, name.empty() ? "CORE" + std::to_string(unit - 1) : name);
    }
  }
  if (key == plat::ui::key::kReturn || key == plat::ui::key::kEscape) FocusMain();
}

void TFWindowPATCH::BtSave1Click(int n) {
  if (n < 0 || n >= 4) return;
  CoreConfig_Save(n + 2, Aliases[static_cast<std::size_t>(n)]->Text());
}

// The engine's board and EtherSound findings reach the patch window.
namespace {
// The lambda is called on the spot during static initialisation, which installs both hooks without
// a call from the window code.
const bool g_engine_patch_here = [] {
  EngineUiHooks& h = EngineUi_Hooks();
  h.boards_read = Patch_UpdateLineLinks;
  h.core_macs_changed = Patch_ShowCoreMacs;
  return true;
}();
}  // namespace
