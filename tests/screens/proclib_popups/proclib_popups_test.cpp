// The library's popups: the preferences popup that recalls a preset (its section boxes,
// the gain rule, SELECT ALL) and the popup that deletes one; pictures kept beside the build
// (library_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/model/page_copy.h"
#include "deskora/model/proclib.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/proclib_popups.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/screens/widgets.h"
#include "platform/gfx/image_file.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "tests/model/library/library_fixture.h"

namespace {

using namespace proclib;

constexpr int kDown = 109;
constexpr int kUp = 105;
// The button row's keys.
constexpr int kOk = 125;
constexpr int kCancel = 124;

// Counts over the whole trace since it was last reset, so closes add up within a test: a cancel
// and an OK give 2.
int Closes() { return static_cast<int>(std::count(Popup_Trace().begin(), Popup_Trace().end(), "Popup_Close")); }
// The section boxes: Delay, Low Cut, Gate, Compressor, Equalizer, Gain, 25 pixels apart.
constexpr int kBoxX = 255;
// Row 5, the gain, is at y 185.
int BoxY(int row) { return 60 + 25 * row; }

// Runs the popups' passes by hand against images owned by the fixture, and reads the outcome from
// the option flags, the page and the pixels. Two presets are ready: ANALOG, with a delay of 480,
// and DIGITAL, added last and therefore the current one.
class LibraryPopups : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    const auto loaded = Draw_LoadScreenImagesFrom(plat::sys::ThisModule());
    // A fatal failure in SetUp keeps the test body from running, which matters because Shows
    // compares with the skin image loaded here.
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Widgets_ResetState();
    Input_ResetState();
    Popup_ResetForTests();
    InputEvent_Clear();
    // Preset 1 from the analog input, preset 2 from the digital one; input 3 selected.
    Page_Set(0, PageSection::ProcObjects, 0, PageField::Delay, 0, 0, 480);
    // The preset is taken from the page as it stands, so the delay has to be set before and the
    // feed changed between the two presets.
    ProcLib_AddPreset(0, "ANALOG");
    FeedFrom(kDigitalInput);
    ProcLib_AddPreset(0, "DIGITAL");
    FeedFrom(kInput);
    // Back to 0, so a recalled 480 can be told from a delay that was there already.
    Page_Set(0, PageSection::ProcObjects, 0, PageField::Delay, 0, 0, 0);
  }
  void TearDown() override {
    InputEvent_Clear();
    Draw_SelectTarget(0);
    // The popup image points at a member of the fixture, so the pointer is dropped before the
    // fixture is destroyed.
    Draw_SetPopupImage(nullptr);
    Popup_ResetForTests();
    LibraryTest::TearDown();
  }
  // Keeps only the address, so the image must outlive the drawing; the tests pass members for that
  // reason.
  void Use(plat::gfx::Image& image) {
    Draw_SetPopupImage(&image);
    Draw_SelectTarget(1);
  }
  // A pass of the preferences popup with this event, then one without.
  static void PrefsPass(int code) {
    // The second pass carries no event, so the popup has settled before flags and pixels are read.
    InputEvent_Set(code);
    ProcLib_PrefsRun();
    InputEvent_Clear();
    ProcLib_PrefsRun();
  }
  // A button needs the press and the release, each in a pass of its own, and then a pass without
  // an event.
  static void ClickButton(int x, int y) {
    Mouse_StoreCursorPos(x, y);
    InputEvent_Set(146);
    ProcLib_PrefsRun();
    InputEvent_Set(150);
    ProcLib_PrefsRun();
    InputEvent_Clear();
    ProcLib_PrefsRun();
  }
  // Bank 0 is used for inputs and bank 1 for outputs. A flag is 0, 1 or kNotOffered, the last
  // while the section can't be chosen.
  static std::uint8_t Flag(int bank, int flag) { return ProcLib_BankOptions(bank)[flag]; }
  // Compares the skin region pixel by pixel with the image at (x, y). There is no clipping, so the
  // region must fit inside the image there.
  static bool Shows(const plat::gfx::Image& image, const skin::Region& r, int x, int y) {
    for (int j = 0; j < r.Height(); ++j)
      for (int i = 0; i < r.Width(); ++i)
        if (image.At(x + i, y + j) != Draw_Image(kImageSkin).At(r.x1 + i, r.y1 + j)) return false;
    return true;
  }
  static std::string OutPath(const std::string& name) { return std::string(DK_DIST) + "/../" + name; }

  plat::gfx::Image prefs_{410, 400};
  plat::gfx::Image bank_{250, 400};
};

