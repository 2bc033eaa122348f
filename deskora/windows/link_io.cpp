/*
 * Edits link groups on a grid with input links on the left, output links on the right, a row for
 * each channel and the link options below. LinkIO_Register gives the screen system the enter, run
 * and leave functions. Entering works out devices and sizes from the chosen pair and lays out the
 * grid; each run refills the cells from the model, lets the grid handle input and acts on the
 * event it returns. A toggle changes the model, and the next run shows it. LinkIO_S keeps the pair
 * and the cursor between visits.
 */
#include "deskora/windows/link_io.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/model/console_state.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/screens/routing_grid.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"

namespace {

constexpr int kPage = -2;  // the current page
constexpr int kLinks = 40;
// Columns 0 to 39 are the input links, 40 is the gap and 41 to 80 are the output links, so output
// link 0 is in column 41.
constexpr int kColumns = 81, kGap = 40, kOutFirst = 41;
constexpr int kLeft = 157, kPitch = 6;
constexpr int kWindowTop = 45;
constexpr int kEmpty = 22, kOn = 31, kNotAvailable = 255;
constexpr std::int32_t kUsedHeader = 48310;
// The group value of a channel without a link. It lies outside 0 to 39, so Fill lights no cell for
// it.
constexpr int kNone = 255;
constexpr int kEventAgain = 165, kEventFader = 192;
const char* const kInParams[2] = {"GAIN", "48V"};
const char* const kOutParams[6] = {"GAIN", "DELAY", "GATE", "COMP", "EQU", "MUTE"};
constexpr int kTabGroups[4] = {56, 57, 60, 61};

std::unique_ptr<TFWINDOWLinkIO> g_window;

plat::ui::Rect Box(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
plat::gfx::Rgb Bgr(std::uint32_t v) { return plat::gfx::Rgb::FromColorRef(v); }

// The limit of 64 keeps the grid at 64 + 8 = 72 rows or fewer, well within the 8-bit row numbers
// it takes.
int Capacity(int device) { return std::clamp(ShowCfg_Get(ShowCfgKey::Capacity, device), 0, 64); }
// Line and DIO inputs have no links of their own.
bool InputsUnavailable(const LinkIoState& s) { return s.in_device == 5 || s.in_device == 6; }
bool OutputsGainOnly(const LinkIoState& s) { return s.out_device == 1 || s.out_device == 2; }
int LinkOf(int device, int channel) { return PageObj_Get(kPage, device, channel, objfield::kLinkGroup); }

// Input and output options sit under different state keys, each with its own fixed second index.
// Toggle writes with the same indexes and has to stay in step with this.
int Flag(bool output, int param, int link) {
  return output ? State_GetAt(StateKey::ProcLinkOptions, param, 22, link)
                : State_GetAt(StateKey::IoLinkOptions, param, 21, link);
}

std::string Name(int device, int channel) { return PageObj_GetText(kPage, device, channel, objfield::kShortName); }

// The range test comes before the casts, where a column of -1 would turn into 255.
void Cell(int column, int row, int code) {
  if (column < 0 || column >= kColumns || row < 0 || row >= kGridRows) return;
  Grid_SetCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(code));
}

std::string Format(const char* format, const std::string& a, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, a.c_str(), n);
  return text;
}

void FillInfo() {
  const LinkIoState& s = LinkIO_S();
  TFWINDOWLinkIO& w = FWINDOWLinkIO();
  if (!w.Memo1->visible()) return;
  // Where the cursor goes: the grid paints it there on its next run.
  const int column = Grid_GetPointedColumn(), row = Grid_GetPointedRow();
  const bool output = column > kGap - 1;
  const int link = output ? column - kOutFirst : column;
  // The gap column belongs to no link, so the box keeps the text it had.
  if (column == kGap || link < 0 || link >= kLinks) return;
  const std::string side = output ? "Output" : "Input";
  const std::string link_text = Format("Link %s %02d", side, link + 1);
  std::string lines[4];
  int height = 55;
  if (row < s.channels) {
    const int device = output ? s.out_device : s.in_device;
    lines[0] = side + " " + Name(device, row);
    lines[1] = PageObj_GetText(kPage, device, row, objfield::kLongName);
    lines[2] = IoName_PatchPointText(device, row, 5) + " ";
    lines[3] = link_text;
  } else {
    // Two separator rows follow the channels: with 64 channels, row 66 is parameter 0, GAIN. Rows
    // 64 and 65 give -2 and -1, which leave the first line empty.
    const int param = row - s.channels - 2;
    const int count = output ? 6 : 2;
    lines[0] = param >= 0 && param < count ? (output ? kOutParams[param] : kInParams[param]) : "";
    lines[1] = "Link parameter";
    lines[2] = link_text;
    lines[3] = link_text;
    height = 43;
  }
  const std::string text = " " + lines[0] + " \n " + lines[1] + " \n " + lines[2] + " \n " + lines[3];
  w.Memo1->SetHeight(height);
  w.Label6->SetHeight(height - 3);
  // This runs on every pass, so the caption is set only when its text has changed.
  if (w.Label6->caption() != text) w.Label6->SetCaption(text);
}

