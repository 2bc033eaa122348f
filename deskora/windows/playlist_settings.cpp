// PLAYLIST SETTINGS: auto-hide, the visible columns and the crossfade of MIDI page changes.
#include "deskora/windows/playlist_settings.h"

#include <cstdio>
#include <memory>

#include "deskora/engine/input_poll.h"
#include "deskora/model/show_config.h"
#include "deskora/toolkit/base_forms.h"
#include "deskora/windows/playlist.h"

namespace {
// One dialog serves the whole run: it is built on first use or ahead of time, and keeps its
// controls between showings, which is why FormShow reloads them.
std::unique_ptr<TFPopupSettings> g_settings;
// Column numbers are not negative, so this tag can't match one. It marks the box that stands for
// sixteen columns and has no setting of its own.
constexpr int kMidiOutTag = -1;

plat::gfx::Font Bold() {
  plat::gfx::Font f;
  f.face = "MS Sans Serif";
  f.height = -11;
  f.weight = 700;
  return f;
}

// The form keeps the returned pointer and deletes it in its destructor; a group added here needs a
// delete there too.
plat::ui::GroupBox* Group(plat::ui::WinControl* parent, const char* caption, plat::ui::Rect r) {
  auto* g = new plat::ui::GroupBox(parent);
  g->SetCaption(caption);
  g->SetFont(Bold());
  g->SetBounds(r);
  return g;
}

plat::ui::CheckBox* Box(plat::ui::WinControl* parent, const std::string& caption, plat::ui::Rect r) {
  auto* b = new plat::ui::CheckBox(parent);
  b->SetCaption(caption);
  b->SetBounds(r);
  return b;
}
}  // namespace

