/*
 * Puts a window over the shared record returned by Synchro_Controls(). Refresh copies the record
 * to the controls, and RadioClicked copies the operator's choice back into it. Two functions
 * hooked into the model's screen port translate that choice to and from a single number. The
 * record exists independently of the window, so values written while it is closed appear when it
 * is next built or shown.
 */
#include "deskora/windows/synchro.h"

#include "deskora/engine/kavi_link.h"
#include "deskora/model/screen_port.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"

namespace {
// Bit 7, just above the seven bits that hold the source code, so the two parts can be added and
// masked apart again.
constexpr int kWcFromDio = 128;
std::unique_ptr<TSynchro> g_form;

plat::ui::Rect Box(int left, int top, int width, int height) {
  return plat::ui::Rect{left, top, left + width, top + height};
}

// Red is in the low byte: the record's default 85 (0x55) is a dark red, not a blue.
plat::gfx::Rgb FromColour(int bgr) { return plat::gfx::Rgb::FromColorRef(static_cast<std::uint32_t>(bgr)); }

plat::gfx::Image Lamp(const char* name, plat::gfx::Rgb fill) {
  if (auto p = plat::gfx::LoadPicture(plat::sys::ThisModule(), name); p.ok()) return std::move(p.value());
  plat::gfx::Image image(9, 9);
  image.Fill(fill.ToPixel());
  return image;
}

// The enumeration declares Dio first, so a plain cast would give 0 where the code is 4. These
// numbers must stay the inverse of the switch in Synchro_ShowClockSource.
int SourceCode(SynchroSource s) {
  switch (s) {
    case SynchroSource::Auto: return 0;
    case SynchroSource::Local: return 1;
    case SynchroSource::Aes: return 2;
    case SynchroSource::Wc: return 3;
    case SynchroSource::Dio: return 4;
  }
  // Reached only by a value outside the enumeration, which then counts as Auto.
  return 0;
}
}  // namespace

SynchroControls& Synchro_Controls() {
  // Built on the first call, so it can be used before the window exists and during static
  // initialisation.
  static SynchroControls controls;
  return controls;
}