void Fill() {
  const LinkIoState& s = LinkIO_S();
  const int rows = s.channels + 8;
  // Starting from an empty grid means that a link removed from the model disappears without a
  // record of what was lit before.
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < rows; ++r) Cell(c, r, kEmpty);
  // Each channel's link once, then the cells from it.
  std::array<bool, kLinks> in_used{}, out_used{};
  if (InputsUnavailable(s)) {
    for (int link = 0; link < kLinks; ++link)
      for (int r = 0; r < rows; ++r) Cell(link, r, kNotAvailable);
  } else {
    for (int r = 0; r < s.channels; ++r) {
      const int link = LinkOf(s.in_device, r);
      if (link < 0 || link >= kLinks) continue;
      Cell(link, r, kOn);
      in_used[static_cast<std::size_t>(link)] = true;
    }
    for (int p = 0; p < 6; ++p)
      for (int link = 0; link < kLinks; ++link) {
        const int flag = Flag(false, p, link);
        if (flag == 1) Cell(link, s.channels + 2 + p, kOn);
        if (flag == 255) Cell(link, s.channels + 2 + p, kNotAvailable);
      }
  }
  // The number of channel rows comes from the input device, so further outputs have no row to
  // appear in. With 32 inputs and 48 outputs, the first 32 outputs are shown.
  for (int r = 0; r < std::min(s.channels, s.out_channels); ++r) {
    const int link = LinkOf(s.out_device, r);
    if (link < 0 || link >= kLinks) continue;
    Cell(kOutFirst + link, r, kOn);
    out_used[static_cast<std::size_t>(link)] = true;
  }
  for (int p = 0; p < 6; ++p)
    for (int link = 0; link < kLinks; ++link) {
      // These devices keep row 0, GAIN, and show the other five output options as not available.
      if (OutputsGainOnly(s) && p != 0)
        Cell(kOutFirst + link, s.channels + 2 + p, kNotAvailable);
      else if (Flag(true, p, link) == 1)
        Cell(kOutFirst + link, s.channels + 2 + p, kOn);
    }
  // A column header is coloured as soon as one channel uses the link, separately for inputs and
  // outputs.
  for (int link = 0; link < kLinks; ++link) {
    Grid_SetColumnColour(static_cast<std::uint8_t>(link), in_used[static_cast<std::size_t>(link)] ? kUsedHeader : kGridNoColour);
    Grid_SetColumnColour(static_cast<std::uint8_t>(kOutFirst + link),
                         out_used[static_cast<std::size_t>(link)] ? kUsedHeader : kGridNoColour);
  }
  FillInfo();
}

void DrawLegends() {
  const LinkIoState& s = LinkIO_S();
  if (s.in_device == 6) return;
  const int device = s.bank == 0 ? s.in_device : s.out_device;
  // One legend for each full group of eight channels, drawn for the device whose half of the grid
  // holds the cursor.
  for (int g = 0; g < s.channels / 8; ++g) Grid_DrawLegend(static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(device));
}

// Switches one cell in the model. A channel holds a single link number, so a click elsewhere in
// its row moves it: with the channel in link 3, a click on link 7 stores 7, and a second click
// there stores 255.
void Toggle(int column, int row) {
  const LinkIoState& s = LinkIO_S();
  if (column == kGap || column < 0 || column >= kColumns) return;
  const bool output = column > kGap - 1;
  const int link = output ? column - kOutFirst : column;
  // The separator rows, s.channels and s.channels + 1, match neither branch and change nothing.
  if (row > s.channels + 1) {
    const int param = row - s.channels - 2;
    const int value = Flag(output, param, link) == 0 ? 1 : 0;
    if (output)
      State_SetAt(StateKey::ProcLinkOptions, param, 22, link, value);
    else
      State_SetAt(StateKey::IoLinkOptions, param, 21, link, value);
  } else if (row < s.channels) {
    const int device = output ? s.out_device : s.in_device;
    PageObj_Set(kPage, device, row, objfield::kLinkGroup, LinkOf(device, row) == link ? kNone : link);
  }
}