TFPopupSettings::TFPopupSettings() {
  SetCaption("PLAYLIST SETTINGS");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetColor(plat::gfx::Rgb{0xC0, 0xC0, 0xC0});
  SetBounds(plat::ui::Rect{0, 0, 324, 529});
  position = plat::ui::Position::MainFormCenter;
  // Over the play list, which stays on top.
  SetStayOnTop(true);

  PageControl1 = new plat::ui::PageControl(this);
  Form_NameControl(PageControl1, "PageControl1");
  PageControl1->SetAlign(plat::ui::Align::Client);
  PageControl1->SetFont(Bold());
  TabDisplay = &PageControl1->AddSheet("DISPLAY");
  TabCrossfade = &PageControl1->AddSheet("CROSSFADE");

  ZoomDisplayGroup = Group(TabDisplay, "HIDE AUTO", plat::ui::Rect{8, 8, 150, 48});
  ZoomDisplayBox = Box(ZoomDisplayGroup, "ON", plat::ui::Rect{10, 18, 80, 34});
  Form_NameControl(ZoomDisplayBox, "ZoomDisplayBox");
  ZoomTimeoutGroup = Group(TabDisplay, "HIDE TIMEOUT", plat::ui::Rect{158, 8, 300, 48});
  ZoomTimeOutEdit = new plat::ui::SpinEdit(ZoomTimeoutGroup);
  Form_NameControl(ZoomTimeOutEdit, "ZoomTimeOutEdit");
  // BtnOKClick stores the control's value as it stands, so the range of the timeout is set here.
  ZoomTimeOutEdit->min = 1;
  ZoomTimeOutEdit->max = 10;
  ZoomTimeOutEdit->SetColor(plat::gfx::Rgb{0, 0, 0x80});
  ZoomTimeOutEdit->text_color = plat::gfx::kWhite;
  ZoomTimeOutEdit->SetFont(Bold());
  ZoomTimeOutEdit->SetBounds(plat::ui::Rect{10, 16, 60, 36});
  SecondsLabel = new plat::ui::Label(ZoomTimeoutGroup);
  SecondsLabel->SetCaption("seconds");
  SecondsLabel->transparent = true;
  SecondsLabel->SetBounds(plat::ui::Rect{66, 19, 130, 33});

  GroupBox1 = Group(TabDisplay, "COLUMN DISPLAY", plat::ui::Rect{8, 54, 300, 330});
  ScrollBox1 = new plat::ui::ScrollBox(GroupBox1);
  ScrollBox1->SetColor(plat::gfx::kWhite);
  ScrollBox1->SetBounds(plat::ui::Rect{8, 16, 284, 268});
  BtnDefault = new plat::ui::PushButton(TabDisplay);
  Form_NameControl(BtnDefault, "BtnDefault");
  BtnDefault->SetCaption("DEFAULT");
  BtnDefault->SetBounds(plat::ui::Rect{8, 338, 108, 363});
  BtnDefault->on_click = [this] { BtnDefaultClick(); };

  CrossfadeGroup = Group(TabCrossfade, "ENABLE ON MIDI", plat::ui::Rect{8, 8, 200, 48});
  CrossfadeAll = Box(CrossfadeGroup, "ON", plat::ui::Rect{10, 18, 80, 34});
  Form_NameControl(CrossfadeAll, "CrossfadeAll");

  BtnOK = new plat::ui::PushButton(this, plat::ui::ButtonKind::Ok);
  Form_NameControl(BtnOK, "BtnOK");
  BtnOK->SetCaption("Ok");
  BtnOK->SetBounds(plat::ui::Rect{10, 439, 110, 464});
  BtnOK->on_click = [this] { BtnOKClick(); };
  BtnCancel = new plat::ui::PushButton(this, plat::ui::ButtonKind::Cancel);
  Form_NameControl(BtnCancel, "BtnCancel");
  BtnCancel->SetCaption("Cancel");
  BtnCancel->SetBounds(plat::ui::Rect{10, 402, 110, 427});

  // Columns 1..7, 23 and 24; column 7 stands for the 16 MIDI OUT columns.
  int k = 0, offset = 0;
  // k counts the boxes of this list and offset adds the height of the sub-boxes. MIDI OUT is the
  // seventh, k = 6, so its top is 5 + 90 = 95 and its sub-boxes start at 110 to 335. Column 23
  // then has k = 7 and offset 240, which puts it at 350, just below the last of them.
  for (int id : {1, 2, 3, 4, 5, 6, 7, 23, 24}) {
    const int top = 5 + 15 * k + offset;
    const bool midi = id == plcol::kMidiOut;
    auto* b = Box(ScrollBox1, midi ? std::string("MIDI OUT") : Playlist_ColumnTitle(id),
                  plat::ui::Rect{10, top, 150, top + 15});
    b->SetColor(plat::gfx::kWhite);
    column_boxes.push_back({b, midi ? kMidiOutTag : id});
    if (midi) {
      b->on_click = [this] { MidiOutClick(); };
      for (int s = 0; s < 16; ++s) {
        char caption[8];
        std::snprintf(caption, sizeof caption, "%02d", s + 1);
        const int sub_top = top + 15 * (s + 1);
        // The index is the link to the column: entry s stands for column kMidiOut + s, both when
        // loading and when storing, so the order of this vector must not change.
        midi_out_boxes.push_back(Box(ScrollBox1, caption, plat::ui::Rect{30, sub_top, 150, sub_top + 15}));
        midi_out_boxes.back()->SetColor(plat::gfx::kWhite);
      }
      offset += 15 * 16;
    }
    ++k;
  }
  ScrollBox1->Refresh();
  on_show = [this] { FormShow(); };
}

// Children go before their parents: the boxes before the scroll box, that before its group, and
// the page control last because its sheets hold the groups. The two sheets came from AddSheet and
// are not deleted here.
TFPopupSettings::~TFPopupSettings() {
  for (auto* b : midi_out_boxes) delete b;
  for (auto& c : column_boxes) delete c.box;
  delete BtnCancel;
  delete BtnOK;
  delete CrossfadeAll;
  delete CrossfadeGroup;
  delete BtnDefault;
  delete ScrollBox1;
  delete GroupBox1;
  delete SecondsLabel;
  delete ZoomTimeOutEdit;
  delete ZoomTimeoutGroup;
  delete ZoomDisplayBox;
  delete ZoomDisplayGroup;
  delete PageControl1;
}

