// The three popups of the shell's own: the about box, the operator lock, the request page.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/access_words.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/proclib.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/system_info.h"
#include "deskora/model/topology.h"
#include "deskora/screens/app_port.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/file_dialog_run.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/text_entry.h"
#include "platform/sys/process.h"
#include "platform/sys/version.h"
#include "platform/ui/message_box.h"

namespace {
constexpr int kFontText = 1;
constexpr int kFontMessage = 131;
constexpr int kWhite = 25;

// ---- About box ----
constexpr std::size_t kTypedMax = 15;
// Holds 15 letters at most, which leaves the last place for the terminator that Append writes
// after each letter. AboutPopup_Run compares the entry with the access words when it is exactly 6
// letters long.
char g_typed[16] = {};
std::size_t g_typed_length = 0;

void ClearTyped() {
  g_typed_length = 0;
  std::fill(std::begin(g_typed), std::end(g_typed), '\0');
}

std::string Typed() { return std::string(g_typed, g_typed_length); }

// With 15 letters already in, a further one is dropped and the entry stays as it was, so the
// terminator is written at index 15 at the furthest.
void Append(char letter) {
  if (g_typed_length >= kTypedMax) return;
  g_typed[g_typed_length++] = letter;
  g_typed[g_typed_length] = '\0';
}

// The software update: the archive is handed to the update script once the show is saved
// and the console shut down; the program then ends.
void StartUpdate(const std::string& title) {
  const std::string file = FileDialog_Run(title, "DESKORA", "*.zip|*.zip", 1, Files_RemovableRoot(), "ZIP");
  if (file.empty()) return;
  // The script is looked up before anything is stopped, so a missing one is reported while the
  // show is still running.
  const auto script = plat::sys::FindProgram("VOZez.bat");
  if (!script.ok()) {
    MsgBox_Ok(script.error(), kMsgIconError);
    return;
  }
  // The quit may not go through, which Show_IsQuitting then reports as 0. From there, as after a
  // failed shutdown, the update is given up and the program keeps running.
  Show_Quit(1);
  if (Show_IsQuitting() == 0) return;
  if (!App_Port().shutdown()) return;
  // The shutdown has succeeded by now, so there is no show to go back to. A script that won't
  // start is reported and the program ends with code 1 instead of 0.
  if (const auto started = plat::sys::StartProgram("VOZez.bat", {file}); !started.ok()) {
    plat::ui::MessageBox(started.error(), "DESKORA");
    App_Port().end_process(1);
    return;
  }
  App_Port().end_process(0);
}

// ---- Lock ----
std::array<std::uint8_t, 3> g_lock_options{};

// ---- Request page ----
RequestState g_request;

int Page() { return Sel_GetPage(); }

// Reduces a page value to 0 or 1. A reading other than 1, 255 included, counts as off, so results
// can be OR-ed together for the LEDs.
int Flag(int page, PageSection section, int index, int field) {
  return Page_Get(page, section, index, static_cast<PageField>(field), 0, 9) == 1 ? 1 : 0;
}

// The input channel patched to processing record `proc`, remote preamp inputs mapped to
// their own channel; 255 when none.
int PatchedInput(int page, int proc) {
  // Inputs 80 to 143 are the remote ones and are looked up once more through their own patch.
  // Input 79 or 144 comes back unchanged, as does a remote one whose group and index don't resolve
  // to section 3.
  int input = Page_Get(page, PageSection::ProcObjects, proc, PageField::Patch);
  if (input >= 80 && input < 144) {
    // A remote preamp's input is patched from its own channel: group and index.
    const int group = Page_Get(page, PageSection::IoChannels, input, PageField::PatchKind);
    const int index = Page_Get(page, PageSection::IoChannels, input, PageField::Patch);
    const ChannelRef ref = Topology_ProcChannel(group, index);
    if (ref.section == 3) input = ref.channel;
  }
  return input;
}

bool IsMixParameter(int p) { return p == 15 || p == 19 || p == 20 || p == 21; }
// The input parameters are the mix ones plus phantom (11), lowcut (35) and lowcut frequency (18).
// The link views 28 and 44 belong to neither set, and UpdateSurface handles them strip by strip.
bool IsInputParameter(int p) { return IsMixParameter(p) || p == 11 || p == 35 || p == 18; }

void ShowName(int parameter) {
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupRequest);
  const int y = g.height / 2 - 20;
  // The names are drawn with a transparent background, so the skin is put back first; otherwise
  // the new name would stand on top of the previous one. The popup is 120 high, which gives y =
  // 120 / 2 - 20 = 40 and the text at 48.
  Draw_Blit(10, 30, g.width, 65, 5, y, kImageSkin);
  struct Name {
    int field;
    const char* text;
  };
  static constexpr Name kNames[] = {{11, "PHANTOM"}, {15, "PHASE"},  {19, "EQUALIZER"},
                                    {20, "GATE"},    {21, "COMPRESSOR"}, {35, "LOWCUT"},
                                    {18, "LOWCUT FREQUENCY"}, {28, "LINK LEVEL"}, {44, "LINK ALL"}};
  for (const Name& n : kNames)
    if (n.field == parameter) Draw_Text(g.width / 2, y + 8, kAlignCentreX, kFontMessage, kWhite, kTransparent, n.text);
}

