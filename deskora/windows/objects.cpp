/*
 * Builds a form whose parts serve other windows: an input panel, a PCB panel and a box that picks
 * the talkback source. Objects_UpdateInput is the centre of the input panel: it remembers the
 * channel, refreshes the controls from the page and then carries out the current input event. The
 * gain knob and the 48 V button later act on that remembered channel. The PCB panel and the
 * talkback box are lent by changing their parent, while the form keeps owning them, and the Return
 * functions give them back. A timer flips a blink flag that others can read.
 */
#include "deskora/windows/objects.h"

#include <algorithm>
#include <cstdio>

#include "deskora/engine/input_event.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/io_names.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/base_forms.h"
#include "deskora/screens/mix_screen.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"

namespace {
constexpr int kCurrentPage = -2;
constexpr int kKaviInputs = 4;
constexpr int kDistantEngine = 1;
constexpr int kProcObjects = 104;
constexpr int kNone = 255;
constexpr int kDioChannelBase = 80;  // I/O channel of DIO input 0
constexpr ShowCfgKey kTalkbackSource = ShowCfgKey::NeutralSource;

std::unique_ptr<TFObjects> g_form;
// Set by Objects_UpdateInput and read by the mouse handlers, which get no channel of their own.
int g_channel = 255;
int g_blink = 0;

int Page() { return Sel_GetPage(); }

plat::ui::Rect Box(int left, int top, int width, int height) {
  return plat::ui::Rect{left, top, left + width, top + height};
}

plat::gfx::Font LabelFont(int height, bool bold) {
  plat::gfx::Font f;
  f.face = "Arial";
  f.height = -height;
  f.weight = bold ? 700 : 400;
  return f;
}

// A picture of the module by name, or a plain one of the given size.
plat::gfx::Image Picture(const char* name, int width, int height, plat::gfx::Rgb fill) {
  // If the picture can't be loaded, a filled image of the same size takes its place, so the layout
  // holds.
  if (auto p = plat::gfx::LoadPicture(plat::sys::ThisModule(), name); p.ok()) return std::move(p.value());
  plat::gfx::Image image(width, height);
  image.Fill(fill.ToPixel());
  return image;
}

// An input of the distant engine while this console is a slave: its settings are not ours.
bool DistantOfSlave(int index) {
  return status_kavi() == kKaviSlave && IoName_InputBoardKind(index, kDistantEngine) != 0;
}

// Scans the current page for an object patched to this source. Sources share one numbering: KAVI
// inputs by their index, DIO inputs from kDioChannelBase up.
bool AnyObjectFedBy(int source) {
  for (int i = 0; i < kProcObjects; ++i)
    if (Page_Get(Page(), PageSection::ProcObjects, i, PageField::Patch) == source) return true;
  return false;
}

// Settings 32 and 33 are stored as unsigned 16-bit values.
int Unsigned16(int v) { return v & 0xFFFF; }

// The input panel: its colour (that of its picture), and the room of the input's name in
// the frame's top edge, between the frame's caption and the meter's scale.
constexpr plat::gfx::Rgb kPanelColour{0x30, 0x30, 0x38};
constexpr int kInputNameLeft = 67, kInputNameRight = 128, kInputNameHeight = 11;
}  // namespace

// ---- The form ----

