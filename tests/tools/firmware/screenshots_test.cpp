// What the operator sees, saved beside the test program as PNG files and probed by pixel:
// the warning, the link problem, the board loader, and the download dialog before, during,
// after a download and after a failure.

#include "platform/ui/screen.h"
#include "tests/tools/firmware/loader_fixture.h"

namespace firmware_test {
namespace {

constexpr plat::gfx::Rgb kWhite{255, 255, 255};
constexpr plat::gfx::Rgb kRed{255, 0, 0};
constexpr plat::gfx::Rgb kWarningYellow{255, 204, 0};
constexpr plat::gfx::Rgb kBarBlock{10, 36, 106};
constexpr plat::gfx::Rgb kInfoBackground{255, 255, 225};

class Screenshots : public LoaderTest {
 protected:
  // Writes next to the test binary, whatever the working directory, as /proc/self/exe is a link to
  // the running program.
  static void Save(const char* name) {
    const auto path = fs::read_symlink("/proc/self/exe").parent_path() / name;
    EXPECT_TRUE(plat::ui::SaveScreenPng(path.string()).ok()) << path;
  }
  static plat::gfx::Rgb At(plat::ui::Point p) {
    return plat::gfx::Rgb::FromPixel(plat::ui::ComposeScreen().At(p.x, p.y));
  }
  // Pixels of a colour inside a control's screen rectangle.
  static int Count(const plat::ui::Rect& screen, plat::gfx::Rgb colour) {
    // The screen is composed once for the whole rectangle; calling At for each pixel would ask for
    // it anew every time. Only exact matches count, so a blended pixel is left out, and the tests
    // use loose lower bounds.
    const auto& image = plat::ui::ComposeScreen();
    int n = 0;
    for (int y = screen.top; y < screen.bottom; ++y)
      for (int x = screen.left; x < screen.right; ++x) n += plat::gfx::Rgb::FromPixel(image.At(x, y)) == colour;
    return n;
  }
  // Converts to screen coordinates with right and bottom one past the last pixel, as the loops of
  // Count expect.
  static plat::ui::Rect ScreenRect(const plat::ui::Control& c) {
    const plat::ui::Point a = c.ClientToScreenPoint({0, 0});
    return plat::ui::Rect{a.x, a.y, a.x + c.Width(), a.y + c.Height()};
  }
  static void ExpectWarningPicture(const plat::ui::Image& image) {
    const plat::ui::Rect r = ScreenRect(image);
    // The offsets are measured from the picture's top left corner, one point in each of three
    // areas, so they hold for both forms that show it.
    EXPECT_EQ(At({r.left + 22, r.top + 30}), kWarningYellow) << "the triangle's face";
    EXPECT_EQ(At({r.left + 21, r.top + 20}), (plat::gfx::Rgb{0, 0, 0})) << "the mark";
    EXPECT_EQ(At({r.left + 1, r.top + 2}), kWhite) << "outside the triangle";
  }
};

TEST_F(Screenshots, WarningAndLinkProblem) {
  // The absent interface lets one run show both pictures: Start gives the warning, and CONTINUE
  // leads to the link problem instead of the board loader.
  Install(std::string(kRack) + "present no\n");
  Start();
  plat::ui::ProcessMessages();
  Save("firmware_warning.png");
  const plat::ui::Rect client = ScreenRect(Form3->Memo1);
  EXPECT_EQ(At({client.right - 3, client.bottom - 3}), kWhite);
  EXPECT_GT(Count(ScreenRect(Form3->Memo2), kRed), 50) << "WARNING in red";
  EXPECT_GT(Count(ScreenRect(Form3->Memo1), kRed), 300);
  ExpectWarningPicture(Form3->Image1);

  Continue();
  plat::ui::ProcessMessages();
  Save("firmware_link_problem.png");
  EXPECT_TRUE(Form3->visible());
  EXPECT_GT(Count(ScreenRect(Form3->Memo1), kRed), 300);
}

TEST_F(Screenshots, BoardLoaderAndDownloadDialog) {
  Install();
  firmware_gen::WriteFile(File("new.bin"), firmware_gen::BoardImage(23, 3, 5, 1));
  Start();
  Continue();
  SelectSlot(2);
  Save("firmware_board_loader.png");
  const plat::ui::Rect steps = ScreenRect(Form1->Memo1);
  EXPECT_EQ(At({steps.right - 6, steps.bottom - 6}), kInfoBackground);
  EXPECT_GT(Count(steps, plat::gfx::Rgb{0, 0, 255}), 100) << "blue steps";

  ChooseFile(2, File("new.bin"));
  plat::ui::ProcessMessages();
  Save("firmware_download_before.png");
  EXPECT_GT(Count(ScreenRect(Form2->Memo1), kRed), 300);
  ExpectWarningPicture(Form2->Image1);

  // Midway through the write (the erase pauses 6 s, each of the 2048 pages 5 ms).
  auto* clock = dynamic_cast<plat::sys::VirtualClock*>(&plat::sys::Time());
  ASSERT_NE(clock, nullptr);
  // Starts below the accepted range, so the test fails if the scheduled callback never runs.
  int position = -1;
  // The 6 s of erase leave 5.3 s at 5 ms a page: 1060 of 2048 pages, about 52 %. The bounds 35 and
  // 65 further down leave a margin on both sides.
  clock->Schedule(clock->Now() + std::chrono::milliseconds(11300), {}, [&] {
    position = Form2->ProgressBar1.position();
    Save("firmware_download_during.png");
    const plat::ui::Rect bar = ScreenRect(Form2->ProgressBar1);
    const int y = (bar.top + bar.bottom) / 2;
    // One row of pixels through the middle of the bar: the first quarter must hold blocks and the
    // last quarter none, which fits any position near the half.
    EXPECT_GT(Count(plat::ui::Rect{bar.left, y, bar.left + bar.Width() / 4, y + 1}, kBarBlock), 50);
    EXPECT_EQ(Count(plat::ui::Rect{bar.left + bar.Width() * 3 / 4, y, bar.right, y + 1}, kBarBlock), 0);
    EXPECT_GT(Count(ScreenRect(Form2->Memo2), kRed), 100) << " Download in progress ... ";
  });
  ClickOn(Form2->ConfirmToLoad);
  EXPECT_GT(position, 35);
  EXPECT_LT(position, 65);
  plat::ui::ProcessMessages();
  Save("firmware_download_after.png");
  EXPECT_EQ(Form2->Memo2.Lines()[0], " SUCCESSFULL ! ");
  EXPECT_TRUE(plat::ui::IsWindowVisible(Form2->Button_OK.Handle()));
}

TEST_F(Screenshots, RetryAfterAFailure) {
  Install();
  firmware_gen::WriteFile(File("new.bin"), firmware_gen::BoardImage(23, 3, 5, 1));
  Start();
  Continue();
  SelectSlot(2);
  ChooseFile(2, File("new.bin"));
  Sim("fault no_write_enable");
  ClickOn(Form2->ConfirmToLoad);
  plat::ui::ProcessMessages();
  Save("firmware_retry.png");
  EXPECT_TRUE(plat::ui::IsWindowVisible(Form2->ConfirmToLoad.Handle()));
  EXPECT_EQ(Form2->ConfirmToLoad.caption(), "RETRY");
  EXPECT_GT(Count(ScreenRect(Form2->Memo2), kRed), 50) << " FAIL !";
  const plat::ui::Rect bar = ScreenRect(Form2->ProgressBar1);
  // The whole rectangle is searched, not one row: a single pixel of the block colour would mean
  // that the bar is still drawn after the failure.
  EXPECT_EQ(Count(bar, kBarBlock), 0) << "the bar is hidden";
}

}  // namespace
}  // namespace firmware_test
