// The statistics graph, the diagnostics window and the profiler with its activity window, on
// the headless window system with a 10 MHz counter of the test's own.
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deskora/engine/ethersound_link.h"
#include "deskora/windows/activity.h"
#include "deskora/engine/input_poll.h"
#include "deskora/app/main_window.h"
#include "deskora/windows/debug.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/pictures.h"
#include "platform/sys/clock.h"
#include "tests/windows/windows_fixture.h"
#include "tests/support/temp_data_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::gfx::Rgb;

constexpr std::int64_t kFrequency = 10'000'000;
// 10,000,000 / 1000 gives 10,000 ticks per millisecond, an exact division, so whole milliseconds
// convert to ticks without rounding.
constexpr std::int64_t kTicksPerMs = kFrequency / 1000;
constexpr Rgb kGridGreen{0, 51, 0};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kMeanGreen{0, 255, 0};
constexpr Rgb kOlive{128, 128, 0};

// Puts both windows on a counter that moves only when a test calls Ms(). Durations therefore come
// out as exact numbers, however long the test really takes to run.
class DiagnosticsTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    ASSERT_TRUE(folder_.Enter("dkdiag"));
    // Set before the timing reset and before the forms are created, so that anything they read
    // from the counter already comes from ticks_. The lambda captures the fixture, so TearDown has
    // to detach it before the fixture goes away.
    Timing_SetCounterForTest([this] { return ticks_; }, kFrequency);
    Timing_ResetForTest();
    // The flag lives outside the forms and outlasts a test. It is cleared before the debug window
    // is built because the Remotes button starts with the glyph that matches a flag of 0, and
    // cleared again in TearDown.
    Remote_SetTestFlag(0);
    Activity_CreateForm();
    Debug_CreateForm();
  }
  void TearDown() override {
    Debug_DestroyForm();
    Activity_DestroyForm();
    Remote_SetTestFlag(0);
    Timing_SetCounterForTest(nullptr, 0);
    Timing_ResetForTest();
    // The save test installs a reporter of its own; dropping it here keeps it from reaching the
    // next test.
    plat::ui::SetExceptionReporter(nullptr);
    folder_.Leave();
    WindowsTest::TearDown();
  }

  static TDebug& D() { return *Debug_Form(); }
  static TFFormMesure& A() { return *Activity_Form(); }
  static TStatisticGraph& G(DebugGraph g) { return D().Graph(g); }
  // The order is mean, minimum, maximum, last, peak, sum/count, and the expected lists in the
  // tests rely on it. These are captions, so they show what was last written to the labels and can
  // lag behind the samples.
  static std::vector<std::string> Labels(const TStatisticGraph& g) {
    return {g.Mean->caption(), g.Min->caption(), g.Max->caption(), g.Last->caption(), g.Peak->caption(),
            g.SumCount->caption()};
  }
  // Reads the screen at a point given in the graph's own coordinates, so the window must be shown
  // and painted first.
  static Rgb Pixel(const TStatisticGraph& g, int x, int y) { return ScreenAt(At(g, plat::ui::Point{x, y})); }
  // Reads the activity image's own canvas instead of the screen, which is why the bars can be
  // checked while Image1 is hidden during a capture.
  static Rgb ImagePixel(int x, int y) { return Rgb::FromPixel(A().Image1->canvas().image().At(x, y)); }
  void Ms(std::int64_t ms) { ticks_ += ms * kTicksPerMs; }

  // 3600 * 10,000,000 is 36,000,000,000 ticks, more than 32 bits hold. Starting far from zero also
  // shows up any interval wrongly measured from a start of 0.
  std::int64_t ticks_ = 3600 * kFrequency;  // an hour after boot
  TempDataFolder folder_;
};

// A graph of its own, on a host form.
struct HostedGraph {
  explicit HostedGraph(int w, int h) {
    host.SetBounds(plat::ui::Rect{0, 0, 1200, 700});
    graph = std::make_unique<TStatisticGraph>(&host);
    graph->SetBounds(plat::ui::Rect{0, 0, w, h});
  }
  // Declared before the graph, so it is destroyed after it: the graph was constructed with a
  // pointer to this form and must go first.
  plat::ui::Form host;
  std::unique_ptr<TStatisticGraph> graph;
};