TFObjects::TFObjects() {
  SetCaption("Object");
  SetClientSize(plat::ui::Size{668, 424});
  double_buffered = true;
  Image11 = std::make_unique<plat::ui::Image>(this);
  Image11->SetBounds(Box(0, 0, 155, 97));
  Rotatifs = std::make_unique<plat::ui::Image>(this);
  Rotatifs->SetBounds(Box(160, 0, 85, 176));

  PanelPCB = std::make_unique<plat::ui::Panel>(this);
  Form_NameControl(PanelPCB.get(), "PanelPCB");
  PanelPCB->SetBounds(Box(0, 180, 470, 145));
  PanelPCB->bevel_outer = plat::ui::Bevel::None;
  PanelPCB->SetVisible(false);
  LogoPCB = std::make_unique<plat::ui::Image>(PanelPCB.get());
  LogoPCB->SetBounds(Box(0, 0, 470, 145));
  LogoPCB->SetPicture(Picture("LOGOPCB", 470, 145, plat::gfx::Rgb{30, 70, 40}));

  TInput = std::make_unique<plat::ui::Panel>(this);
  Form_NameControl(TInput.get(), "TInput");
  TInput->SetBounds(Box(250, 0, 153, 89));
  TInput->bevel_outer = plat::ui::Bevel::None;
  TInput->double_buffered = true;
  TInput->SetVisible(false);
  plat::ui::WinControl* p = TInput.get();
  Image1 = std::make_unique<plat::ui::Image>(p);
  Image1->SetBounds(Box(0, 0, 153, 89));
  Image1->SetPicture(Picture("TINPUT", 153, 89, kPanelColour));
  GroupBox11 = std::make_unique<TGroupBox1>(p);
  GroupBox11->SetCaption("Input Adj.");
  // Down to the panel's last rows: the board's name above the frame's bottom edge.
  GroupBox11->SetBounds(Box(2, 2, 149, 87));
  // The three buttons differ only in caption and top, and the panel is their parent.
  auto button = [&](const char* caption, int top) {
    auto b = std::make_unique<DeskoraButton>(p);
    b->SetCaption(caption);
    b->SetBounds(Box(5, top, 36, 18));
    return b;
  };
  Button48V = button("48 V", 14);
  Button48V->on_click = [this] { Button48VClick(); };
  ButtonPH = button("PH", 34);
  ButtonPH->on_click = [this] { ButtonPHClick(); };
  ButtonADJ = button("ADJ", 54);
  ButtonADJ->on_click = [this] { ButtonADJClick(); };
  Gain = std::make_unique<TRotatif>(p);
  Gain->SetBounds(Box(46, 13, TRotatif::kWidth, TRotatif::kHeight));
  Gain->SetColor(plat::gfx::Rgb{128, 0, 0});
  Gain->SetCaption("Input Gain");
  Gain->on_mouse_down = [this](plat::ui::Button b, unsigned, plat::ui::Point) { GainMouseDown(b); };
  LabelInput = std::make_unique<plat::ui::Label>(p);
  // The input's name stands in the frame's top edge after "Input Adj.", on the panel's
  // colour, which opens the edge behind it; the knob's caption is just below.
  LabelInput->SetFont(LabelFont(kInputNameHeight, true));
  LabelInput->text_color = plat::gfx::Rgb{255, 255, 255};
  LabelInput->SetColor(kPanelColour);
  // Width 0 until Objects_UpdateInput has a name to show and sizes the label to it.
  LabelInput->SetBounds(Box(kInputNameLeft, 3, 0, kInputNameHeight + 1));
  LabelBoard = std::make_unique<plat::ui::Label>(p);
  LabelBoard->SetFont(LabelFont(11, false));
  LabelBoard->text_color = plat::gfx::Rgb{255, 255, 255};
  LabelBoard->transparent = true;
  LabelBoard->SetBounds(Box(4, 73, 100, 13));
  Vumeter1 = std::make_unique<TVumeter>(p);
  Vumeter1->SetBounds(Box(138, 12, 10, 69));
  const char* scale[] = {"0", "-12", "-24", "-36", "-48"};
  // The marks stand 16 pixels apart and end at x = 136, just left of the meter at 138. The vector
  // keeps them alive, since nothing else holds them.
  for (int i = 0; i < 5; ++i) {
    auto l = std::make_unique<plat::ui::Label>(p);
    l->SetCaption(scale[i]);
    l->SetFont(LabelFont(8, false));
    l->text_color = plat::gfx::Rgb{255, 255, 255};
    l->transparent = true;
    l->alignment = plat::ui::TextAlign::Right;
    l->SetBounds(Box(112, 8 + i * 16, 24, 10));
    scale_labels.push_back(std::move(l));
  }

  TBInput = std::make_unique<plat::ui::ComboBox>(this);
  Form_NameControl(TBInput.get(), "TBInput");
  TBInput->SetBounds(Box(420, 0, 121, 21));
  TBInput->on_change = [this] { TBInputSelect(); };

  Timer1.SetInterval(400);
  Timer1.on_timer = [this] { Timer1Timer(); };
  // Has to follow the creation of PanelPCB, which FormCreate dereferences.
  FormCreate();
}