// Parameters 35 and 18 share LED 24, and 28 and 44 both fall to LED 1, so a change within such a
// pair ends on the same LED.
int Led(int parameter) {
  switch (parameter) {
    case 11: return 25;
    case 15: return 18;
    case 19: return 22;
    case 20: return 19;
    case 21: return 21;
    case 35:
    case 18: return 24;
    default: return 1;
  }
}

// Rebuilds the LEDs, and for parameters 18 and 44 the labels, from the page on each call. Nothing
// is kept between passes, so a change made elsewhere shows on the next one.
void UpdateSurface(int parameter) {
  const int page = Page();
  // Owners 80..83 are counted too; only the 80 faders reach the surface.
  std::array<int, kStripSlots> leds{};
  std::array<std::string, 80> labels;
  const bool lowcut_frequency = parameter == 18;
  if (IsMixParameter(parameter)) {
    for (int m = 0; m < 50; ++m) {
      const int owner = Page_Get(page, PageSection::Mixes, m, PageField::Owner);
      if (owner >= kStripSlots) continue;
      // A mix without a target in the current panel mode comes back with section 255 and counts as
      // off.
      const PageRecordRef target = RequestPopup_MixTarget(m);
      const int on = target.section == 255
                         ? 0
                         : Flag(page, static_cast<PageSection>(target.section), target.index, parameter);
      // A fader that owns several mixes is lit as soon as one of them is on, hence the OR.
      leds[static_cast<std::size_t>(owner)] |= on;
      const int own = Page_Get(page, PageSection::Mixes, m, PageField::SubIndex);
      // While the owner is the selected aux group or master strip, its mixes are also spread over
      // the faders named by their sub-index. There the mix's own state replaces what was collected
      // so far.
      if (own < 80 && (owner == Sel_GetAuxGroupStrip() || owner == Sel_GetMasterStrip()))
        leds[static_cast<std::size_t>(own)] = on;
    }
  }
  if (IsInputParameter(parameter)) {
    // The frequency view lights the LEDs from the lowcut switch (35), since 18 is a value and not
    // a switch; the frequency itself goes to the labels.
    const int field = lowcut_frequency ? 35 : parameter;
    for (int i = 0; i < 105; ++i) {
      const int owner = Page_Get(page, PageSection::Buses, i, PageField::Owner);
      if (owner >= 80) continue;
      const int proc = Page_Get(page, PageSection::Buses, i, PageField::Patch);
      int on = 0;
      // Phantom is read from the input channel, not from the processing record, so the patch has
      // to be followed first. With no input patched (255) the LED stays off.
      if (parameter == 11) {
        const int input = PatchedInput(page, proc);
        on = input < 255 ? Flag(page, PageSection::IoChannels, input, field) : 0;
      } else {
        on = Flag(page, PageSection::ProcObjects, proc, field);
      }
      leds[static_cast<std::size_t>(owner)] |= on;
      const int own = Page_Get(page, PageSection::Buses, i, PageField::SubIndex);
      const bool selected = owner == Sel_GetInputStrip();
      if (own < 80 && selected) leds[static_cast<std::size_t>(own)] = on;
      if (!lowcut_frequency) continue;
      const int step = Page_Get(page, PageSection::ProcObjects, proc, PageField::LowCutFreq);
      const std::string text = step == 255 ? "" : RequestPopup_FormatNumber(LowCut_FrequencyHz(step));
      // A bus without a sub-fader of its own (80 or more) writes its frequency on the owner's
      // label. Otherwise the text goes to the sub-fader, but only while the owner is the selected
      // input strip, and the owner then shows its short name if its back link points to this bus.
      if (own >= 80) {
        labels[static_cast<std::size_t>(owner)] = text;
      } else if (selected) {
        labels[static_cast<std::size_t>(own)] = text;
        if (Page_Get(page, PageSection::Strips, owner, PageField::BackLink) == i)
          labels[static_cast<std::size_t>(owner)] = Page_GetText(page, PageSection::Strips, owner, PageField::ShortName);
      }
    }
  }
  if (parameter == 28 || parameter == 44) {
    for (int s = 0; s < 80; ++s) {
      const int object = Topology_StripObject(page, s);
      const int section = Topology_Query(page, s, stripq::kSection);
      int group = 255;
      if (object != 255 && (section == 1 || section == 2))
        group = Page_Get(page, static_cast<PageSection>(section), object, PageField::LinkGroup);
      // The chosen group was clamped to 0..77 earlier in the same pass, so a strip without a group
      // (255) can't match it and stays dark.
      if (parameter == 28) {
        leds[static_cast<std::size_t>(s)] = group == g_request.link_group ? 1 : 0;
      } else {
        labels[static_cast<std::size_t>(s)] = group == 255 ? "" : RequestPopup_FormatNumber(group);
      }
    }
  }
  for (int f = 0; f < 80; ++f) Desk_SetFaderLed(f, leds[static_cast<std::size_t>(f)]);
  if (lowcut_frequency || parameter == 44)
    for (int f = 0; f < 80; ++f) Desk_SetFaderLabel(f, labels[static_cast<std::size_t>(f)]);
}
}  // namespace