TSynchro::TSynchro() {
  SetCaption("System Clock Source");
  SetClientSize(plat::ui::Size{215, 326});
  // Both pictures must be loaded before the lamps are made below, since each lamp starts with
  // lamp_off.
  lamp_on = Lamp("LAMPON", plat::gfx::Rgb{0, 230, 0});
  lamp_off = Lamp("LAMPOFF", plat::gfx::Rgb{40, 60, 40});
  auto label = [this](const char* text, plat::ui::Rect r) {
    auto l = std::make_unique<plat::ui::Label>(this);
    l->SetCaption(text);
    l->transparent = true;
    l->SetBounds(r);
    return l;
  };
  Label1 = label("System Frequency", Box(8, 8, 120, 16));
  Label7 = label("48.1 KHz", Box(130, 8, 80, 16));
  Label2 = label("43                              49", Box(8, 28, 200, 14));
  Label3 = label("", Box(8, 44, 120, 10));
  Label3->transparent = false;
  Label3->SetColor(plat::gfx::Rgb{64, 64, 64});
  // The bar has the same left edge, top and height as the scale Label3, so its width reads as a
  // share of the scale's. Refresh sets both widths.
  Label6 = label("", Box(8, 44, 0, 10));
  Label6->transparent = false;
  Label6->SetColor(plat::gfx::Rgb{0, 200, 0});
  Label4 = label("", Box(132, 44, 9, 10));
  Label4->transparent = false;
  Label5 = label("", Box(144, 44, 9, 10));
  Label5->transparent = false;
  Error = label("ERROR", Box(160, 42, 50, 14));
  Error->SetColor(plat::gfx::Rgb{255, 0, 0});
  Error->SetVisible(false);
  SignalLocked = label("Signal    Locked", Box(120, 76, 90, 14));
  Radio_Slave = label("KAVI SLAVE .....", Box(8, 96, 112, 16));
  auto radio = [this](const char* name, const char* text, int top) {
    auto r = std::make_unique<plat::ui::RadioButton>(this);
    Form_NameControl(r.get(), name);
    r->SetCaption(text);
    r->SetBounds(Box(8, top, 112, 16));
    r->SetColor(plat::gfx::Rgb{128, 128, 128});
    // The radio buttons and the WCFromDIO box share one handler, which reads all their states
    // instead of being told which was clicked.
    r->on_click = [this] { RadioClicked(); };
    return r;
  };
  Radio_Dio = radio("Radio_Dio", "DIO .................", 120);
  Radio_Aes = radio("Radio_Aes", "AES .................", 144);
  Radio_Wc = radio("Radio_Wc", "WORD CLOCK .........", 168);
  Radio_Local = radio("Radio_Local", "INTERNAL .........", 216);
  Radio_Auto = radio("Radio_Auto", "AUTO", 240);
  WCFromDIO = std::make_unique<plat::ui::CheckBox>(this);
  Form_NameControl(WCFromDIO.get(), "WCFromDIO");
  WCFromDIO->SetCaption("From DIO");
  WCFromDIO->SetBounds(Box(24, 190, 90, 16));
  WCFromDIO->SetColor(plat::gfx::Rgb{128, 128, 128});
  WCFromDIO->on_click = [this] { RadioClicked(); };
  auto lamp = [this](int left, int top) {
    auto i = std::make_unique<plat::ui::Image>(this);
    i->SetBounds(Box(left, top, 9, 9));
    i->SetPicture(lamp_off);
    return i;
  };
  Signal_Slave = lamp(132, 100);
  Signal_Dio = lamp(132, 124);
  Signal_Aes = lamp(132, 148);
  Signal_Wc = lamp(132, 172);
  // The record has no signal flag for the internal source, so Refresh leaves this lamp as built
  // here, unlit.
  Signal_Local = lamp(132, 220);
  Locked_Slave = lamp(172, 100);
  Locked_Dio = lamp(172, 124);
  Locked_Aes = lamp(172, 148);
  Locked_Wc = lamp(172, 172);
  Locked_Local = lamp(172, 220);
  BtnOK->SetBounds(Box(104, 292, 100, 25));
  BtnOK->on_click = [this] { BtnOKClick(); };
  // These bounds lie wholly left of and above the client area, so the button is not seen, though
  // its handler is connected.
  BtnCancel->SetBounds(Box(-437, -321, 100, 25));
  BtnCancel->on_click = [this] { BtnCancelClick(); };
  // Must come last, because Refresh dereferences the controls made above.
  Refresh();
}

TSynchro::~TSynchro() = default;

void TSynchro::BtnOKClick() { Close(); }
// Closes just as OK does and restores nothing: a choice is already in the record from the moment
// it was clicked.
void TSynchro::BtnCancelClick() { Close(); }

void TSynchro::RadioClicked() {
  // Refresh changes the buttons one at a time. If that raises on_click, reading them here would
  // put a half-updated choice into the record.
  if (refreshing_) return;
  SynchroControls& c = Synchro_Controls();
  // With no button checked, the source in the record stays as it was.
  if (Radio_Dio->checked()) c.source = SynchroSource::Dio;
  if (Radio_Aes->checked()) c.source = SynchroSource::Aes;
  if (Radio_Wc->checked()) c.source = SynchroSource::Wc;
  if (Radio_Local->checked()) c.source = SynchroSource::Local;
  if (Radio_Auto->checked()) c.source = SynchroSource::Auto;
  c.wc_from_dio_checked = WCFromDIO->checked();
}