TFObjects::~TFObjects() = default;

void TFObjects::FormCreate() { PanelPCB->double_buffered = true; }

// The left button steps down; any other button steps up.
void TFObjects::GainMouseDown(plat::ui::Button button) { Objects_StepGain(button == plat::ui::Button::Left ? -1 : 1); }

void TFObjects::Button48VClick() { Sel_TogglePhantom(g_channel); }
// No channel is passed: phase belongs to the selected target, which is also where
// Objects_UpdateInput reads it.
void TFObjects::ButtonPHClick() { Sel_TogglePhase(); }
void TFObjects::ButtonADJClick() { MixScreen_TogglePreMeter(); }

void TFObjects::TBInputSelect() {
  // The list position itself is stored, so the setting depends on the order in which
  // Objects_FillTalkbackInputs adds the items.
  ShowCfg_Set(kTalkbackSource, TBInput->item_index());
  // Giving up the keyboard focus keeps the surface's keys on the screens.
  TBInput->SetEnabled(false);
  TBInput->SetEnabled(true);
}

void TFObjects::Timer1Timer() { g_blink = g_blink == 0 ? 1 : 0; }

void Objects_CreateForm() {
  if (!g_form) g_form = std::make_unique<TFObjects>();
}

bool Objects_Exists() { return g_form != nullptr; }

// Clears the remembered channel and the blink flag too, so a form created later starts fresh.
void Objects_DestroyForm() {
  g_form.reset();
  g_channel = 255;
  g_blink = 0;
}

// Creates the form on first use; the reference holds until Objects_DestroyForm.
TFObjects& FObjects() {
  Objects_CreateForm();
  return *g_form;
}

int Objects_Channel() { return g_channel; }

// ---- The input panel ----

bool Objects_InputFeedsProcessing(int channel) {
  // The channel is first mapped to its device and index. A KAVI input can be looked up directly,
  // whereas an input of a core has to be followed to the point it is linked with.
  const GroupIndex point = Topology_MapOutput(3, channel);
  if (point.group == kKaviInputs) return !DistantOfSlave(point.index) && AnyObjectFedBy(point.index);
  if (point.group == 56 || point.group == 57 || point.group == 60 || point.group == 61) {
    const int linked = PageObj_Get(kCurrentPage, point.group, point.index, objfield::kPatch);
    const int linked_group = PageObj_Get(kCurrentPage, point.group, point.index, objfield::kPatchKind);
    if (linked == kNone || linked_group == kNone) return false;
    // The link counts only if the other end points back to this same group and index; a one-sided
    // link gives false.
    if (PageObj_Get(kCurrentPage, linked_group, linked, objfield::kPatchKind) != point.group ||
        PageObj_Get(kCurrentPage, linked_group, linked, objfield::kPatch) != point.index)
      return false;
    // A link to index 5 is looked up as source 85.
    return AnyObjectFedBy(linked + kDioChannelBase);
  }
  return false;
}

