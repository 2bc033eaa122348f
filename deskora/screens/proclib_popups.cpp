// What the operator sees of the processing library: the name question of a store, the
// preferences popup that recalls a preset, and the popup that deletes one.
#include "deskora/screens/proclib_popups.h"

#include <algorithm>
#include <array>
#include <string>

#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/held_page.h"
#include "deskora/model/io_names.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_copy.h"
#include "deskora/model/proclib.h"
#include "deskora/model/selection.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/text_entry.h"

using namespace proclib;

namespace {

constexpr int kList = 0;
constexpr int kListFont = 1;
constexpr int kListRows = 13;
constexpr int kRowHeight = 20;
constexpr int kLabelFont = 1;
constexpr int kLabelColour = 25;
constexpr int kNameLength = 8;

// The preferences popup's section boxes, in their order on the page, with the event that
// toggles each (0: none).
struct Section {
  int flag;
  const char* text;
  int event;
};
constexpr Section kSections[] = {{copyflag::kDelay, "Delay", 173},     {copyflag::kLowCut, "Low Cut", 172},
                                 {copyflag::kGate, "Gate", 168},       {copyflag::kCompressor, "Compressor", 169},
                                 {copyflag::kEq, "Equalizer", 170},    {copyflag::kGain, "Gain", 0}};

struct PrefsState {
  int bank = kInputBank;
  int selected = 0;
  bool focused = true;
  // Flags set aside while a section is not offered.
  std::uint8_t saved_low_cut = 0;
  std::uint8_t saved_gain = 0;
  bool gain_saved = false;
  // The bank's section choices at the opening, to tell whether the library needs writing.
  std::array<std::uint8_t, kOptionCount> at_open{};
  // The channel the popup opened on, and its page: OK recalls the preset there.
  HeldPage page;
  ProcLibSource into;
};
PrefsState g_prefs;

struct BankState {
  int bank = kInputBank;
  bool focused = true;
};
BankState g_bank;

std::uint8_t& Flag(int bank, int flag) { return ProcLib_BankOptions(bank)[flag]; }

void FillList(int bank, int first, int selection) {
  const int count = std::max(ProcLib_PresetCount(bank) - first, 0);
  List_Setup(kList, 20, 40, selection, count, kListRows, kRowHeight, 200, kListFont, 0, 0);
  for (int i = 0; i < count; ++i) List_SetItemText(kListItemText, kList, i, ProcLib_PresetName(bank, first + i));
  List_Redraw(kList);
}

// Gain is offered only for a preset stored from an input of the selected input's board.
void ApplyGainRule(int preset) {
  std::uint8_t& gain = Flag(kInputBank, copyflag::kGain);
  const ProcLibGainRecord& record = ProcLib_Library().gains[static_cast<std::size_t>(std::clamp(preset, 0, kPresets - 1))];
  const int stored = dk::LoadI32(record.data() + kGainBoardType);
  const bool offered = stored != 0 && stored == IoName_InputKindOfInput(Sel_GetOutput());
  if (!offered && gain != kNotOffered) {
    g_prefs.saved_gain = gain;
    g_prefs.gain_saved = true;
    gain = kNotOffered;
  } else if (offered && gain == kNotOffered && g_prefs.gain_saved) {
    gain = g_prefs.saved_gain;
  }
  CheckBox_InvalidateAll();
}

// SELECT ALL and UNSELECT ALL leave the sections that are not offered alone, so that a
// gain never reaches an input of another board.
void SetAllOffered(int bank, std::uint8_t value) {
  std::uint8_t* flags = ProcLib_BankOptions(bank);
  for (int f = 0; f < kOptionCount; ++f)
    if (flags[f] != kNotOffered) flags[f] = value;
  CheckBox_InvalidateAll();
}

}  // namespace

int ProcLib_StorePreset() {
  if (Sel_GetTarget(2) != 1) {
    MsgBox_Ok("No processing on channel", 0);
    return 0;
  }
  // The channel stored is the one selected as the name entry opens, on its page, and its bank
  // goes with it: the entry runs passes, under which another page may be recalled.
  const HeldPage held = HeldPage::Current();
  ProcLibSource from = ProcLib_SelectedSource();
  const int bank = ProcLib_CurrentBank();
  const int page = from.page;
  const int strip = State_Get(StateKey::CurrentStrip);
  std::string name = Page_GetText(page, PageSection::Strips, strip, PageField::ShortName);
  const bool drives_mix = Topology_Query(page, strip, stripq::kActsOnMix) == 1;
  if (drives_mix && Sel_GetProcChannel() != 400) {
    name = Page_GetText(page, PageSection::ProcChannels, Sel_GetProcChannel(), PageField::ShortName);
  } else if (!drives_mix && Sel_GetOutput() != 400) {
    name = Page_GetText(page, PageSection::IoChannels, Sel_GetOutput(), PageField::ShortName);
  }
  for (;;) {
    if (Popup_EnterText("Enter library name", name, kNameLength, 1) != 1) return 0;
    // The entry ran the main loop: the bank's names are looked at again.
    const auto find = [&] {
      for (int p = 1; p < ProcLib_PresetCount(bank); ++p)
        if (ProcLib_PresetName(bank, p) == name) return p;
      return 0;
    };
    if (find() == 0) {
      // A full bank takes no new name; the name typed stays for another try (an existing
      // preset's name overwrites it).
      if (ProcLib_PresetCount(bank) >= kMaxCount) {
        MsgBox_Ok("The processing library is full: delete a bank first", 0);
        continue;
      }
      from.page = held.Row("nothing is stored");
      if (from.page < 0) return 0;
      ProcLib_AddPreset(bank, name, from);
      return 1;
    }
    if (MsgBox_OkCancel("Overwrite processing", 1) != 1) return 0;
    const int preset = find();
    if (preset == 0) return 0;
    from.page = held.Row("nothing is stored");
    if (from.page < 0) return 0;
    ProcLib_OverwritePreset(bank, preset, name, from);
    return 1;
  }
}