void TSynchro::Refresh() {
  const SynchroControls& c = Synchro_Controls();
  refreshing_ = true;
  Label7->SetCaption(c.label7);
  Label3->SetWidth(c.label3_width);
  Label6->SetWidth(c.label6_width);
  Label4->SetColor(FromColour(c.label4_colour));
  Label5->SetColor(FromColour(c.label5_colour));
  Error->SetVisible(c.error);
  const auto show = [this](plat::ui::Image& i, bool on) {
    const plat::gfx::Image& want = on ? lamp_on : lamp_off;
    // Only a lamp whose picture differs is set and repainted, so repeated refreshes with unchanged
    // states cause no needless drawing.
    if (!(i.picture() == want)) {
      i.SetPicture(want);
      i.Invalidate();
    }
  };
  show(*Signal_Slave, c.signal_slave);
  show(*Signal_Dio, c.signal_dio);
  show(*Signal_Aes, c.signal_aes);
  show(*Signal_Wc, c.signal_wc);
  show(*Locked_Slave, c.locked_slave);
  show(*Locked_Dio, c.locked_dio);
  show(*Locked_Aes, c.locked_aes);
  show(*Locked_Wc, c.locked_wc);
  show(*Locked_Local, c.locked_local);
  const plat::gfx::Rgb caption = FromColour(c.radio_caption_colour);
  // The same test for change as with the lamps, here on the caption colour.
  if (!(Radio_Slave->text_color == caption)) {
    Radio_Slave->text_color = caption;
    Radio_Slave->Invalidate();
  }
  for (plat::ui::RadioButton* r : {Radio_Dio.get(), Radio_Aes.get(), Radio_Wc.get(), Radio_Local.get(), Radio_Auto.get()}) {
    if (r->text_color == caption) continue;
    r->text_color = caption;
    r->Invalidate();
  }
  const auto check = [](plat::ui::CheckBox& b, bool on) {
    if (b.checked() != on) b.SetChecked(on);
  };
  check(*Radio_Dio, c.source == SynchroSource::Dio);
  check(*Radio_Aes, c.source == SynchroSource::Aes);
  check(*Radio_Wc, c.source == SynchroSource::Wc);
  check(*Radio_Local, c.source == SynchroSource::Local);
  check(*Radio_Auto, c.source == SynchroSource::Auto);
  check(*WCFromDIO, c.wc_from_dio_checked);
  // The box can be used only while word clock is the source; its check mark is kept either way.
  // RadioClicked does not call Refresh, so after a click this follows at the next refresh.
  WCFromDIO->SetEnabled(c.source == SynchroSource::Wc);
  refreshing_ = false;
}

void Synchro_CreateForm() {
  if (!g_form) g_form = std::make_unique<TSynchro>();
}
void Synchro_DestroyForm() { g_form.reset(); }
// Null until the form is created and again after it is destroyed.
TSynchro* Synchro_Form() { return g_form.get(); }

void Synchro_ShowForm() {
  Synchro_CreateForm();
  g_form->Refresh();
  g_form->Show();
}

int Synchro_ClockSourceChoice(int current) {
  // Without a window there is no choice to report, so the caller gets its own value back.
  if (!g_form) return current;
  const SynchroControls& c = Synchro_Controls();
  // Word clock with the box checked gives 3 + 128 = 131; AES without it gives 2.
  return SourceCode(c.source) + (c.wc_from_dio_checked ? kWcFromDio : 0);
}

void Synchro_ShowClockSource(int value) {
  SynchroControls& c = Synchro_Controls();
  // 131 splits into 131 & 0x7F = 3, word clock, and a set bit 7, the box. A code above 4, such as
  // 5, leaves the earlier source in the record, and its button stays checked.
  switch (value & 0x7F) {
    case 0: c.source = SynchroSource::Auto; break;
    case 1: c.source = SynchroSource::Local; break;
    case 2: c.source = SynchroSource::Aes; break;
    case 3: c.source = SynchroSource::Wc; break;
    case 4: c.source = SynchroSource::Dio; break;
    default: break;  // a code no button stands for selects none
  }
  c.wc_from_dio_checked = (value & kWcFromDio) != 0;
  // The record is already updated, so without a window nothing is lost: the constructor's Refresh
  // will show it.
  if (g_form) g_form->Refresh();
}

namespace {
// The model asks and shows the clock source through its screen port.
const bool g_model_port_here = [] {
  // Runs during static initialisation, so no start-up call is needed to connect the window;
  // Screen_Port() must therefore be usable before main.
  ScreenPort& port = Screen_Port();
  port.choose_clock_source = Synchro_ClockSourceChoice;
  port.show_clock_source = Synchro_ShowClockSource;
  return true;
}();
}  // namespace
