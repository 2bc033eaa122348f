/*
 * Shows and edits the stereo flags of four neighbouring pairs on one board, in a single form built
 * on first use. Stereo_ShowBoard stores the board, loads the four flags and shows the form; a
 * click then combines that stored board with the button's number to find the pair. The click
 * handler changes the model and requests a resync, while the lit button and link picture are set
 * in Stereo_ShowPair.
 */
#include "deskora/windows/stereo.h"

#include "deskora/engine/hw_sync.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/toolkit/base_forms.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/module.h"

namespace {
constexpr int kBoards = 8;
constexpr int kPairsPerBoard = 4;
constexpr int kButtonTops[kPairsPerBoard] = {51, 155, 251, 355};
std::unique_ptr<TStereo> g_form;

plat::ui::Rect Box(int left, int top, int width, int height) {
  return plat::ui::Rect{left, top, left + width, top + height};
}

plat::gfx::Image Picture(const char* name, int width, int height, plat::gfx::Rgb fill) {
  // Without the picture resource a flat image of the same size is used, so the form can still be
  // built and keeps its layout.
  if (auto p = plat::gfx::LoadPicture(plat::sys::ThisModule(), name); p.ok()) return std::move(p.value());
  plat::gfx::Image image(width, height);
  image.Fill(fill.ToPixel());
  return image;
}
}  // namespace

TStereo::TStereo() {
  SetCaption("RK Configuration");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetStayOnTop(true);
  position = plat::ui::Position::MainFormCenter;
  SetClientSize(plat::ui::Size{339, 431});
  Background = std::make_unique<plat::ui::Image>(this);
  Background->SetBounds(Box(0, 0, 339, 431));
  Background->SetPicture(Picture("STEREOBACK", 339, 431, plat::gfx::Rgb{90, 90, 96}));
  const plat::gfx::Image link = Picture("STEREOLINK", 197, 82, plat::gfx::Rgb{200, 160, 40});
  for (int k = 0; k < kPairsPerBoard; ++k) {
    auto& b = buttons[static_cast<std::size_t>(k)];
    b = std::make_unique<DeskoraButton>(this);
    b->name = "DeskoraButton" + std::to_string(k + 1);
    b->SetCaption("St.");
    b->SetBounds(Box(24, kButtonTops[k], 22, 16));
    // A double click is a second toggle, as the second click of a pair would be.
    b->on_click = [this, k] { DeskoraButton1Click(k); };
    b->on_dbl_click = [this, k] { DeskoraButton1Click(k); };
    auto& l = links[static_cast<std::size_t>(k)];
    l = std::make_unique<plat::ui::Image>(this);
    // The link picture is centred on its button: for the first pair it spans 18 to 100 and the
    // button 51 to 67, both around 59.
    l->SetBounds(Box(60, kButtonTops[k] - 33, 197, 82));
    l->SetPicture(link);
    l->transparent = true;
    l->SetVisible(false);
  }
  BtnCancel = std::make_unique<plat::ui::PushButton>(this);
  Form_NameControl(BtnCancel.get(), "BtnCancel");
  BtnCancel->SetCaption("Cancel");
  BtnCancel->SetBounds(Box(128, 398, 80, 25));
  BtnCancel->on_click = [this] { BtnCancelClick(); };
}

TStereo::~TStereo() = default;

void TStereo::DeskoraButton1Click(int tag) {
  // Pairs are numbered across the boards: board 2, button 3 is pair 2 * 4 + 3 = 11, and board 7
  // ends at 31.
  const int pair = board * kPairsPerBoard + tag;
  // The new state is derived from the model's flag, not from how the button looks.
  FxPair_SetStereo(pair, !FxPair_IsStereo(pair));
  HwSync_SetEffectsResync();
}

void TStereo::BtnCancelClick() { Close(); }

void Stereo_CreateForm() {
  if (!g_form) g_form = std::make_unique<TStereo>();
}
void Stereo_DestroyForm() { g_form.reset(); }
TStereo& Stereo() {
  Stereo_CreateForm();
  return *g_form;
}

void Stereo_ShowBoard(int board) {
  // A board outside 0..7 leaves the form as it was, hidden or on its earlier board.
  if (board < 0 || board >= kBoards) return;
  TStereo& f = Stereo();
  f.board = board;
  for (int k = 0; k < kPairsPerBoard; ++k) Stereo_ShowPair(k, FxPair_IsStereo(board * kPairsPerBoard + k));
  f.Show();
}

// The answer 0 means either board 0 or that no form exists.
int Stereo_GetBoard() { return g_form ? g_form->board : 0; }

void Stereo_ShowPair(int pair, bool stereo) {
  // Here the pair counts within the board, 0..3. Without a form the call is dropped and does not
  // create one.
  if (!g_form || pair < 0 || pair >= kPairsPerBoard) return;
  g_form->buttons[static_cast<std::size_t>(pair)]->SetOn(stereo);
  g_form->links[static_cast<std::size_t>(pair)]->SetVisible(stereo);
}