// Runs at each showing, so ticks left behind by a cancelled dialog are replaced by the stored
// settings.
void TFPopupSettings::FormShow() {
  // The two keys are easily swapped: PlaylistAutoHide2 is the on/off switch, PlaylistAutoHide the
  // number of seconds.
  ZoomDisplayBox->SetChecked(ShowCfg_Get(ShowCfgKey::PlaylistAutoHide2) != 0);
  ZoomTimeOutEdit->SetValue(ShowCfg_Get(ShowCfgKey::PlaylistAutoHide));
  // Loading the "MIDI OUT" box must not rewrite its sub-boxes.
  loading_ = true;
  // One shown column is enough to tick MIDI OUT: with only 03 shown the box is on and the other
  // fifteen sub-boxes stay off.
  bool any = false;
  for (int s = 0; s < 16; ++s) {
    const bool on = ShowCfg_Get(ShowCfgKey::PlaylistColumnShown, plcol::kMidiOut + s) != 0;
    midi_out_boxes[s]->SetChecked(on);
    any = any || on;
  }
  for (auto& c : column_boxes)
    c.box->SetChecked(c.tag == kMidiOutTag ? any : ShowCfg_Get(ShowCfgKey::PlaylistColumnShown, c.tag) != 0);
  loading_ = false;
  CrossfadeAll->SetChecked(ShowCfg_Get(ShowCfgKey::CrossfadeAll) != 0);
}

// The link runs one way: this box sets all sixteen sub-boxes, while a click on a sub-box leaves it
// as it was. Only the sub-boxes are stored.
void TFPopupSettings::MidiOutClick() {
  if (loading_) return;
  bool on = false;
  for (auto& c : column_boxes)
    if (c.tag == kMidiOutTag) on = c.box->checked();
  for (auto* b : midi_out_boxes) b->SetChecked(on);
}

void TFPopupSettings::BtnOKClick() {
  ShowCfg_Set(ShowCfgKey::PlaylistAutoHide2, ZoomDisplayBox->checked() ? 1 : 0);
  ShowCfg_Set(ShowCfgKey::PlaylistAutoHide, ZoomTimeOutEdit->value());
  // The click that closes the dialog does not act on the screen below.
  Mouse_SetButtonState(0);
  for (int s = 0; s < 16; ++s)
    ShowCfg_Set(ShowCfgKey::PlaylistColumnShown, plcol::kMidiOut + s, midi_out_boxes[s]->checked() ? 1 : 0);
  // The MIDI OUT box is skipped, since its tag is no column index and its sixteen columns were
  // stored just above.
  for (auto& c : column_boxes)
    if (c.tag != kMidiOutTag) ShowCfg_Set(ShowCfgKey::PlaylistColumnShown, c.tag, c.box->checked() ? 1 : 0);
  ShowCfg_Set(ShowCfgKey::CrossfadeAll, CrossfadeAll->checked() ? 1 : 0);
  // The layout is applied once, after the last column setting is stored, so that it works from the
  // complete new set.
  Playlist_ApplyLayout();
  SetModalResult(plat::ui::modal_result::kOk);
}

// Takes effect at once and ignores the ticks in the dialog. Closing with the cancel result keeps
// those old ticks from being stored over the defaults, as only BtnOKClick writes them.
void TFPopupSettings::BtnDefaultClick() {
  Playlist_ResetLayout();
  ShowCfg_Set(ShowCfgKey::PlaylistShow, 1);
  Playlist_ApplyLayout();
  Playlist_Refresh();
  SetModalResult(plat::ui::modal_result::kCancel);
}

// The reference holds until PlaylistSettings_DestroyForm; a later call builds a new form.
TFPopupSettings& FPopupSettings() {
  if (!g_settings) PlaylistSettings_CreateForm();
  return *g_settings;
}

void PlaylistSettings_CreateForm() {
  if (!g_settings) g_settings = std::make_unique<TFPopupSettings>();
}

void PlaylistSettings_DestroyForm() { g_settings.reset(); }

void PlaylistSettings_ShowModal() {
  TFPopupSettings& f = FPopupSettings();
  // A form already on screen is left alone, so a second request does not start another modal run
  // of it.
  if (f.visible()) return;
  f.ShowModal();
}
