/*
 * Runs a positioning test on the surface's faders and shows the results as coloured grids and
 * percentages. Start opens the port and enables a timer; each tick judges the positions sent on
 * the tick before and then sends new ones. The surface answers on the library's thread through
 * Faders_Callback, which shares only atomics with the form: the flags below and the fader records.
 * Faders_Start builds the form and binds the library, Faders_PostQuit asks the message loop to
 * end, and Faders_End lets the surface go and destroys the form.
 */
#include "tools/faders/faders_form.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

#include "platform/gfx/image.h"
#include "platform/sys/clock.h"
#include "platform/sys/process.h"
#include "platform/sys/random.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/window.h"
#include "tools/faders/desk_binding.h"
#include "tools/faders/fader_test.h"

TForm1* Form1 = nullptr;

namespace {

using plat::ui::Rect;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 3;
// A row stands for two neighbouring positions, so 256 positions take 128 rows of 3 pixels, 384 in
// all.
constexpr int kRows = kPositions / 2;
constexpr int kGridLeft = 8;
constexpr int kNumbersTop = 8;
constexpr int kNumbersHeight = 20;
constexpr int kCellsTop = kNumbersTop + kNumbersHeight + 2;
constexpr int kPercentTop = kCellsTop + kRows * kCellHeight + 4;
constexpr int kPercentLine = 11;
constexpr int kPanelLeft = kGridLeft + kFaders * kCellWidth + 16;
constexpr int kPanelWidth = 112;

// Read by the library's thread: whether reports are taken, and for how many faders.
std::atomic<bool> g_taking{false};
// The callback's own copy of the form's fader_count_, set while reports are off.
std::atomic<int> g_count{80};
std::atomic<int> g_reports{0};
// Kept apart from Form1 so that Faders_PostQuit can reach the window without touching the form
// object.
std::atomic<plat::ui::WindowId> g_main_window{plat::ui::kNoWindow};
constexpr unsigned kQuitMessage = plat::ui::msg::kUser + 1;

// The whole text must be a decimal number within lo..hi. Empty text, "12a", a leading space or a
// number too large for an int all give nullopt.
std::optional<int> IntegerIn(const std::string& text, int lo, int hi) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || text.empty() || v < lo || v > hi) return std::nullopt;
  return v;
}

// The grids show everything at once: no scroll bars, no sunken edge.
void Plain(plat::ui::DrawGrid* g) {
  const unsigned bars = plat::ui::style::kVScroll | plat::ui::style::kHScroll | plat::ui::style::kClientEdge;
  plat::ui::SetWindowStyle(g->Handle(), plat::ui::GetWindowStyle(g->Handle()) & ~bars);
}

// DGrid: 10,240 cells of 8 x 3 pixels. Each row of cells is composed once into one line
// and copied to its three pixel lines, so a redraw writes the area about once, like one fill
// of it, rather than 10,240 small fills or a whole picture composed and then copied.
class PositionGrid : public plat::ui::DrawGrid {
 public:
  // The count is held by reference to the form's member, so a new console choice shows at the next
  // paint without telling the grid. The form must therefore outlive the grid.
  PositionGrid(plat::ui::WinControl* parent, const int& fader_count) : DrawGrid(parent), fader_count_(fader_count) {}

 protected:
  void PaintWindow(plat::gfx::Canvas& c, const Rect& area) override {
    constexpr int kWidth = kFaders * kCellWidth;
    if (line_.width() != kWidth || line_.height() != 1) line_ = plat::gfx::Image(kWidth, 1);
    const auto& records = FaderRecords();
    constexpr std::uint32_t kFace = kButtonFace.ToPixel(), kBlack = kUntestedColour.ToPixel(),
                            kRed = kFailedColour.ToPixel(), kGreen = kPassedColour.ToPixel();
    std::uint32_t* line = line_.Row(0);
    for (int row = 0; row < kRows; ++row) {
      const int top = row * kCellHeight;
      // Skips rows wholly outside the area to paint: with area.top at 6, row 1 (pixels 3 to 5) is
      // skipped and row 2 is drawn.
      if (top + kCellHeight <= area.top || top >= area.bottom) continue;
      for (int f = 0; f < kFaders; ++f) {
        std::uint32_t colour = kFace;
        // Columns past the chosen console's faders keep the button face, so they look absent
        // rather than untested.
        if (f < fader_count_) {
          // As RangeColour over the pair, read once each.
          const auto& results = records[static_cast<std::size_t>(f)].v;
          const int a = results[static_cast<std::size_t>(2 * row)].load(std::memory_order_relaxed);
          const int b = results[static_cast<std::size_t>(2 * row + 1)].load(std::memory_order_relaxed);
          // One failure outweighs a pass: row 3 covers positions 6 and 7 and turns red if either
          // failed, green if one passed and the other is still untested.
          colour = a == kFailed || b == kFailed ? kRed : a == kPassed || b == kPassed ? kGreen : kBlack;
        }
        std::fill_n(line + f * kCellWidth, kCellWidth, colour);
      }
      for (int k = 0; k < kCellHeight; ++k) c.Copy(plat::ui::Point{0, top + k}, line_, line_.bounds());
    }
  }