void Objects_StepGain(int step) {
  if (g_channel < 0 || g_channel >= kObjectsNoChannel) return;
  // The fade sets this gain on every pass: a turn would not hold.
  if (Xfade_MixesInputGain(g_channel)) {
    Operator_Flash("NO GAIN CHANGE DURING A CROSSFADE", kMsgIconNone, 43);
    return;
  }
  const int kind = IoName_InputKindOfInput(g_channel);
  const int code = Page_Get(Page(), PageSection::IoChannels, g_channel, PageField::Gain);
  // 255 means the channel has no gain to set, so nothing is written.
  if (code == kNone) return;
  // One step is 0.1 dB on a QY8 board. Elsewhere the shown gain uses code / 2, so it takes two
  // codes to move it by one step of 1.5 dB.
  Page_Set(Page(), PageSection::IoChannels, g_channel, PageField::Gain, 0, 0,
           code + step * (kind == boardkind::kQy8 ? 1 : 2));
}

// Runs on every pass. The controls are filled before the event is handled, so a gain or phantom
// change made by the event shows on the next call.
void Objects_UpdateInput(TFObjects& f, int channel, int phase_allowed) {
  g_channel = channel;
  const bool none = channel < 0 || channel >= kObjectsNoChannel;
  const int page = Page();
  // Without a channel, neutral values stand in, so the code below can refresh the controls without
  // reading the page at a bad index.
  const int kind = none ? 0 : IoName_InputKindOfInput(channel);
  const int code = none ? kNone : Page_Get(page, PageSection::IoChannels, channel, PageField::Gain);
  const GroupIndex point = none ? GroupIndex{} : Topology_MapOutput(3, channel);
  // An unmapped point is ruled out first, as its index says nothing about an input board.
  const bool distant_slave = !none && point.group != kNone && DistantOfSlave(point.index);

  // Adjusting makes sense only for an input that reaches a processing object.
  f.ButtonADJ->SetEnabled(!none && Objects_InputFeedsProcessing(channel));
  f.ButtonADJ->SetOn(MixScreen_GetPreMeterFlag() != 0);

  f.Button48V->SetEnabled(kind == boardkind::kPw8d && !distant_slave);
  // The button is lit for a stored value other than 0, except 255, which counts as off.
  f.Button48V->SetOn(!none && Page_Get(page, PageSection::IoChannels, channel, PageField::Phantom) != 0 &&
                     Page_Get(page, PageSection::IoChannels, channel, PageField::Phantom) != kNone);

  if (phase_allowed != 0) {
    // Target part 2 must be 1 before parts 0 and 1 are used as section and element; otherwise 255
    // disables the button.
    const int phase = Sel_GetTarget(2) == 1
                          ? Page_Get(page, static_cast<PageSection>(Sel_GetTarget(0)), Sel_GetTarget(1), PageField::Phase)
                          : kNone;
    f.ButtonPH->SetEnabled(phase != kNone);
    f.ButtonPH->SetOn(phase == 1);
  } else {
    f.ButtonPH->SetEnabled(false);
  }

  if (code == kNone) {
    f.Gain->SetEnabled(false);
    f.Gain->SetTitle(" ");
  } else {
    f.Gain->SetEnabled(!distant_slave);
    // The cast cuts off the fraction: code 21 gives 31.5 and the knob gets 31.
    f.Gain->SetValue(static_cast<int>(code * 1.5));
    char title[32];
    if (kind == boardkind::kQy8) {
      // Code 67 is the zero point, and code 100 shows +3.3dB.
      std::snprintf(title, sizeof title, "%+1.1fdB", code * 0.1 - 6.7);
    } else {
      const int on = Unsigned16(SysCfg_Get(32));
      const int amount = Unsigned16(SysCfg_Get(33));
      // Setting 32 switches the first term. With setting 33 at 20 and code 20, the title is
      // -12.0dB when setting 32 is 0 and -3.0dB when it is 1. The whole-number division makes
      // codes 20 and 21 read the same.
      std::snprintf(title, sizeof title, "%+2.1fdB", (amount - 14) * (on * 1.5) + (code / 2) * 1.5 - 27);
    }
    f.Gain->SetTitle(title);
  }

  // Called every pass: a label repaints only when its text changed.
  const auto caption = [](plat::ui::Label& l, const std::string& text) {
    if (l.caption() != text) l.SetCaption(text);
  };
  const std::string name = none ? "" : Page_GetText(page, PageSection::IoChannels, channel, PageField::ShortName);
  if (f.LabelInput->caption() != name) {
    // As wide as the name, and never into the meter's scale.
    const int width = name.empty() ? 0 : plat::gfx::TextWidth(f.LabelInput->font(), name) + 4;
    // The limit is 61 pixels: a name 40 wide gets 44, one 70 wide is cut to 61.
    f.LabelInput->SetWidth(std::min(width, kInputNameRight - kInputNameLeft));
    f.LabelInput->SetCaption(name);
  }
  caption(*f.LabelBoard, none ? "" : IoName_PatchPointText(point.group, point.index, 3));

  if (none) return;
  // The switch comes after the return for no channel, so its gain and phantom cases have a channel
  // to work on.
  switch (InputEvent_GetCode()) {
    case 44: Objects_StepGain(-1); break;
    case 45: Objects_StepGain(1); break;
    case 46:
    case 176: Sel_TogglePhantom(channel); break;
    case 171: Sel_TogglePhase(); break;
    case 208:
      // The event's value is added straight to the code, not counted in steps: a value of 2 equals
      // one step on boards other than QY8.
      if (code != kNone)
        Page_Set(page, PageSection::IoChannels, channel, PageField::Gain, 0, 0, code + InputEvent_GetValue2());
      break;
    default: break;
  }
}