// ---- statistics ----

TEST_F(DiagnosticsTest, StatisticsFromRazThroughSamples) {
  TStatisticGraph& g = G(DebugGraph::Tdf);
  Debug_Show();
  EXPECT_EQ(Labels(g), (std::vector<std::string>{"Moy:0.00", "Min:0", "Max:0", "Now:0", "0", "0/0"}));
  g.Refresh();
  g.Refresh();
  EXPECT_EQ(g.Scale->Text(), "6") << "the automatic scale settles after two paints";
  EXPECT_TRUE(g.automatic());

  for (int v : {3, 7, 2}) g.AddValue(v);
  // Adding samples does not touch the captions; this call writes them. For 3, 7 and 2 the sum is
  // 12 over 3 samples, hence a mean of 4.00, and each value occurs once, hence a peak of 1.
  g.Maj_Valeurs();
  EXPECT_EQ(Labels(g), (std::vector<std::string>{"Moy:4.00", "Min:2", "Max:7", "Now:2", "1", "12/3"}));

  // Out of the histogram's bounds: every other statistic takes it.
  std::uint32_t counted = 0;
  // Three samples are in the histogram at this point, so counted is 3. Comparing totals before and
  // after catches an out-of-range value that lands in some other cell, which looking at one cell
  // would miss.
  for (int v = 0; v < TStatisticGraph::kHistogramSize; ++v) counted += g.histogram(v);
  g.AddValue(-1);
  g.AddValue(5000);
  g.AddValue(4999);
  std::uint32_t after = 0;
  for (int v = 0; v < TStatisticGraph::kHistogramSize; ++v) after += g.histogram(v);
  EXPECT_EQ(after, counted + 1) << "only 4999 enters";
  EXPECT_EQ(g.histogram(4999), 1u);
  EXPECT_EQ(g.minimum(), -1);
  EXPECT_EQ(g.maximum(), 5000);
  EXPECT_EQ(g.count(), 6);
  EXPECT_EQ(g.sum(), 12 - 1 + 5000 + 4999);

  g.Raz();
  EXPECT_EQ(Labels(g), (std::vector<std::string>{"Moy:0.00", "Min:0", "Max:0", "Now:0", "0", "0/0"}));
  EXPECT_EQ(g.samples(), 0);
  EXPECT_EQ(g.histogram(3), 0u);
  // An empty bucket holds the kNoMinimum marker as its minimum, not 0, so it can be told apart
  // from a bucket whose smallest sample was 0.
  EXPECT_EQ(g.bucket_min(0), TStatisticGraph::kNoMinimum);
}

TEST_F(DiagnosticsTest, SumAndCountWrapAtThirtyTwoBits) {
  TStatisticGraph& g = G(DebugGraph::EsTime);
  g.AddValue(INT_MAX);
  g.AddValue(1);
  // INT_MAX + 1 wraps to INT_MIN, and adding INT_MIN once more wraps to 0. The minimum and maximum
  // are kept apart from the sum and stay exact.
  EXPECT_EQ(g.sum(), INT_MIN);
  g.AddValue(INT_MIN);
  EXPECT_EQ(g.sum(), 0);
  EXPECT_EQ(g.minimum(), INT_MIN);
  EXPECT_EQ(g.maximum(), INT_MAX);
  // Worked out in double so that the expectation itself cannot overflow: (2147483647 + 1 -
  // 2147483648) / 3 is 0.
  EXPECT_FLOAT_EQ(g.mean(), static_cast<float>((static_cast<double>(INT_MAX) + 1 + INT_MIN) / 3));
}