 private:
  const int& fader_count_;
  plat::gfx::Image line_;
};

// Puts the new control in the form's list, which owns it from then on, and returns the typed
// pointer for use without ownership.
template <class T>
T* Own(std::vector<std::unique_ptr<plat::ui::Control>>& owned, T* c) {
  owned.emplace_back(c);
  return c;
}

}  // namespace

// Runs on the library's thread, so it touches no control and only writes atomics; the timer tick
// picks the measure up later. Every call is counted, including those ignored below.
void Faders_Callback(int32_t type, int32_t, int32_t fader, int32_t value) {
  g_reports.fetch_add(1);
  if (type != DESK_EVENT_FADER || !g_taking.load()) return;
  // Keeps the record index in range and negative values out of the records, where a negative
  // measure means that none has arrived.
  if (fader < 0 || fader >= g_count.load() || value < 0 || value > 255) return;
  TakeMeasure(FaderRecords()[static_cast<std::size_t>(fader)], value);
}

int Faders_ReportCount() { return g_reports.load(); }

TForm1::TForm1() { Build(); }

// Reports are turned off first, then the controls are destroyed newest first.
TForm1::~TForm1() {
  g_taking = false;
  // Children go before the form.
  while (!owned_.empty()) owned_.pop_back();
}

void TForm1::Build() {
  name = "Form1";
  SetCaption("fader checking");
  SetBorderStyle(plat::ui::BorderStyle::Single);
  position = plat::ui::Position::ScreenCenter;
  SetBounds(Rect{0, 0, 792, 566});
  double_buffered = true;

  auto caption = [&](const char* text, int top) {
    auto* l = Own(owned_, new plat::ui::Label(this));
    l->SetCaption(text);
    l->SetBounds(Rect{kPanelLeft, top, kPanelLeft + kPanelWidth, top + 14});
  };
  auto place = [&](plat::ui::Control* c, const char* n, int top, int height) {
    c->name = n;
    c->SetBounds(Rect{kPanelLeft, top, kPanelLeft + kPanelWidth, top + height});
  };

  cardSel = Own(owned_, new plat::ui::ComboBox(this));
  place(cardSel, "cardSel", 8, 22);
  cardSel->items = {"48", "80"};
  cardSel->SetItemIndex(1);

  caption("Tests number", 40);
  nv = Own(owned_, new plat::ui::Edit(this));
  place(nv, "nv", 56, 21);
  nv->SetText("256");

  caption("Com Port", 86);
  portcomedit = Own(owned_, new plat::ui::Edit(this));
  place(portcomedit, "portcomedit", 102, 21);
  portcomedit->SetText("1");

  caption("Margin", 132);
  ivErrorSpin = Own(owned_, new plat::ui::SpinEdit(this));
  place(ivErrorSpin, "ivErrorSpin", 148, 22);
  ivErrorSpin->min = 0;
  ivErrorSpin->max = 10;
  // The limits and the starting value are set before on_change is attached, so the handler does
  // not run while the form is being built. TimeSpin below keeps the same order.
  ivErrorSpin->SetValue(0);
  ivErrorSpin->on_change = [this] { ivErrorSpinChange(); };

  caption("Timer", 178);
  TimeSpin = Own(owned_, new plat::ui::SpinEdit(this));
  place(TimeSpin, "TimeSpin", 194, 22);
  TimeSpin->min = 500;
  TimeSpin->max = 3000;
  TimeSpin->SetValue(1000);
  TimeSpin->on_change = [this] { TimeSpinChange(); };

  confirmbtn = Own(owned_, new plat::ui::PushButton(this));
  place(confirmbtn, "confirmbtn", 232, 25);
  confirmbtn->SetCaption("Start");
  confirmbtn->on_click = [this] { confirmbtnClick(); };

  DrawGridBtn = Own(owned_, new plat::ui::PushButton(this));
  place(DrawGridBtn, "DrawGridBtn", 264, 25);
  DrawGridBtn->SetCaption("Refresh");
  DrawGridBtn->on_click = [this] { DrawGridBtnClick(); };

  IGrid = Own(owned_, new plat::ui::StringGrid(this));
  IGrid->name = "IGrid";
  IGrid->SetColCount(kFaders);
  IGrid->SetRowCount(1);
  IGrid->SetFixedCols(0);
  IGrid->SetFixedRows(0);
  IGrid->grid_line_width = 0;
  IGrid->SetDefaultColWidth(kCellWidth);
  IGrid->SetDefaultRowHeight(kNumbersHeight);
  Plain(IGrid);
  IGrid->SetTopRow(0);
  IGrid->SetLeftCol(0);
  IGrid->tab_stop = false;
  plat::gfx::Font small = IGrid->font();
  small.height = 7;
  IGrid->SetFont(small);
  IGrid->SetBounds(Rect{kGridLeft, kNumbersTop, kGridLeft + kFaders * kCellWidth, kNumbersTop + kNumbersHeight});
  IGrid->on_draw_cell = [this](plat::gfx::Canvas& c, int col, int, const Rect& r, unsigned) { DrawNumber(c, col, r); };
  for (int f = 0; f < kFaders; ++f) IGrid->SetCellText(f, 0, std::to_string(f));

  DGrid = Own(owned_, new PositionGrid(this, fader_count_));
  DGrid->name = "DGrid";
  DGrid->SetColCount(kFaders);
  DGrid->SetRowCount(kRows);
  DGrid->SetFixedCols(0);
  DGrid->SetFixedRows(0);
  DGrid->grid_line_width = 0;
  DGrid->SetDefaultColWidth(kCellWidth);
  DGrid->SetDefaultRowHeight(kCellHeight);
  Plain(DGrid);
  DGrid->SetTopRow(0);
  DGrid->SetLeftCol(0);
  DGrid->tab_stop = false;
  DGrid->SetBounds(Rect{kGridLeft, kCellsTop, kGridLeft + kFaders * kCellWidth, kCellsTop + kRows * kCellHeight});

  tbar = Own(owned_, new plat::ui::Gauge(this));
  tbar->name = "tbar";
  tbar->hint = "The test progress";
  const int gauge_top = kPercentTop + 2 * kPercentLine + 12;
  tbar->SetBounds(Rect{kGridLeft, gauge_top, kGridLeft + kFaders * kCellWidth, gauge_top + 20});

  fasttime.SetEnabled(false);
  fasttime.SetInterval(interval_);
  fasttime.on_timer = [this] { fasttimeTimer(); };

  // The main form: closing it ends the program, as a stop signal does.
  on_close = [this](bool&) {
    FormClose();
    plat::ui::Terminate(0);
  };
  // Handles the message from Faders_PostQuit. It ends the loop without calling FormClose, so the
  // console program is not started here; Faders_End releases the surface afterwards.
  on_message = [](unsigned m, plat::ui::WParam, plat::ui::LParam, plat::ui::LResult& result) {
    if (m != kQuitMessage) return false;
    plat::ui::Terminate(0);
    result = 0;
    return true;
  };
}