// ---- Blink, lent parts ----

int Objects_GetBlink() { return g_blink; }

// Before the form exists (start-up creates it) there is nothing to lend.
void Objects_LendPcbPanel(plat::ui::Form* form, int left, int top) {
  if (form == nullptr || !g_form) return;
  plat::ui::Panel& panel = *g_form->PanelPCB;
  // The parent changes first because left and top are meant in the borrowing form. Ownership stays
  // with g_form, so the borrower must not delete the panel.
  panel.SetParent(form);
  panel.SetBounds(Box(left, top, panel.Width(), panel.Height()));
  panel.SetVisible(true);
}

void Objects_ReturnPcbPanel() {
  if (!g_form) return;
  g_form->PanelPCB->SetVisible(false);
  g_form->PanelPCB->SetParent(g_form.get());
}

// Gives 0 while there is no form, so a caller can lay itself out without the panel.
int Objects_PcbPanelWidth() { return g_form ? g_form->PanelPCB->Width() : 0; }

// Returns the lent box for the caller to place or query, or null when nothing was lent.
plat::ui::Control* Objects_LendTalkbackBox(plat::ui::WinControl* form, int left, int top) {
  if (form == nullptr || !g_form) return nullptr;
  plat::ui::ComboBox& box = *g_form->TBInput;
  box.SetParent(form);
  box.SetBounds(Box(left, top, box.Width(), box.Height()));
  box.SetVisible(true);
  return &box;
}

// Only the parent changes back; unlike the PCB panel, the box is not hidden.
void Objects_ReturnTalkbackBox() {
  if (!g_form) return;
  g_form->TBInput->SetParent(g_form.get());
}

// Rebuilds the list with the inputs at their own index and TalkBack after the last. With 64
// inputs, positions 0 to 63 are inputs and 64 is TalkBack.
void Objects_FillTalkbackInputs() {
  if (!g_form) return;
  plat::ui::ComboBox& box = *g_form->TBInput;
  box.items.clear();
  const int count = ShowCfg_Get(ShowCfgKey::Capacity, kKaviInputs);
  for (int i = 0; i < count; ++i) box.items.push_back(PageObj_GetText(kCurrentPage, kKaviInputs, i, objfield::kShortName));
  box.items.push_back("TalkBack");
  // The stored position is applied last, once the items it refers to are in the list.
  box.SetItemIndex(ShowCfg_Get(kTalkbackSource));
}