TEST_F(DiagnosticsTest, AFullTimelineFoldsInTwo) {
  // The size is chosen for a tiny timeline: 300 - 100 - (201 - 14) - 10 leaves 3 columns, and so 2
  // * 3 = 6 buckets before a fold.
  HostedGraph h(300, 201);
  TStatisticGraph& g = *h.graph;
  ASSERT_EQ(g.columns(), 3);
  // One sample a bucket: 2, 9 | 4, 1 | 6, 6.
  for (int v : {2, 9, 4, 1, 6}) g.AddValue(v);
  EXPECT_EQ(g.bucket(), 5);
  EXPECT_EQ(g.samples_per_bucket(), 1);
  // The sixth sample fills the last bucket. Neighbours merge in pairs, the next free bucket
  // becomes 3, and from then on a bucket takes 2 samples.
  g.AddValue(6);
  EXPECT_EQ(g.bucket(), 3);
  EXPECT_EQ(g.samples_per_bucket(), 2);
  // Each row is minimum, maximum, mean. The pair 4, 1 becomes {1, 4, 2.5}: the minimum is taken by
  // value, not by arrival.
  const std::vector<std::array<float, 3>> merged = {{2, 9, 5.5f}, {1, 4, 2.5f}, {6, 6, 6}};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(g.bucket_min(j), merged[j][0]) << j;
    EXPECT_EQ(g.bucket_max(j), merged[j][1]) << j;
    EXPECT_FLOAT_EQ(g.bucket_mean(j), merged[j][2]) << j;
  }
  // The upper half is emptied by the fold; stale values left there would mix with the samples that
  // come next.
  for (int j = 3; j < 6; ++j) {
    EXPECT_EQ(g.bucket_min(j), TStatisticGraph::kNoMinimum);
    EXPECT_EQ(g.bucket_max(j), 0);
  }
  // Three free buckets of 2 samples each take 6 more. Five leave the timeline as it is, and the
  // sixth folds it again, to 4 samples a bucket.
  for (int i = 0; i < 5; ++i) g.AddValue(1);
  EXPECT_EQ(g.samples_per_bucket(), 2) << "the next fold needs 6 samples";
  g.AddValue(1);
  EXPECT_EQ(g.bucket(), 3);
  EXPECT_EQ(g.samples_per_bucket(), 4);
}