void TForm1::DrawNumber(plat::gfx::Canvas& c, int col, const Rect& r) {
  const auto& rec = FaderRecords()[static_cast<std::size_t>(col)];
  // The number's background sums up all 256 positions of the fader, so a single failure turns it
  // red.
  const plat::gfx::Rgb back = col >= fader_count_ ? kButtonFace : RangeColour(rec, 0, kPositions);
  c.FillRect(r, back);
  const bool light = back == kButtonFace || back == kPassedColour;
  c.SetFont(IGrid->font());
  c.SetTextColor(light ? plat::gfx::kBlack : plat::gfx::kWhite);
  c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // The first digit above the second.
  const std::string text = std::to_string(col);
  // Half the cell's height for each digit: in a cell 20 pixels high, fader 47 shows its 4 at the
  // top and its 7 ten pixels lower. A single digit stays in the upper half.
  const int line = r.Height() / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string digit(1, text[i]);
    const int x = r.left + (r.Width() - c.TextWidth(digit)) / 2;
    c.TextOut(x, r.top + static_cast<int>(i) * line, digit);
  }
}

void TForm1::Redraw() {
  DGrid->Invalidate();
  IGrid->Invalidate();
}

void TForm1::EnableSettings(bool on) {
  nv->SetEnabled(on);
  portcomedit->SetEnabled(on);
  cardSel->SetEnabled(on);
  ivErrorSpin->SetEnabled(on);
  TimeSpin->SetEnabled(on);
}