void ProcLib_DeletePreset() {
  if (ProcLib_PresetCount(ProcLib_CurrentBank()) < 2) {
    MsgBox_Ok("No processing bank to delete", 0);
    return;
  }
  Popup_Open(kPopupLibraryBank);
}

// ---- Preferences popup (type 6) ----

void ProcLib_PrefsOpen() {
  g_prefs = PrefsState{};
  g_prefs.page = HeldPage::Current();
  g_prefs.into = ProcLib_SelectedSource();
  g_prefs.bank = ProcLib_CurrentBank();
  g_prefs.selected = ProcLib_CurrentPreset(g_prefs.bank);
  std::copy_n(ProcLib_BankOptions(g_prefs.bank), kOptionCount, g_prefs.at_open.begin());
  Popup_DrawMessage(kPopupLibraryLoad, "");
  Draw_FramedLabel(240, 40, 140, 175, 7, kLabelColour, "Preferences");
  FillList(g_prefs.bank, 0, g_prefs.selected);
  if (g_prefs.bank == kOutputBank) {
    g_prefs.saved_low_cut = Flag(kOutputBank, copyflag::kLowCut);
    g_prefs.saved_gain = Flag(kOutputBank, copyflag::kGain);
    Flag(kOutputBank, copyflag::kLowCut) = kNotOffered;
    Flag(kOutputBank, copyflag::kGain) = kNotOffered;
  } else {
    ApplyGainRule(g_prefs.selected);
  }
  Button_InvalidateAll();
  CheckBox_InvalidateAll();
}

void ProcLib_PrefsRun() {
  const int bank = g_prefs.bank;
  g_prefs.focused = List_Run(kList, g_prefs.focused, InputEvent_GetCode());
  const int selected = List_GetProperty(kListSelection, kList);
  if (selected != g_prefs.selected) {
    g_prefs.selected = selected;
    if (bank == kInputBank) ApplyGainRule(selected);
  }
  for (int i = 0; i < 6; ++i) {
    const Section& s = kSections[i];
    CheckBox_RunBound(i, 255, 60 + 25 * i, &Flag(bank, s.flag), s.text, kLabelFont, s.event, 0, 0);
  }
  if (Button_Run(0, 240, 230, 140, 22, 0, "SELECT ALL", 0, 0, 0)) SetAllOffered(bank, 1);
  if (Button_Run(1, 240, 262, 140, 22, 0, "UNSELECT ALL", 0, 0, 0)) SetAllOffered(bank, 0);
  switch (Popup_ButtonRow(1)) {
    case 1: {
      ProcLibSource into = g_prefs.into;
      into.page = g_prefs.page.Row("nothing is recalled");
      if (into.page >= 0) ProcLib_Recall(bank, g_prefs.selected, into);
      Popup_Close();
      break;
    }
    case 2:
      Popup_Close();
      break;
    default:
      break;
  }
}

void ProcLib_PrefsClose() {
  if (g_prefs.bank == kOutputBank) {
    Flag(kOutputBank, copyflag::kLowCut) = g_prefs.saved_low_cut;
    Flag(kOutputBank, copyflag::kGain) = g_prefs.saved_gain;
  } else if (Flag(kInputBank, copyflag::kGain) == kNotOffered && g_prefs.gain_saved) {
    Flag(kInputBank, copyflag::kGain) = g_prefs.saved_gain;
  }
  // The choices are the library's: kept on disk as the bank menus keep it.
  if (!std::equal(g_prefs.at_open.begin(), g_prefs.at_open.end(), ProcLib_BankOptions(g_prefs.bank))) ProcLib_Save("");
}

// ---- Delete popup (type 7) ----

void ProcLib_BankOpen() {
  g_bank = BankState{};
  g_bank.bank = ProcLib_CurrentBank();
  Popup_DrawMessage(kPopupLibraryBank, "");
  FillList(g_bank.bank, 1, 0);
  Button_InvalidateAll();
}

void ProcLib_BankRun() {
  g_bank.focused = List_Run(kList, g_bank.focused, InputEvent_GetCode());
  switch (Popup_ButtonRow(1)) {
    case 1:
      if (List_GetProperty(kListCount, kList) > 0) {
        ProcLib_DeleteAt(g_bank.bank, List_GetProperty(kListSelection, kList) + 1);
        ProcLib_Save("");
      }
      Popup_Close();
      break;
    case 2:
      Popup_Close();
      break;
    default:
      break;
  }
}