// The pointer follows the fader selected on the surface to its input or output.
void FollowFader(int strip) {
  LinkIoState& s = LinkIO_S();
  // Must come first: the target, input and output read below are those of the strip selected here.
  Strip_SelectChannel(strip, 0);
  int column = Grid_GetPointedColumn();
  if (Sel_GetTarget(0) == 5) {
    const int input = Sel_GetOutput();
    if (input >= 0 && input < s.channels && input != 400) {
      Grid_SetPointedRow(input);
      // A pointer already in the input half keeps its column, so the same link stays under it;
      // from the gap or the output half it goes to the first input link.
      if (column > kGap - 1) Grid_SetPointedColumn(0);
    }
    return;
  }
  const int output = Sel_GetProcChannel();
  if (output >= 0 && output < s.out_channels && output != 400) {
    Grid_SetPointedRow(output);
    if (column < kGap) Grid_SetPointedColumn(kOutFirst);
  }
}

}  // namespace

TFWINDOWLinkIO::TFWINDOWLinkIO() {
  SetCaption("FWINDOWLinkIO");
  Onglet1 = std::make_unique<TOnglet>(this);
  Onglet1->name = "Onglet1";
  Onglet1->SetNbOnglet(7);
  Onglet1->SetLarg(95);
  Onglet1->SetBounds(Box(70, 0, Onglet1->Width(), Onglet1->Height()));
  const char* labels[7] = {"KAVI", "DSP LINE", "DIO1", "CORE1", "CORE2", "CORE3", "CORE4"};
  for (int k = 0; k < 7; ++k) Onglet1->SetOngletLabel(k, labels[k]);
  for (int k = 3; k < 7; ++k) Onglet1->SetColorLabelEnabled(k, true);
  Onglet1->SetOngletSelect(0);
  Onglet1->on_onglet_click = [this](TOnglet&, int tab) { Onglet1OngletClick(tab); };
  Memo1 = std::make_unique<plat::ui::Panel>(this);
  Form_NameControl(Memo1.get(), "Memo1");
  Memo1->SetBounds(Box(4, 495 - kWindowTop, 140, 55));
  Label6 = std::make_unique<plat::ui::Label>(Memo1.get());
  Label6->word_wrap = true;
  Label6->SetBounds(Box(1, 1, 138, 52));
}

void TFWINDOWLinkIO::Onglet1OngletClick(int tab) {
  LinkIoState& s = LinkIO_S();
  if (tab < 0 || tab >= static_cast<int>(kLinkIoPairs.size())) return;
  s.pair = tab;
  s.in_device = kLinkIoPairs[static_cast<std::size_t>(tab)].in;
  s.out_device = kLinkIoPairs[static_cast<std::size_t>(tab)].out;
  // Re-entering runs LinkIO_Enter, which works out the channel counts, labels and grid for the new
  // pair.
  Screen_ForceReenter();
}

LinkIoState& LinkIO_S() {
  static LinkIoState s;
  return s;
}

void LinkIO_Create() {
  if (!g_window) {
    g_window = std::make_unique<TFWINDOWLinkIO>();
    g_window->SetVisible(false);
  }
}

void LinkIO_Destroy() {
  g_window.reset();
  // The state is a static that outlives the window, so it is set back to its defaults by hand.
  LinkIO_S() = LinkIoState{};
}

TFWINDOWLinkIO& FWINDOWLinkIO() {
  LinkIO_Create();
  return *g_window;
}

void LinkIO_Register() { Screen_Register(kScreenLinkIo, {LinkIO_Enter, LinkIO_Run, LinkIO_Leave}); }