// The same button starts and stops. Settings are read and checked only here, and the controls are
// disabled during the test, so fader_count_, positions_ and port_ hold for the whole run.
void TForm1::confirmbtnClick() {
  if (running_) {
    StopTest(false);
    return;
  }
  fasttime.SetEnabled(false);
  const DeskEntries* desk = Desk_Entries();
  if (desk == nullptr) {
    // Nothing to drive the surface with: say why again and stay stopped.
    plat::ui::ShowMessage(Desk_BindingMessage());
    return;
  }
  if (cardSel->item_index() < 0) {
    cardSel->SetItemIndex(0);
    plat::ui::ShowMessage("Selectionnez une console (par d\xE9" "faut VR48)");
  }
  // A bad entry does not cancel the start: "300" is replaced by 256, a message says so, and the
  // test goes on with that value. The port is treated alike.
  auto n = IntegerIn(nv->Text(), 1, kPositions);
  if (!n) {
    nv->SetText("256");
    n = kPositions;
    plat::ui::ShowMessage("Entrez un nombre de positions \xE0 tester pour chaque fader (min 1 / max 256) (par d\xE9"
                          "faut 256)");
  }
  auto port = IntegerIn(portcomedit->Text(), 0, 9);
  if (!port) {
    portcomedit->SetText("1");
    port = 1;
    plat::ui::ShowMessage("Selectionnez un port (min 0 / max 9) (par d\xE9" "faut 1)");
  }
  fader_count_ = cardSel->item_index() == 0 ? 48 : 80;
  positions_ = *n;
  port_ = *port;

  // Reports stop while the records are reset; the library is opened before anything runs.
  g_taking = false;
  g_count = fader_count_;
  // A failed open returns before the records are reset, so the earlier results remain and the
  // settings stay enabled.
  if (desk->open(port_, &Faders_Callback) != 0) {
    const std::string why = desk->last_error != nullptr ? desk->last_error() : "";
    plat::ui::ShowMessage("COM" + std::to_string(port_) + (why.empty() ? std::string(" cannot be opened") : ": " + why));
    return;
  }
  for (auto& r : FaderRecords()) r.Reset();
  // The old percentages are hidden until the new test has run to its end.
  test_ran_ = false;
  for (auto* l : percent_labels)
    if (l != nullptr) l->SetVisible(false);
  Redraw();

  // The gauge's full scale: an interval of 1000 and 256 positions give 256000.
  total_ = interval_ * positions_;
  running_ = true;
  confirmbtn->SetCaption("Stop");
  EnableSettings(false);

  tbar->SetPosition(0);
  tick_count_ = 0;
  answered_tests_ = 0;
  elapsed_ = 0;
  fasttime.SetInterval(interval_);
  fasttime.SetEnabled(true);
  // Turned on last, when the records are clean and the library is open.
  g_taking = true;
}

// Used both for the Stop button and at the end of a full test; keep_gauge leaves the gauge at 100
// in the second case. Reports are refused before the port is closed.
void TForm1::StopTest(bool keep_gauge) {
  running_ = false;
  g_taking = false;
  fasttime.SetEnabled(false);
  confirmbtn->SetCaption("Start");
  if (const DeskEntries* desk = Desk_Entries()) desk->close();
  if (!keep_gauge) tbar->SetPosition(0);
  tick_count_ = 0;
  elapsed_ = 0;
  total_ = 0;
  EnableSettings(true);
}