// ---- About box ----

void AboutPopup_Open() {
  Popup_DrawMessage(kPopupAbout, "");
  Draw_Blit(562, 131, 713, 241, 15, 35, kImageSkin);
  static const char* const kLines[] = {"DESKORA",
                                       "Live mixing console",
                                       "Console control software",
                                       "",
                                       "Surface, racks and effects",
                                       "on the console's own network",
                                       ""};
  int y = 35;
  for (const char* line : kLines) {
    Draw_Text(190, y, kAlignLeft, kFontText, kWhite, kTransparent, line);
    y += 15;
  }
  // The seven lines above take 15 pixels each from 35, so this one lands at 140. On the console PC
  // the kernel line follows at 155, for which Popup_GetTitleAndSize makes the box 10 pixels
  // higher.
  Draw_Text(190, y, kAlignLeft, kFontText, kWhite, kTransparent, "KaviDLL:");
  Draw_Text(245, y, kAlignLeft, kFontText, kWhite, kTransparent, VersionDLL());
  if (Screen_Port().is_console_pc()) {
    y += 15;
    char text[160];
    std::snprintf(text, sizeof text, "Kernel version : %s", Sys_GetKernelVersion().c_str());
    Draw_Text(190, y, kAlignLeft, kFontText, kWhite, kTransparent, text);
  }
  ClearTyped();
}

void AboutPopup_Run() {
  const AboutAccessWords words = AccessWords_About();
  const std::string& first = words.setup;
  const std::string& second = words.update;
  const int code = InputEvent_GetCode();
  // Codes 1 to 26 are the letters A to Z, so code 3 gives 'A' + 2 = 'C'.
  if (code >= 1 && code <= 26) {
    const char letter = static_cast<char>('A' + code - 1);
    // The first letter of either word starts the entry again, so a mistyped word can be retried
    // without closing the box. It follows that neither word may contain one of these two letters
    // again after its first place, or it could not be completed.
    if ((!first.empty() && letter == first.front()) || (!second.empty() && letter == second.front())) {
      ClearTyped();
      Append(letter);
    } else if (first.find(letter) != std::string::npos || second.find(letter) != std::string::npos) {
      Append(letter);
    }
  }
  const std::string typed = Typed();
  // A full match only closes the box. What the word does is decided in AboutPopup_Close, which
  // Popup_Close calls.
  if (g_typed_length == 6 && (typed == first || typed == second)) {
    Popup_Close();
    return;
  }
  if (Popup_ButtonRow(0) == 1) Popup_Close();
}

void AboutPopup_Close() {
  // The entry is copied before it is cleared, since the rest of the routine works on the copy.
  // Closing the box with nothing typed ends at the empty test.
  const std::string typed = Typed();
  ClearTyped();
  if (typed.empty()) return;
  const AboutAccessWords words = AccessWords_About();
  if (typed == words.setup) {
    Screen_Request(kScreenSystemSetup);
  } else if (typed == words.update) {
    StartUpdate(typed);
  }
}

std::string AboutPopup_TypedWord() { return Typed(); }

// ---- Lock ----