void LinkIO_Enter() {
  LinkIoState& s = LinkIO_S();
  TFWINDOWLinkIO& w = FWINDOWLinkIO();
  s.in_device = kLinkIoPairs[static_cast<std::size_t>(s.pair)].in;
  s.out_device = kLinkIoPairs[static_cast<std::size_t>(s.pair)].out;
  s.channels = Capacity(s.in_device);
  s.out_channels = Capacity(s.out_device);
  s.top = kWindowTop + w.Onglet1->Height() + 4 + (s.in_device == 5 ? 288 : 0);
  Desk_SetLed(0, 1);
  Screen_DrawFrame("LINK IO");
  // Two rows between the channels and the parameters, and six output parameters.
  const int rows = s.channels + 8;
  for (int k = 3; k < 7; ++k) {
    // Tabs 3 to 6 read the name entries 2 to 5. An empty name falls back to CORE1 to CORE4: tab 3
    // reads entry 2 and becomes CORE1.
    const std::string name = ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, k - 1, 0, "");
    w.Onglet1->SetOngletLabel(k, name.empty() ? "CORE" + std::to_string(k - 2) : name);
    w.Onglet1->SetColorLabel(k, Bgr(Draw_KindSwatchColour(kTabGroups[k - 3])));
  }
  w.Onglet1->SetOngletSelect(s.pair);
  // The saved row may come from a pair with more channels or from an option row; either way the
  // cursor starts again at the first channel.
  if (s.cursor_row >= s.channels) s.cursor_row = 0;
  s.cursor_column = std::clamp(s.cursor_column, 0, kColumns - 1);
  Grid_Setup(kColumns, static_cast<std::uint8_t>(rows), kLeft, s.top, static_cast<std::uint8_t>(s.cursor_column),
             static_cast<std::uint8_t>(s.cursor_row), kPitch, kPitch, 1, 0, Grid_HitSideLabels);
  Grid_DisableColumn(kGap, 0);
  Grid_DisableRow(static_cast<std::uint8_t>(s.channels));
  Grid_DisableRow(static_cast<std::uint8_t>(s.channels + 1));
  for (int r = 0; r < s.channels; ++r) {
    Grid_SetRowLabel(0, static_cast<std::uint8_t>(r), Name(s.in_device, r));
    // Rows beyond the output device's channels get an empty label on the output side.
    Grid_SetRowLabel(1, static_cast<std::uint8_t>(r), r < s.out_channels ? Name(s.out_device, r) : std::string());
  }
  for (int c = 0; c < kLinks; ++c) {
    char label[8];
    std::snprintf(label, sizeof label, "%02d", c + 1);
    Grid_SetColumnLabel(static_cast<std::uint8_t>(c), label);
    Grid_SetColumnLabel(static_cast<std::uint8_t>(kOutFirst + c), label);
  }
  for (int p = 0; p < 2; ++p) Grid_SetRowLabel(0, static_cast<std::uint8_t>(s.channels + 2 + p), kInParams[p]);
  for (int p = 0; p < 6; ++p) Grid_SetRowLabel(1, static_cast<std::uint8_t>(s.channels + 2 + p), kOutParams[p]);
  // Bank 0 shows the input names beside the rows and bank 1 the output names, following the half
  // that holds the cursor.
  s.bank = s.cursor_column > kGap ? 1 : 0;
  Grid_SetRowLabelSide(s.bank);
  DrawLegends();
  Grid_ClearMarker();
  w.Memo1->SetVisible(true);
  w.OpenWindow();
  FillInfo();
}

void LinkIO_Run() {
  LinkIoState& s = LinkIO_S();
  // Read before Grid_Run, which can move the cursor; the old row is needed to take the highlight
  // off its header.
  const int previous_row = Grid_GetCursorRow();
  s.cursor_column = Grid_GetCursorColumn();
  Fill();
  const int event = Grid_Run();
  const int column = Grid_GetCursorColumn(), row = Grid_GetCursorRow();
  switch (event) {
    case kGridMoved: {
      if (s.in_device != 6) {
        if (previous_row < s.channels) Grid_DrawRowHeader(static_cast<std::uint8_t>(previous_row), 0);
        if (row < s.channels) Grid_DrawRowHeader(static_cast<std::uint8_t>(row), 1);
      }
      const int bank = column > kGap - 1 ? 1 : 0;
      // Crossing between the halves changes the names beside every row, so the whole grid is drawn
      // again. Within one half, redrawing the two headers is enough.
      if (bank != s.bank) {
        s.bank = bank;
        Grid_SetRowLabelSide(bank);
        Grid_RequestFullRedraw();
        DrawLegends();
      }
      break;
    }
    case kGridAct: Toggle(column, row); break;
    case kEventAgain: {
      // Goes to the next pair and wraps from the last to the first; the re-entry then builds the
      // grid for it.
      s.pair = (s.pair + 1) % static_cast<int>(kLinkIoPairs.size());
      Screen_ForceReenter();
      break;
    }
    case kEventFader: FollowFader(InputEvent_GetValue1()); break;
    default: break;
  }
  // Saved on each run because re-entering the screen places the cursor from these two values.
  s.cursor_column = Grid_GetCursorColumn();
  s.cursor_row = Grid_GetCursorRow();
}

int LinkIO_Leave() {
  LinkIoState& s = LinkIO_S();
  Desk_SetLed(0, 0);
  s.cursor_row = Grid_GetCursorRow();
  s.cursor_column = Grid_GetCursorColumn();
  // Tests g_window directly, since FWINDOWLinkIO() would create a window just to close it.
  if (g_window) g_window->CloseWindow();
  return 1;
}