// A test of N positions takes N + 1 ticks. With N = 2, the first tick finds nothing under test and
// sends position one, the second judges it and sends position two, and the third judges that and
// finishes.
void TForm1::fasttimeTimer() {
  auto& records = FaderRecords();
  // The positions of test `tick_count_` (set on the last tick) are judged now.
  bool answered = false;
  // The |= has no short cut, so every fader is evaluated even after one has answered.
  for (int f = 0; f < fader_count_; ++f) answered |= Evaluate(records[static_cast<std::size_t>(f)], margin_);
  // Remembers the last test in which at least one fader reported, for the message about a surface
  // that went silent.
  if (answered) answered_tests_ = tick_count_;
  if (tick_count_ >= positions_) {
    // The N-th positions are evaluated: the test is over.
    fasttime.SetEnabled(false);
    g_taking = false;
    tbar->SetPosition(100);
    // Set before ShowPercentages, which would otherwise write "0" for every fader.
    test_ran_ = true;
    ShowPercentages();
    Redraw();
    // The test is stopped before any message box opens, so no tick or report changes the records
    // while the box waits. The counts used in the messages are not cleared by StopTest.
    StopTest(true);
    // Every fader without a figure: the surface never answered, which no figure may hide.
    bool measured = false;
    int partly = 0;
    for (int f = 0; f < fader_count_; ++f) {
      const int n = EvaluatedCount(records[static_cast<std::size_t>(f)]);
      measured |= n > 0;
      partly += n > 0 && n < positions_ ? 1 : 0;
    }
    // A figure over fewer positions than the test's says so.
    const std::string over =
        ": each figure is over the positions its fader was measured at, and a figure marked " +
        std::string(1, kPartlyMeasuredMark) + " lacks the positions not measured.";
    // The widest failure comes first: no measure at all, then silence from some test onwards (last
    // answer in test 7 of 10), then single faders with gaps.
    if (!measured)
      plat::ui::ShowMessage("No fader reported where it went: nothing was measured. Is the surface on COM" +
                            std::to_string(port_) + " switched on and connected?");
    else if (answered_tests_ < positions_)
      plat::ui::ShowMessage("The surface stopped reporting after test " + std::to_string(answered_tests_) + " of " +
                            std::to_string(positions_) + over);
    else if (partly > 0)
      plat::ui::ShowMessage(std::to_string(partly) + (partly == 1 ? " fader" : " faders") +
                            " did not report at every position" + over);
    return;
  }
  const DeskEntries* desk = Desk_Entries();
  for (int f = 0; f < fader_count_; ++f) {
    auto& r = records[static_cast<std::size_t>(f)];
    // The random start is 0..254; position 255 is reached by the wrap from 0. A position that got
    // no answer is still untested and may come up again.
    const int p = PickPosition(r, static_cast<int>(plat::sys::RandomNumber() % 255));
    if (p < 0) continue;
    // Target and position under test are stored before the fader is moved, because a report can
    // arrive at once on the other thread and TakeMeasure reads both.
    r.SetTarget(p, p);
    r.SetUnderTest(p);
    if (desk != nullptr) desk->fader_position(f, p);
  }
  elapsed_ += interval_;
  // With an interval of 1000 and 4 positions, the third tick gives 3000 * 100 / 4000 = 75. The cap
  // matters when ApplyInterval shortens total_ during a test, since elapsed_ keeps the time
  // already added.
  tbar->SetPosition(total_ > 0 ? std::min(100, static_cast<int>(static_cast<long long>(elapsed_) * 100 / total_)) : 100);
  ++tick_count_;
  Redraw();
}

void TForm1::ShowPercentages() {
  auto& records = FaderRecords();
  for (int f = 0; f < kFaders; ++f) {
    plat::ui::Label*& l = percent_labels[static_cast<std::size_t>(f)];
    // The labels exist only after Faders_Start has made them.
    if (l == nullptr) continue;
    const bool shown = f < fader_count_;
    if (shown) l->SetCaption(test_ran_ ? FailurePercentage(records[static_cast<std::size_t>(f)], positions_) : "0");
    l->SetVisible(shown);
  }
}