void LockPopup_Toggle() {
  // With a lock active the password is asked for straight away and the lock popup is not opened;
  // the popup is for setting a lock.
  if (Lock_AnyActive() != 0) {
    LockPopup_Unlock();
  } else {
    Popup_Open(kPopupLock);
  }
}

void LockPopup_Open() {
  Popup_DrawMessage(kPopupLock, "");
  g_lock_options = {};
}

void LockPopup_Run() {
  static const char* const kTexts[] = {"Outputs locked", "Always start on this unmodified file",
                                       "Cannot modify file or page"};
  for (int i = 0; i < 3; ++i)
    CheckBox_RunBound(i, 20, 30 + 30 * i, &g_lock_options[static_cast<std::size_t>(i)], kTexts[i], 3, 0, 0, 0);
  const int answer = Popup_ButtonRow(1);
  // The password is asked for twice, and the lock is set only when both answers agree. Cancelling
  // either question or giving two different words leaves the lock as it was, and in both cases the
  // lock popup closes below.
  if (answer == 1) {
    std::string password;
    std::string confirmed;
    if (Popup_EnterPassword("Enter password", password, 8, 1) == 1 &&
        Popup_EnterPassword("Confirm password", confirmed, 8, 1) == 1) {
      if (password != confirmed) {
        MsgBox_Ok("PASSWORD NOT IDENTICAL", kMsgIconWarning);
      } else {
        Lock_Set(g_lock_options[0], g_lock_options[1], g_lock_options[2], password);
        Screen_ForceReenter();
      }
    }
  }
  // The questions ran passes: close only the lock popup, if it is still up.
  if ((answer == 1 || answer == 2) && Popup_IsOnTop(kPopupLock)) Popup_Close();
}

// Cancelling or a wrong password leaves the lock untouched. The right one clears the three options
// and the password together, then the screen is entered again.
void LockPopup_Unlock() {
  std::string password;
  if (Popup_EnterPassword("Enter password", password, 8, 1) != 1) return;
  if (Lock_CheckPassword(password) == 0) {
    MsgBox_Ok("WRONG PASSWORD", kMsgIconWarning);
    return;
  }
  Lock_Set(0, 0, 0, "");
  Screen_ForceReenter();
}

// ---- Request page ----

RequestState& RequestPopup_State() { return g_request; }

// Pads on the left according to size: 7 becomes two spaces and 7, 80 becomes one space and 80, and
// 1200 gets no space.
std::string RequestPopup_FormatNumber(int n) {
  char text[16];
  if (n < 10) {
    std::snprintf(text, sizeof text, "  %d", n);
  } else if (n < 1000) {
    std::snprintf(text, sizeof text, " %d", n);
  } else {
    std::snprintf(text, sizeof text, "%d", n);
  }
  return text;
}

// Finds the page record that holds a mix's switches in the current panel mode: section 4 through
// the topology in mode 0, section 8 or 9 at the mix's own index in modes 1 and 2. Those two need
// field 37 to be at most 15 and field 36 to be 1. The empty result stands for no target, which
// callers recognise by section 255.
PageRecordRef RequestPopup_MixTarget(int mix) {
  if (mix < 0 || mix >= 50) return {};
  switch (MixScreen_GetPanelMode()) {
    case 0:
      return {4, Topology_MixChannel(Page(), mix)};
    case 1:
      if (PageObj_Get(-2, 23, mix, 37) <= 15 && PageObj_Get(-2, 23, mix, 36) == 1) return {8, mix};
      return {};
    case 2:
      if (PageObj_Get(-2, 24, mix, 37) <= 15 && PageObj_Get(-2, 24, mix, 36) == 1) return {9, mix};
      return {};
    default:
      return {};
  }
}

// Turns a strip into a section and index, then flips the parameter there. Phantom goes through the
// patched input, an input strip through its processing record, and other strips through
// RequestPopup_MixTarget. Parameters 18, 28 and 44 are not switches and return without a change.
void RequestPopup_ToggleStrip(int strip) {
  const int page = Page();
  const int parameter = g_request.parameter;
  PageSection section = PageSection::Header;
  int index = 255;
  if (parameter == 11) {
    const int object = Topology_StripObject(page, strip);
    if (object == 255) return;
    index = PatchedInput(page, Page_Get(page, PageSection::Buses, object, PageField::Patch));
    section = PageSection::IoChannels;
  } else if (IsMixParameter(parameter) || parameter == 35) {
    const int object = Topology_StripObject(page, strip);
    if (object == 255) return;
    if (Topology_Query(page, strip, stripq::kInputType) != 0) {
      section = PageSection::ProcObjects;
      index = Page_Get(page, PageSection::Buses, object, PageField::Patch);
    } else {
      const PageRecordRef target = RequestPopup_MixTarget(object);
      if (target.section == 255) return;
      section = static_cast<PageSection>(target.section);
      index = target.index;
    }
  } else {
    return;
  }
  if (index >= 400) return;
  const int value = Page_Get(page, section, index, static_cast<PageField>(parameter), 0, 9);
  // 255 means there is no value to flip, so nothing is written. Otherwise 0 becomes 1 and anything
  // else becomes 0.
  if (value == 255) return;
  Page_Set(page, section, index, static_cast<PageField>(parameter), 0, 9, value == 0 ? 1 : 0);
}