TEST_F(DiagnosticsTest, TheLayoutClampsItsSize) {
  struct Case {
    int w, h, want_w, want_h;
  };
  // A width of 0 asks for the default 680 and a height of 0 for 72. Other sizes are held to a
  // width of 300 to 1100 and a height of at least 48.
  for (const Case& c : std::vector<Case>{{250, 56, 300, 56}, {1200, 56, 1100, 56}, {0, 56, 680, 56},
                                         {390, 0, 390, 72}, {390, 30, 390, 48}, {390, 56, 390, 56}}) {
    HostedGraph h(c.w, c.h);
    EXPECT_EQ(h.graph->Width(), c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(h.graph->Height(), c.want_h) << c.w << "x" << c.h;
    // For 390 x 56 this is 390 - 100 - 42 - 10 = 238, the same column count the debug window's TDF
    // graph has below.
    EXPECT_EQ(h.graph->columns(), c.want_w - 100 - (c.want_h - 14) - 10);
  }
  const TStatisticGraph& g = G(DebugGraph::Tdf);
  EXPECT_EQ(g.columns(), 238);
  EXPECT_EQ(g.SumCount->bounds().right, 238);
  EXPECT_EQ(g.Min->bounds().top, 3 * 15 - 7) << "r = min(56 / 4 + 1, 20)";

  // Too tall for a timeline: the statistics keep one bucket column.
  HostedGraph tall(300, 400);
  // 300 - 100 - 386 - 10 is -196 columns. Samples and painting must still work with that, as a
  // bucket count taken straight from it would be negative.
  ASSERT_LT(tall.graph->columns(), 1);
  for (int i = 0; i < 10; ++i) tall.graph->AddValue(i);
  EXPECT_EQ(tall.graph->bucket(), 1);
  tall.graph->Refresh();
}

// ---- the scale edit ----

TEST_F(DiagnosticsTest, TheScaleEditFixesTheScaleAndEmptiedReturnsToAutomatic) {
  Debug_Show();
  plat::ui::ProcessMessages();
  TStatisticGraph& g = G(DebugGraph::RemoteTime);
  for (int v : {3, 12, 7}) g.AddValue(v);
  // Goes through a real click and key messages, so the edit's own event wiring is tested as well.
  // Selecting the text first makes the new digits replace the old scale instead of joining it.
  auto type = [&](const std::string& text) {
    ClickOn(*g.Scale);
    plat::ui::ProcessMessages();
    g.Scale->SelectAll();
    for (char ch : text) plat::ui::InjectKey(ch == '-' ? 0xBD : static_cast<unsigned char>(ch));
    plat::ui::ProcessMessages();
    g.Refresh();
  };
  type("40");
  EXPECT_EQ(g.Scale->Text(), "40");
  EXPECT_FALSE(g.automatic());
  // A typed scale of 40 gives a range of 41, one more than the number in the edit.
  EXPECT_EQ(g.range(), 41);
  g.Refresh();
  EXPECT_EQ(g.range(), 41) << "fixed, whatever the data";

  // Emptied, then a key: back to the automatic scale, from the maximum.
  g.Scale->SetText("");
  int right = plat::ui::key::kRight;
  // Changing the text alone does not switch the mode; the key handler reads the edit and decides.
  // The range first takes the maximum, 12, and reaches 13 over the next two paints.
  g.MyKeyDown(right, 0);
  EXPECT_TRUE(g.automatic());
  EXPECT_EQ(g.Scale->Text(), "12");
  EXPECT_EQ(g.range(), 12);
  g.Refresh();
  g.Refresh();
  EXPECT_EQ(g.range(), 13);
  EXPECT_EQ(g.Scale->Text(), "13");

  // Typed values that would divide by zero or overflow keep a range of 1 and up.
  struct Case {
    std::string typed;
    std::int32_t range;
  };
  // With the range one above the typed number, 0 gives 1, while -1 would give 0 and is held at 1.
  // 99999999999 does not fit 32 bits and is held at INT_MAX.
  for (const Case& c : std::vector<Case>{{"0", 1}, {"-1", 1}, {"99999999999", INT_MAX}}) {
    g.Scale->SetText(c.typed);
    int key = '1';
    g.MyKeyDown(key, 0);
    EXPECT_GE(g.range(), 1) << c.typed;
    g.Refresh();
    g.Refresh();
    EXPECT_EQ(g.range(), c.range) << c.typed;
  }
  // An empty edit on a graph without samples: the scale still divides by 1 at least.
  g.Raz();
  int key = '1';
  g.MyKeyDown(key, 0);
  EXPECT_EQ(g.range(), 1);
  g.Refresh();
}

// ---- painting ----

TEST_F(DiagnosticsTest, PaintingShowsBoxGridHistogramZigzagAndMean) {
  Debug_Show();
  TStatisticGraph& g = G(DebugGraph::Tdf);
  // 476 samples fill the 2C buckets and fold: each of the 238 columns holds a 1 and a 4.
  for (int s = 0; s < 476; ++s) g.AddValue(s % 2 == 0 ? 1 : 4);
  // The pixel positions below depend on this fold and on a range of 6, so the test stops here if
  // either differs.
  ASSERT_EQ(g.samples_per_bucket(), 2);
  g.Refresh();
  g.Refresh();
  ASSERT_EQ(g.range(), 6);
  plat::ui::ProcessMessages();
  // P = 42, B = 56, scale 42 / 6 = 7: minimum 1 at y 48, maximum 4 at y 27, mean 2.5 at y 38.
  EXPECT_EQ(Pixel(g, 5, 14), kGridGreen) << "box outline";
  EXPECT_EQ(Pixel(g, 263, 42), kGridGreen) << "the histogram's grid line at T + 28";
  EXPECT_EQ(Pixel(g, 14, 20), kGridGreen) << "grid column at x 14";
  EXPECT_EQ(Pixel(g, 5, 20), plat::gfx::kBlack);
  EXPECT_EQ(Pixel(g, 10, 30), kGrey) << "zigzag stroke";
  EXPECT_EQ(Pixel(g, 11, 45), kGrey);
  EXPECT_EQ(Pixel(g, 10, 38), kMeanGreen) << "mean";
  EXPECT_EQ(Pixel(g, 10, 50), plat::gfx::kBlack) << "below the minimum";
  EXPECT_EQ(Pixel(g, 243, 20), kGrey) << "the histogram's grey line";
  // Values 1 and 4, both the peak: tips at y 49 and 28 reaching x 284.
  EXPECT_EQ(Pixel(g, 280, 49), kGrey);
  EXPECT_EQ(Pixel(g, 270, 28), kGrey);
  EXPECT_EQ(Pixel(g, 270, 40), plat::gfx::kBlack) << "values 2 and 3 have no tip";
  Shot("diagnostics_graph");
}

// ---- the window ----

TEST_F(DiagnosticsTest, SamplesReachTheirNamedGraphsAndRefreshRunsOnlyWhileVisible) {
  const std::vector<std::string> names = {"DSP_Error", "CRC_Error",   "REMOTE_Error", "REMOTE_Time", "SEMAPHORE_Time",
                                          "NEX1_Status", "NEX2_Status", "Reco_Time",  "Patchs_Error", "ES_Time",
                                          "TDF",       "NEX_OFF",     "NEX_ON"};
  std::vector<std::string> painted;
  for (int i = 0; i < kDebugGraphCount; ++i) {
    const auto graph = static_cast<DebugGraph>(i);
    // The sample is the graph's index plus 100, so a sample sent to the wrong graph shows. TDF has
    // index 10, hence the "Now:110" further down.
    Debug_AddSample(graph, i + 100);
    EXPECT_EQ(G(graph).name, names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(G(graph).Title->caption(), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(G(graph).count(), 1) << names[static_cast<std::size_t>(i)];
    EXPECT_EQ(G(graph).last(), i + 100);
    G(graph).on_paint = [&painted, &g = G(graph)](plat::gfx::Canvas&) { painted.push_back(g.name); };
  }
  Debug_RefreshGraphs();
  EXPECT_TRUE(painted.empty()) << "hidden";
  EXPECT_EQ(G(DebugGraph::Tdf).Last->caption(), "Now:0") << "labels untouched while hidden";

  Debug_Show();
  plat::ui::ProcessMessages();
  // Showing the window paints the graphs too; those paints are dropped so that only the refresh is
  // recorded.
  painted.clear();
  Debug_RefreshGraphs();
  // The refresh order is not the enum's order: Reco_Time and Patchs_Error come before the REMOTE
  // graphs. No messages are processed in between, so the graphs paint during the call itself.
  EXPECT_EQ(painted, (std::vector<std::string>{"DSP_Error", "CRC_Error", "Reco_Time", "Patchs_Error", "REMOTE_Error",
                                               "REMOTE_Time", "SEMAPHORE_Time", "ES_Time", "TDF", "NEX1_Status",
                                               "NEX2_Status", "NEX_OFF", "NEX_ON"}));
  EXPECT_EQ(G(DebugGraph::Tdf).Last->caption(), "Now:110");

  ClickOn(*D().Button3);
  plat::ui::ProcessMessages();
  for (int i = 0; i < kDebugGraphCount; ++i) EXPECT_EQ(G(static_cast<DebugGraph>(i)).count(), 0) << i;
  Debug_Close();
  EXPECT_FALSE(D().visible());
}

TEST_F(DiagnosticsTest, SaveWritesADatedJpegOfTheScreenOrShowsWhyNot) {
  Debug_Show();
  plat::ui::ProcessMessages();
  std::tm tm{};
  // Years count from 1900 and months from 0, so this is 31 January 2025. The -1 for tm_isdst
  // leaves it to mktime to work out daylight saving.
  tm.tm_year = 125;
  tm.tm_mon = 0;
  tm.tm_mday = 31;
  tm.tm_hour = 12;
  tm.tm_min = 34;
  tm.tm_sec = 56;
  tm.tm_isdst = -1;
  plat::sys::TimeSource& before = plat::sys::Time();
  plat::sys::VirtualClock wall(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
  plat::sys::SetTime(&wall);
  ClickOn(*D().Button1);
  plat::ui::ProcessMessages();
  // Restored before the first ASSERT: a failing ASSERT returns at once and would leave the global
  // time source pointing at the destroyed local clock.
  plat::sys::SetTime(&before);
  EXPECT_EQ(D().caption(), "RESULTS 25-01-31 12.34.56");
  // The path is relative, so the file lands in the temporary folder entered in SetUp.
  const auto image = plat::gfx::LoadImageFile("Debug/25-01-31 12.34.56.jpg");
  ASSERT_TRUE(image.ok()) << image.error();
  const plat::ui::Size screen = plat::ui::GetScreenSize();
  EXPECT_EQ(image.value().width(), std::min(screen.width, 1024));
  EXPECT_EQ(image.value().height(), std::min(screen.height, 768));

  // A file named "Debug" in the way: the exception box says why, and the program goes on.
  fs::remove_all("Debug");
  // A plain file now holds the name the folder needs, so the folder cannot be created and the save
  // has to fail.
  std::ofstream("Debug") << "x";
  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  ClickOn(*D().Button1);
  plat::ui::ProcessMessages();
  const auto boxes = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Debug"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(D().visible());
}

TEST_F(DiagnosticsTest, RemotesTogglesTheTestFlagAndItsGlyph) {
  Debug_Show();
  plat::ui::ProcessMessages();
  const auto retry = plat::gfx::LoadPicture(plat::sys::ThisModule(), "REMRETRY");
  const auto no = plat::gfx::LoadPicture(plat::sys::ThisModule(), "REMNO");
  ASSERT_TRUE(retry.ok() && no.ok());
  EXPECT_EQ(D().Button2->glyph, no.value());
  ClickOn(*D().Button2);
  plat::ui::ProcessMessages();
  EXPECT_EQ(Remote_TestFlag(), 1);
  EXPECT_EQ(D().Button2->glyph, retry.value());
  EXPECT_EQ(D().Button2->caption(), "Remotes");
  plat::ui::AdvanceTime(1000);  // no double click
  ClickOn(*D().Button2);
  plat::ui::ProcessMessages();
  EXPECT_EQ(Remote_TestFlag(), 0);
  EXPECT_EQ(D().Button2->glyph, no.value());
}

// ---- the profiler ----

TEST_F(DiagnosticsTest, AStopwatchSlotsFirstCallOnlyStartsItAndOtherSlotsGiveNothing) {
  // The counter stands an hour after the machine started: that hour is no slot's interval.
  EXPECT_FALSE(Timing_SlotElapsedMs(9));
  Ms(25);
  EXPECT_FALSE(Timing_SlotElapsedMs(64));
  EXPECT_FALSE(Timing_SlotElapsedMs(-1));
  // The calls with slots 64 and -1 in between leave slot 9 alone, so it still reports the full 25
  // ms since its first call.
  EXPECT_EQ(Timing_SlotElapsedMs(9), 25);
}

TEST_F(DiagnosticsTest, TaskFiguresKeepMinimumMaximumAndDropHeldUpDurations) {
  struct Step {
    std::int64_t ms;
    TimingTaskFigures want;
  };
  // Each row is the duration, then minimum, maximum and current value after it. The figures carry
  // over from row to row, so the order matters: the 0 from the held-up task becomes the minimum,
  // and the 4 after it replaces that 0 while the maximum stays 8.
  const std::vector<Step> steps = {
      {5, {5, 5, 5}},  {3, {3, 5, 3}}, {8, {3, 8, 8}},
      {150000, {0, 8, 0}},  // held up by a modal box: counts as 0
      {4, {4, 8, 4}},       // a minimum of 0 takes the next duration
  };
  for (const Step& s : steps) {
    Timing_Task(1, 1);
    Ms(s.ms);
    Timing_Task(1, 0);
    const TimingTaskFigures f = Timing_TaskFigures(1);
    EXPECT_EQ(f.minimum, s.want.minimum) << s.ms;
    EXPECT_EQ(f.maximum, s.want.maximum) << s.ms;
    EXPECT_EQ(f.now, s.want.now) << s.ms;
  }
  EXPECT_EQ(A().MinLabels[1]->caption(), "4");
  EXPECT_EQ(A().MaxLabels[1]->caption(), "8");
  EXPECT_EQ(A().NowLabels[1]->caption(), "4");

  // A stop with no start since boot (an hour ago) measures from 0: 0.
  Timing_Task(2, 0);
  EXPECT_EQ(Timing_TaskFigures(2).now, 0);
  // Tasks out of range change nothing.
  Timing_Task(-1, 1);
  Timing_Task(6, 0);
  EXPECT_EQ(Timing_TaskFigures(1).now, 4);
}

TEST_F(DiagnosticsTest, TheTriggerSetsTheOriginOnceAndBarsFollowIt) {
  ASSERT_TRUE(Timing_IsArmed()) << "armed at start";
  A().Button1Click();  // a clean timeline
  Timing_Trigger();
  const std::int64_t origin = ticks_;
  EXPECT_EQ(Timing_Origin(), origin);
  EXPECT_FALSE(Timing_IsArmed());
  EXPECT_FALSE(A().Image1->visible());
  Ms(10);
  Timing_Trigger();
  EXPECT_EQ(Timing_Origin(), origin) << "disarmed: nothing";

  // Task 2 starts 10 ms after the trigger and lasts 5 ms: x 10 to 16 in row 2.
  Timing_Task(2, 1);
  Ms(5);
  Timing_Task(2, 0);
  // Rows are 16 pixels high and a millisecond is one pixel, so row 2 starts at y 32 and its bar
  // ends at y 43. The right edge is exclusive: x 15 is still outline, x 16 is not.
  EXPECT_EQ(ImagePixel(10, 32), kOlive);
  EXPECT_EQ(ImagePixel(15, 43), kOlive);
  EXPECT_EQ(ImagePixel(12, 38), plat::gfx::kWhite) << "filled with the image's brush";
  EXPECT_NE(ImagePixel(16, 38), kOlive);
  EXPECT_FALSE(A().Image1->visible());

  // A start past the timeline's 697 pixels ends the capture.
  Ms(700);
  Timing_Task(0, 1);
  Timing_Task(0, 0);
  EXPECT_TRUE(A().Image1->visible());
}

TEST_F(DiagnosticsTest, TrigOnEventClearsTheFiguresDrawsTheAxisAndArms) {
  Timing_Trigger();
  Timing_Task(4, 1);
  Ms(7);
  Timing_Task(4, 0);
  ASSERT_EQ(A().MaxLabels[4]->caption(), "7");
  A().Button1Click();
  EXPECT_EQ(A().MinLabels[4]->caption(), "0");
  EXPECT_EQ(A().MaxLabels[4]->caption(), "0");
  EXPECT_EQ(A().NowLabels[4]->caption(), "7") << "the current value stays";
  EXPECT_TRUE(Timing_IsArmed());
  // A base line lies 11 pixels down its row: y 43 for task 2 and y 75 for task 4.
  EXPECT_EQ(ImagePixel(300, 2 * 16 + 11), kOlive) << "task 2's base line";
  EXPECT_EQ(ImagePixel(300, 4 * 16 + 11), (Rgb{0, 0, 255}));
  bool axis_text = false;
  // Looks for a black pixel anywhere in the strip where the label belongs, so the check does not
  // depend on the exact shape of the digits.
  for (int y = 113 - 17; y < 113 && !axis_text; ++y)
    for (int x = 100; x < 130; ++x) axis_text = axis_text || ImagePixel(x, y) == plat::gfx::kBlack;
  EXPECT_TRUE(axis_text) << "\"100\" under x 100";

  // Showing the window starts a capture at once.
  Ms(3);
  Activity_Show();
  plat::ui::ProcessMessages();
  EXPECT_TRUE(Activity_IsVisible());
  EXPECT_FALSE(Timing_IsArmed());
  EXPECT_EQ(Timing_Origin(), ticks_);
  EXPECT_FALSE(A().Image1->visible());
  Activity_Hide();
  EXPECT_FALSE(Activity_IsVisible());
}

// The Activity window never keeps the keyboard: once it shows, and after a click on it, a key
// pressed reaches the main window's key handling, the current screen's.
TEST_F(DiagnosticsTest, ActivityLeavesTheKeyboardToTheCurrentScreen) {
  // Clears key state left by earlier input, so that the code read below comes from this test's own
  // key press.
  Input_ResetState();
  Activity_Show();
  plat::ui::ProcessMessages();
  ASSERT_TRUE(Activity_IsVisible());
  // The first pass checks the state right after showing, the second after a click on a button of
  // the window, which would normally make that window active.
  for (const bool clicked : {false, true}) {
    if (clicked) plat::ui::InjectClick(At(*A().Button2, plat::ui::Point{5, 5}));
    plat::ui::ProcessMessages();
    EXPECT_EQ(plat::ui::GetActiveWindow(), MainWindow_Form()->Handle()) << clicked;
    plat::ui::InjectKey(plat::ui::key::kDown);
    plat::ui::ProcessMessages();
    EXPECT_EQ(Keyboard_Translate().code, 109) << "Down, clicked " << clicked;
  }
  Activity_Hide();
}

}  // namespace