void TForm1::DrawGridBtnClick() { Redraw(); }

// Text that is no number from 0 to 10 sets the margin to 0 and puts 0 back into the control, so
// the two agree.
void TForm1::ApplyMargin(const std::string& text) {
  if (auto v = IntegerIn(text, 0, 10)) {
    margin_ = *v;
    return;
  }
  margin_ = 0;
  ivErrorSpin->SetValue(0);
}

void TForm1::ApplyInterval(const std::string& text) {
  auto v = IntegerIn(text, 500, 3000);
  if (!v) {
    TimeSpin->SetValue(1000);
    v = 1000;
  }
  interval_ = *v;
  fasttime.SetInterval(interval_);
  // A running test gets a new full scale for its gauge; otherwise total_ waits for the next start.
  if (running_) total_ = interval_ * positions_;
}

void TForm1::ivErrorSpinChange() { ApplyMargin(std::to_string(ivErrorSpin->value())); }
void TForm1::TimeSpinChange() { ApplyInterval(std::to_string(TimeSpin->value())); }

// The surface is closed before the console program is started, and that start happens only on a
// console PC.
void TForm1::FormClose() {
  ReleaseSurface();
  if (plat::sys::IsConsolePc()) (void)plat::sys::StartProgram("..\\DESKORA\\deskora.exe", {});
}

// Unlike StopTest it leaves the controls alone, which suits a form about to go away. It closes the
// surface whether or not a test is running.
void TForm1::ReleaseSurface() {
  g_taking = false;
  fasttime.SetEnabled(false);
  if (const DeskEntries* desk = Desk_Entries()) desk->close();
}

void Faders_Start() {
  plat::sys::SeedRandom(static_cast<std::uint64_t>(plat::sys::WallNow().time_since_epoch().count()));
  plat::ui::SetApplicationTitle("fader checking");
  for (auto& r : FaderRecords()) r.Reset();
  Form1 = new TForm1;
  plat::ui::Form::SetMainForm(Form1);
  Form1->ApplyMargin("0");
  for (int f = 0; f < kFaders; ++f) {
    // These labels are held in percent_labels, not in owned_, so Faders_DestroyForms deletes them
    // itself.
    auto* l = new plat::ui::Label(Form1);
    plat::gfx::Font font = l->font();
    font.height = plat::gfx::PointsToPixels(7);
    l->SetFont(font);
    l->SetVisible(false);
    // Odd faders sit one line lower, which gives neighbours room: fader 3 starts at x = 8 + 24 =
    // 32, y = 418 + 11 = 429.
    l->SetBounds(Rect{kGridLeft + f * kCellWidth, kPercentTop + (f % 2) * kPercentLine, kGridLeft + f * kCellWidth + 24,
                      kPercentTop + (f % 2) * kPercentLine + kPercentLine});
    Form1->percent_labels[static_cast<std::size_t>(f)] = l;
  }
  // The form is shown and its window id stored before the library is bound, so a message about a
  // missing library appears with the form already up.
  Form1->Show();
  g_main_window = Form1->Handle();
  (void)Desk_Bind();
  Form1->cardSel->SetItemIndex(1);
}

void Faders_PostQuit() {
  // No box waits for an operator, and a display that stops answering from here on is taken
  // as gone: the quit does not wait on it.
  plat::ui::CancelModalLoops(true);
  // Only posts a message, so Terminate is called by the form's own message handler. Without a main
  // window nothing is posted.
  if (const plat::ui::WindowId w = g_main_window.load()) plat::ui::PostMessage(w, kQuitMessage);
}

void Faders_End() {
  // A stop signal (or the display's loss) ended the loop with the form still open: the
  // surface is let go as the window's close does, but nothing is started in a shut-down.
  if (Form1 != nullptr && Form1->visible()) Form1->ReleaseSurface();
  Faders_DestroyForms();
}

void Faders_DestroyForms() {
  // Cleared first, so a quit request from here on finds no window to post to. The labels then go
  // before the form that is their parent, and a second call returns at the null Form1.
  g_main_window = plat::ui::kNoWindow;
  if (Form1 == nullptr) return;
  for (auto*& l : Form1->percent_labels) {
    delete l;
    l = nullptr;
  }
  delete Form1;
  Form1 = nullptr;
}