TEST_F(LibraryPopups, GainIsOfferedOnlyForAPresetOfTheSameBoard) {
  Use(prefs_);
  // The digital preset was added last and is current, while the selected input is fed from the
  // analog one. That mismatch is what takes the gain away.
  ASSERT_EQ(ProcLib_CurrentPreset(0), 2);
  ProcLib_PrefsOpen();
  ProcLib_PrefsRun();
  EXPECT_EQ(Flag(0, copyflag::kGain), kNotOffered) << "a digital preset for an analog input";
  EXPECT_TRUE(Shows(prefs_, skin::kCheckDisabled, kBoxX, BoxY(5)));
  EXPECT_TRUE(Shows(prefs_, skin::kCheckTicked, kBoxX, BoxY(0)));
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("library_prefs_input.png"), prefs_).ok());
  Mouse_StoreCursorPos(kBoxX + 5, BoxY(5) + 5);
  PrefsPass(146);
  EXPECT_EQ(Flag(0, copyflag::kGain), kNotOffered) << "a disabled box takes no click";

  // Moving the selection works the offer out afresh: gain comes back for the analog preset and
  // goes again on the way down.
  PrefsPass(kUp);  // the analog preset
  EXPECT_EQ(Flag(0, copyflag::kGain), 1);
  EXPECT_TRUE(Shows(prefs_, skin::kCheckTicked, kBoxX, BoxY(5)));
  PrefsPass(kDown);
  EXPECT_EQ(Flag(0, copyflag::kGain), kNotOffered);
  // kNotOffered stands in the option itself only while the popup is open, so closing has to put
  // the user's own choice back.
  ProcLib_PrefsClose();
  EXPECT_EQ(Flag(0, copyflag::kGain), 1) << "the saved flag comes back";
}

TEST_F(LibraryPopups, TheOutputBankHidesLowCutAndGainWhileOpen) {
  // The output is selected before opening, since that decides which bank of options the popup
  // works on.
  SelectOutput(kQb8Output);
  Use(prefs_);
  ProcLib_PrefsOpen();
  ProcLib_PrefsRun();
  EXPECT_EQ(Flag(1, copyflag::kLowCut), kNotOffered);
  EXPECT_EQ(Flag(1, copyflag::kGain), kNotOffered);
  EXPECT_TRUE(Shows(prefs_, skin::kCheckDisabled, kBoxX, BoxY(1)));
  EXPECT_TRUE(Shows(prefs_, skin::kCheckDisabled, kBoxX, BoxY(5)));
  EXPECT_TRUE(Shows(prefs_, skin::kCheckTicked, kBoxX, BoxY(4)));
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("library_prefs_output.png"), prefs_).ok());
  // Both sections must return to 1, or the output's restriction would stay behind in the saved
  // options.
  ProcLib_PrefsClose();
  EXPECT_EQ(Flag(1, copyflag::kLowCut), 1);
  EXPECT_EQ(Flag(1, copyflag::kGain), 1);
}