void RequestPopup_Open() {
  Popup_DrawMessage(kPopupRequest, "");
  Desk_SetCustomLeds(1);
  Desk_SetLedFreeze(1);
  Desk_SetLed(12, 1);
  // No parameter has the number 255, so the first run finds a difference and draws the name and
  // lights the LED.
  g_request.shown = 255;
}

void RequestPopup_Run() {
  const int page = Page();
  // A reference, so the key cases below change the stored request itself. The choice outlasts the
  // popup and is used again at the next opening.
  std::uint8_t& p = g_request.parameter;
  switch (InputEvent_GetCode()) {
    case 163: p = p == 28 ? 44 : 28; break;
    case 168: p = 20; break;
    case 169: p = 21; break;
    case 170: p = 19; break;
    case 171: p = 15; break;
    case 172: p = p == 35 ? 18 : 35; break;
    case 176: p = 11; break;
    case 192: {
      const int strip = InputEvent_GetValue1();
      // A strip with its own level but no object has nothing to switch, so pressing it selects it.
      // The frequency view selects as well, because its step box works on the selected channel.
      const bool fixed_without_object =
          Topology_Query(page, strip, stripq::kOwnLevel) != 0 && Topology_FindObject(page, strip, 255) == 255;
      if (p == 18 || fixed_without_object) {
        Strip_SelectChannel(strip, 0);
        Button_Invalidate(0);
      } else {
        RequestPopup_ToggleStrip(strip);
      }
      break;
    }
    default: break;
  }
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupRequest);
  if (p == 18) {
    const int record = Sel_GetTarget(1);
    const int section = Sel_GetTarget(0);
    char text[32];
    std::snprintf(text, sizeof text, "%d Hz",
                  LowCut_FrequencyHz(Page_Get(page, static_cast<PageSection>(section), record, PageField::LowCutFreq)));
    const int step = StepBox_Run(0, g.width / 2 - 45, g.height / 2, 90, 15, text, 130, 226);
    if (step != 0) Page_Add(page, static_cast<PageSection>(section), record, PageField::LowCutFreq, 0, 0, step);
  } else if (p == 28) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", g_request.link_group);
    const int step = StepBox_Run(0, g.width / 2 - 45, g.height / 2, 90, 15, text, 130, 226);
    // The sum is clamped as an int before it is narrowed: a step of -1 at 0 gives -1 and then 0,
    // where a byte would have wrapped to 255. At 77 a step up stays at 77.
    g_request.link_group = static_cast<std::uint8_t>(std::clamp(g_request.link_group + step, 0, 77));
  }
  // The return matters: closing has already released the LEDs and labels, and going on would light
  // them again with no popup open.
  if (Popup_ButtonRow(0) == 1 || InputEvent_GetCode() == 161) {
    Popup_Close();
    return;
  }
  if (p != g_request.shown) {
    // The old LED goes off before the new one comes on. In the other order a change from 35 to 18,
    // which share LED 24, would leave it dark.
    if (g_request.shown != 255) Desk_SetLed(Led(g_request.shown), 0);
    ShowName(p);
    Desk_SetCustomLabels(p == 18 || p == 44 ? 1 : 0);
    Desk_SetLed(Led(p), 1);
    g_request.shown = p;
  }
  UpdateSurface(p);
}

// Gives back what RequestPopup_Open and the runs took: the parameter LED, the custom LEDs and
// labels, the LED freeze and LED 12. Whatever Open newly switches on must be undone here too.
void RequestPopup_Close() {
  Desk_SetLed(Led(g_request.parameter), 0);
  Desk_SetCustomLeds(0);
  Desk_SetLedFreeze(0);
  Desk_SetCustomLabels(0);
  Desk_SetLed(12, 0);
}
