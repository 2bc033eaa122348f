/*
 * Builds the diagnostics window from thirteen graphs and three buttons and keeps its single
 * instance behind free functions. Samples come in through the engine's graph_sample hook, pass
 * Debug_AddSample and go to the graph picked by the enum value; redrawing is a separate step in
 * Debug_RefreshGraphs. Adding, refreshing, showing and closing do nothing while no window exists,
 * so producers may run before it is created and after it is destroyed.
 */
#include "deskora/windows/debug.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/interface_port.h"
#include "deskora/toolkit/base_forms.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/clock.h"
#include "platform/sys/module.h"
#include "platform/ui/screen.h"

namespace {
// The glyphs of "Remotes" (art/deskora_art.cpp): the test running, and stopped.
constexpr const char* kGlyphRetry = "REMRETRY";
constexpr const char* kGlyphNo = "REMNO";
constexpr int kGraphWidth = 390;
constexpr int kGraphHeight = 56;
constexpr int kRowPitch = 58;
constexpr int kRightColumn = 392;
// The grab never goes beyond the console's own screen.
constexpr int kGrabWidth = 1024;
constexpr int kGrabHeight = 768;

// Indexed by the numeric value of DebugGraph: the constructor gives kNames[i] to graphs_[i], and
// Graph() looks up by the same value. A new graph needs its name at the matching place.
constexpr const char* kNames[kDebugGraphCount] = {
    "DSP_Error",  "CRC_Error",   "REMOTE_Error", "REMOTE_Time", "SEMAPHORE_Time", "NEX1_Status", "NEX2_Status",
    "Reco_Time",  "Patchs_Error", "ES_Time",     "TDF",         "NEX_OFF",        "NEX_ON"};
// The order of the refresh and of "RAZ".
constexpr DebugGraph kRefreshOrder[kDebugGraphCount] = {
    DebugGraph::DspError,   DebugGraph::CrcError,   DebugGraph::RecoTime,   DebugGraph::PatchsError,
    DebugGraph::RemoteError, DebugGraph::RemoteTime, DebugGraph::SemaphoreTime, DebugGraph::EsTime,
    DebugGraph::Tdf,        DebugGraph::Nex1Status, DebugGraph::Nex2Status, DebugGraph::NexOff,
    DebugGraph::NexOn};

std::unique_ptr<TDebug> g_form;

plat::ui::PushButton* MakeButton(TDebug* form, const char* name, const char* caption, int left) {
  auto* b = new plat::ui::PushButton(form);
  Form_NameControl(b, name);
  b->SetCaption(caption);
  b->SetBounds(plat::ui::Rect{left, 412, left + 75, 437});
  return b;
}

// "yy-mm-dd hh.nn.ss" of the local time.
std::string DateText() {
  const std::time_t t = std::chrono::system_clock::to_time_t(plat::sys::WallNow());
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  // Dots stand between the time fields because the text becomes part of a file name. tm_year
  // counts from 1900 and tm_mon from 0, so 125 and 0 print as "25-01".
  std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d.%02d.%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}
}  // namespace

TDebug::TDebug() {
  SetCaption("Debug");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  SetStayOnTop(true);
  position = plat::ui::Position::ScreenCenter;
  SetBounds(plat::ui::Rect{0, 0, 788, 468});
  for (int i = 0; i < kDebugGraphCount; ++i) {
    auto* g = new TStatisticGraph(this);
    g->SetName(kNames[i]);
    // Seven graphs go left, the rest right: i = 6 is row 6 at top 350, ending at 406, just above
    // the buttons at 412; i = 7 starts the right column at row 0.
    const int column = i < 7 ? 0 : 1, row = i < 7 ? i : i - 7;
    const int left = column * kRightColumn, top = 2 + row * kRowPitch;
    g->SetBounds(plat::ui::Rect{left, top, left + kGraphWidth, top + kGraphHeight});
    graphs_[static_cast<std::size_t>(i)] = g;
  }
  Button1 = MakeButton(this, "Button1", "Save", 8);
  Button3 = MakeButton(this, "Button3", "RAZ", 91);
  Button2 = new plat::ui::GlyphButton(this);
  Button2->name = "Button2";
  Button2->SetCaption("Remotes");
  Button2->SetBounds(plat::ui::Rect{174, 412, 174 + 90, 437});
  Button1->on_click = [this] { Button1Click(); };
  Button2->on_click = [this] { Button2Click(); };
  Button3->on_click = [this] { Button3Click(); };
  // Needs Button2 to exist, as it writes the glyph straight into it.
  ShowRemoteGlyph();
}

TDebug::~TDebug() {
  delete Button2;
  delete Button3;
  delete Button1;
  for (auto*& g : graphs_) {
    delete g;
    g = nullptr;
  }
}

void TDebug::Button1Click() {
  const std::string date = DateText();
  SetCaption("RESULTS " + date);
  const plat::gfx::Image& screen = plat::ui::ComposeScreen();
  // The smaller side wins: a 1920 x 1080 screen gives 1024 x 768, an 800 x 600 screen is taken
  // whole.
  const plat::gfx::Image grab = screen.Crop(plat::gfx::Rect{0, 0, std::min(kGrabWidth, screen.width()),
                                                            std::min(kGrabHeight, screen.height())});
  std::error_code ec;
  // An existing folder is no error and leaves ec clear, so later saves pass. The path is relative
  // to the working directory.
  std::filesystem::create_directories("Debug", ec);
  if (ec) throw std::runtime_error("Cannot create the folder Debug: " + ec.message());
  const std::string path = "Debug/" + date + ".jpg";
  if (const auto saved = plat::gfx::SaveJpeg(path, grab); !saved.ok())
    throw std::runtime_error("Cannot write " + path + ": " + saved.error);
}

void TDebug::Button2Click() {
  Remote_SetTestFlag(Remote_TestFlag() != 0 ? 0 : 1);
  ShowRemoteGlyph();
}

void TDebug::Button3Click() {
  for (DebugGraph g : kRefreshOrder) Graph(g).Raz();
}

void TDebug::ShowRemoteGlyph() {
  auto picture = plat::gfx::LoadPicture(plat::sys::ThisModule(), Remote_TestFlag() != 0 ? kGlyphRetry : kGlyphNo);
  // A picture that fails to load leaves the button with an empty glyph; the test flag itself is
  // unaffected.
  Button2->glyph = picture.ok() ? std::move(picture.value()) : plat::gfx::Image{};
  Button2->Invalidate();
}

void Debug_CreateForm() {
  if (!g_form) g_form = std::make_unique<TDebug>();
}

void Debug_DestroyForm() { g_form.reset(); }

TDebug* Debug_Form() { return g_form.get(); }

void Debug_AddSample(DebugGraph graph, std::int32_t value) {
  const int i = static_cast<int>(graph);
  // Graph() indexes its array unchecked, so a value outside the enum's range has to be dropped
  // here.
  if (g_form && i >= 0 && i < kDebugGraphCount) g_form->Graph(graph).AddValue(value);
}

void Debug_RefreshGraphs() {
  if (!g_form || !g_form->visible()) return;
  for (DebugGraph g : kRefreshOrder) g_form->Graph(g).Refresh();
}

void Debug_Show() {
  if (g_form) g_form->Show();
}

void Debug_Close() {
  if (g_form) g_form->Close();
}

namespace {
// Runs during static initialisation: the comma expression installs the hook and then yields true
// for the constant.
const bool g_engine_graphs_here = (EngineUi_Hooks().graph_sample = Debug_AddSample, true);
}  // namespace