// SELECT ALL and UNSELECT ALL spare a section that is not offered: a digital preset's gain
// never reaches the analog input.
TEST_F(LibraryPopups, EventsToggleSectionsAndSelectAllSparesTheHiddenGain) {
  Use(prefs_);
  ProcLib_PrefsOpen();
  // The flags start at 1, so one event for each of these five sections must bring it to 0. Gain
  // has no entry here.
  const struct {
    int event, flag;
  } keys[] = {{173, copyflag::kDelay}, {172, copyflag::kLowCut}, {168, copyflag::kGate},
              {169, copyflag::kCompressor}, {170, copyflag::kEq}};
  for (const auto& k : keys) {
    PrefsPass(k.event);
    EXPECT_EQ(Flag(0, k.flag), 0) << k.event;
  }
  ClickButton(250, 240);  // SELECT ALL
  // The loop covers the whole option range, so a button that overwrote the gain's kNotOffered
  // would show up at once.
  for (int f = 0; f < kOptionCount; ++f) EXPECT_EQ(Flag(0, f), f == copyflag::kGain ? kNotOffered : 1) << f;
  ClickButton(250, 272);  // UNSELECT ALL
  for (int f = 0; f < kOptionCount; ++f) EXPECT_EQ(Flag(0, f), f == copyflag::kGain ? kNotOffered : 0) << f;
  ClickButton(250, 240);
  // 40 is written just before the recall. With the other sections selected, a gain that slipped
  // through would replace it.
  Page_Set(0, PageSection::IoChannels, kInput, PageField::Gain, 0, 0, 40);
  InputEvent_Set(kOk);
  ProcLib_PrefsRun();
  EXPECT_EQ(Page_Get(0, PageSection::IoChannels, kInput, PageField::Gain), 40) << "gain not offered";
  EXPECT_EQ(Closes(), 1);
  ProcLib_PrefsClose();
}

TEST_F(LibraryPopups, OkRecallsTheSelectedPresetAndCancelDoesNot) {
  Use(prefs_);
  ProcLib_PrefsOpen();
  PrefsPass(kUp);  // ANALOG: delay 480
  // Cancel comes first while the delay is still 0, so an unwanted recall would be seen. The popup
  // is not reopened: OK then acts on the same selection, ANALOG.
  InputEvent_Set(kCancel);
  ProcLib_PrefsRun();
  EXPECT_EQ(Page_Get(0, PageSection::ProcObjects, 0, PageField::Delay), 0);
  InputEvent_Set(kOk);
  ProcLib_PrefsRun();
  EXPECT_EQ(Page_Get(0, PageSection::ProcObjects, 0, PageField::Delay), 480);
  EXPECT_EQ(Closes(), 2);
  ProcLib_PrefsClose();
}

TEST_F(LibraryPopups, TheDeletePopupListsPresetsFromOne) {
  // A third preset, so that deleting the second leaves one behind it that has to move up.
  ProcLib_AddPreset(0, "THIRD");
  Use(bank_);
  // The popup's modal loop: the first pass closes it.
  plat::ui::SetIdleHandler([] {
    Popup_Close();
    return true;
  });
  // This call stays in the popup's loop until the popup closes, which the idle handler does;
  // without it the test would not get past this line.
  ProcLib_DeletePreset();
  plat::ui::ClearIdleHandler();
  EXPECT_EQ(Popup_Trace(), (std::vector<std::string>{"Popup_Open 7", "Popup_Close"}));
  // From here the popup is driven pass by pass instead of through its loop, so the trace and popup
  // state are cleared first.
  Popup_ResetForTests();
  Draw_SetPopupImage(&bank_);
  ProcLib_BankOpen();
  InputEvent_Set(kDown);
  ProcLib_BankRun();
  InputEvent_Clear();
  ProcLib_BankRun();
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("library_delete.png"), bank_).ok());
  // The first row shows preset 1; preset 0 exists but is not listed.
  EXPECT_EQ(List_GetItemText(kListItemText, 0, 0), "ANALOG");
  InputEvent_Set(kOk);
  ProcLib_BankRun();  // the second row: preset 2
  // Four presets, counting number 0, become three, and THIRD moves from number 3 to 2.
  EXPECT_EQ(ProcLib_PresetCount(0), 3);
  EXPECT_EQ(ProcLib_PresetName(0, 2), "THIRD");

  // Deletes from the end so the numbers still to come don't shift, and stops before preset 0. With
  // that one alone left, a message takes the place of the popup.
  for (int p = ProcLib_PresetCount(0) - 1; p > 0; --p) ProcLib_DeleteAt(0, p);
  ProcLib_DeletePreset();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No processing bank to delete"});
}

}  // namespace
