// The effect window against the real compressor on the simulated effects board: A/B, Hold,
// and preset files saved and loaded through the main window's dialogs.

#include "deskora/windows/effect_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

#include "deskora/model/le_bytes.h"
#include "deskora/model/page_buffers.h"
#include "platform/ui/controls.h"
#include "tests/windows/effect_fixture.h"
#include "tests/windows/windows_fixture.h"

namespace {

namespace fs = std::filesystem;
using effect_test::Bytes;
using plat::ui::ModalContext;

// Fields of the compressor's settings that the tests change (a float each).
constexpr std::size_t kRatio = 24;
constexpr std::size_t kThreshold = 28;

// Puts one effect window on rack 0 over a freshly placed compressor, in a temporary run tree that
// lasts for a single test. The tests press the window's buttons and then compare three places that
// have to agree: the plug-in's own settings, the effect block in a page buffer, and the preset
// file.
class EffectWindowTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // The folder has to be noted before the plug-in starts, because Start makes the tree's DESKORA
    // folder current.
    saved_cwd_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "dkeffect.XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in the string, so root_ can be taken from
    // it only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // A failed ASSERT here skips the test body, but TearDown still runs, so the window may not
    // exist yet when that is called.
    ASSERT_TRUE(plugin_.Start(root_)) << "no compressor placed on the simulated board";
    fileio::ClearWriteFault();
    window_ = std::make_unique<TFEffect>(0);
    window_->rack = 0;
    window_->SetBounds(plat::ui::Rect{60, 40, 60 + window_->Width(), 40 + window_->Height()});
    window_->Show();
    plat::ui::ProcessMessages();
    // Read before a test changes anything. The 64 bytes checked next keep the writes at offsets 24
    // and 28 inside the settings, and they are the length that the preset tests count on.
    defaults_ = plugin_.Context();
    ASSERT_EQ(defaults_.size(), 64u);
  }
  void TearDown() override {
    // The window goes first, while the plug-in and the effect blocks it works on still exist; the
    // blocks are freed only after the plug-in is off its slot.
    window_.reset();
    plugin_.Stop();
    fileio::ClearWriteFault();
    EffectBlocks_Free();
    // The current folder lies inside the tree, so it is left before the tree is deleted.
    fs::current_path(saved_cwd_);
    std::error_code ec;
    // The entries of a folder without write permission cannot be deleted, so the owner's rights
    // come back before remove_all. The error code takes up the failure when a test never made
    // EFFECTS.
    fs::permissions(root_ / "EFFECTS", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
    WindowsTest::TearDown();
  }

  // The compressor's settings with a threshold and ratio of their own.
  Bytes Setting(float threshold, float ratio) const {
    // Starting from the defaults keeps the other 56 bytes as the plug-in gave them, so it is
    // handed a complete setting.
    Bytes b = defaults_;
    effect_test::PutFloat(b, kThreshold, threshold);
    effect_test::PutFloat(b, kRatio, ratio);
    return b;
  }
  void Press(DeskoraButton* b) {
    ClickOn(*b);
    plat::ui::AdvanceTime(1000);  // no double click with the next press
    plat::ui::ProcessMessages();
  }
  // SAVE or LOAD with `name` typed in the dialog and its OK pressed.
  void PressThroughDialog(DeskoraButton* b, const std::string& name) {
    // The script is queued before the press because the dialog runs inside it: Press returns only
    // once the dialog has closed.
    plat::ui::PushModalScript([name](ModalContext& m) {
      m.SetText("FileName", name);
      m.Click("OK");
    });
    Press(b);
  }
  // Gives a pointer into the page buffer itself, for rack 0, insert 0, so a test can also write
  // through it, as the A/B test does with the active word.
  uint8_t* Block(int buffer) const { return EffectBlock_Get(buffer, 0, 0); }
  // Cuts out one stored context by the size kept beside it, so comparing the result with a setting
  // checks the stored length as well as the bytes.
  static Bytes Half(const uint8_t* block, bool b) {
    const int at = b ? fxblock::kContextB : fxblock::kContextA;
    const int size = dk::LoadI32(block + (b ? fxblock::kSizeB : fxblock::kSizeA));
    return Bytes(block + at, block + at + size);
  }
  // The extension is asked from the plug-in's descriptor at each call, so the path follows a short
  // name that a test has changed.
  fs::path Preset(const std::string& name) const { return root_ / "EFFECTS" / (name + "." + Effect_ShortName(0, 0)); }
  // A file that cannot be opened reads as empty, so comparing with non-empty settings fails rather
  // than passes.
  static Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Makes the folder first, as a new tree has no EFFECTS. The temporary stream closes at the end
  // of its statement, so the bytes are on file when this returns.
  static void WriteFile(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  // The block the plug-in computes from what it took is finite.
  void ExpectSane(const char* what) const {
    // An ASSERT in a helper leaves only the helper; the test that called it runs on with the
    // failure recorded.
    const Bytes block = plugin_.Block();
    ASSERT_FALSE(block.empty()) << what;
    // Despite the label in the message this is a byte offset: 28 means the eighth 4-byte word.
    std::size_t bad = 0;
    EXPECT_TRUE(effect_test::BlockIsFinite(block, &bad)) << what << " block word " << bad;
  }

  fs::path root_, saved_cwd_;
  effect_test::PlacedPlugin plugin_;
  std::unique_ptr<TFEffect> window_;
  Bytes defaults_;
};

TEST_F(EffectWindowTest, ABTwiceReturnsToTheFirstSettingAndKeepsTheOther) {
  const Bytes first = Setting(-10.0f, 4.0f), second = Setting(-20.0f, 2.0f);
  ASSERT_EQ(plugin_.SetContext(first), FXGUI_OK);
  Press(window_->EquAB);
  EXPECT_EQ(dk::LoadI32(Block(1) + fxblock::kActive), 1);
  EXPECT_EQ(Half(Block(1), false), first);
  // Only the plug-in learns of this change, not the block, so the next press has to fetch the
  // context from the plug-in before it switches halves.
  ASSERT_EQ(plugin_.SetContext(second), FXGUI_OK);  // a change on B
  Press(window_->EquAB);
  EXPECT_EQ(plugin_.Context(), first);
  EXPECT_EQ(dk::LoadI32(Block(1) + fxblock::kActive), 0);
  Press(window_->EquAB);
  EXPECT_EQ(plugin_.Context(), second) << "the change made on B is kept";
  // Any value other than 0 counts as B and flips to A.
  dk::StoreI32(Block(1) + fxblock::kActive, 7);
  // The new value has to come from a test against 0: 1 - 7 would give -6 and 7 ^ 1 would give 6,
  // and neither is A.
  Press(window_->EquAB);
  EXPECT_EQ(dk::LoadI32(Block(1) + fxblock::kActive), 0);
  EXPECT_EQ(plugin_.Context(), first);
}

TEST_F(EffectWindowTest, SaveWithBActiveWritesBAndLoadGivesItBack) {
  const Bytes b_setting = Setting(-25.0f, 6.0f);
  Press(window_->EquAB);  // B active
  ASSERT_EQ(plugin_.SetContext(b_setting), FXGUI_OK);

  std::string title, folder, filter;
  // Capturing by reference is fine here because the script runs within the Press below, while the
  // three strings are alive.
  plat::ui::PushModalScript([&](ModalContext& m) {
    title = plat::ui::GetWindowText(m.window());
    folder = plat::ui::GetWindowText(plat::ui::FindChild(m.window(), "Folder"));
    filter = plat::ui::ListBoxText(plat::ui::FindChild(m.window(), "FileType"), 0);
    m.SetText("FileName", "VOCAL");
    m.Click("OK");
  });
  Press(window_->Scale18);
  const std::string ext = Effect_ShortName(0, 0);
  ASSERT_FALSE(ext.empty());
  EXPECT_EQ(title, "Save preset");
  EXPECT_EQ(fs::path(folder), (root_ / "EFFECTS").lexically_normal());
  EXPECT_EQ(filter, "*." + ext);
  const fs::path file = Preset("VOCAL");
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(ReadFile(file), b_setting);
  // Saving also brings half B of the block up to the plug-in's settings, which until now only the
  // plug-in held.
  EXPECT_EQ(Half(Block(1), true), b_setting) << "the file is context B";

  // Moves the plug-in away from the saved setting, so that finding it again below can only be the
  // work of the load.
  ASSERT_EQ(plugin_.SetContext(Setting(-5.0f, 1.5f)), FXGUI_OK);
  PressThroughDialog(window_->DeskoraButton1, "VOCAL");
  EXPECT_EQ(plugin_.Context(), b_setting);
  EXPECT_EQ(Half(Block(1), true), b_setting);
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
}

// The main loop runs behind the dialog: a recall that brings another page, or shows another
// rack in the window, meanwhile turns SAVE and LOAD down with a word; the plug-in and the
// folder stay as they were.
TEST_F(EffectWindowTest, SaveAndLoadRefusedWhenThePageOrRackShownChangedBehindTheDialog) {
  const Bytes kept = Setting(-12.0f, 3.0f);
  ASSERT_EQ(plugin_.SetContext(kept), FXGUI_OK);
  PressThroughDialog(window_->Scale18, "KEPT");
  ASSERT_TRUE(fs::exists(Preset("KEPT")));
  // The plug-in now differs from the file: a load that slipped through would show in the context,
  // and a save that slipped through would show in the file.
  ASSERT_EQ(plugin_.SetContext(Setting(-5.0f, 1.5f)), FXGUI_OK);
  State_Set(StateKey::PageCount, 2);
  // Page 0 is the starting point, so that going to page 1 behind the dialog is a real change.
  State_Set(StateKey::CurrentPage, 0);
  struct Change {
    const char* what;
    std::function<void(bool)> set;
  } changes[] = {
      {"another rack", [this](bool on) { window_->rack = on ? 1 : 0; }},
      {"another page", [](bool on) { State_Set(StateKey::CurrentPage, on ? 1 : 0); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Empties the list of calls, so that each change is compared with its own two messages.
    msgbox_seam::Reset();
    // SAVE comes before LOAD, which fixes the order of the two messages expected below.
    for (DeskoraButton* b : {window_->Scale18, window_->DeskoraButton1}) {
      plat::ui::PushModalScript([&change](ModalContext& m) {
        // The change comes while the dialog is open and before OK, so the state at the press and
        // the state at the answer differ.
        change.set(true);
        m.SetText("FileName", "KEPT");
        m.Click("OK");
      });
      Press(b);
      // Put back before the next button, which has to start from the original rack and page.
      change.set(false);
    }
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
              (std::vector<std::string>{"MsgBox_Ok THE RACK SHOWN HAS CHANGED, NOTHING SAVED",
                                        "MsgBox_Ok THE RACK SHOWN HAS CHANGED, NOTHING LOADED"}));
    EXPECT_EQ(plugin_.Context(), Setting(-5.0f, 1.5f));
    EXPECT_EQ(ReadFile(Preset("KEPT")), kept);
  }
}

TEST_F(EffectWindowTest, EightCharacterShortNameIsTheWholeExtension) {
  // The descriptor's field holds 8 characters with no terminator after them.
  uint8_t* field = plugin_.MutableLibrary().information + FXGUI_INFO_SHORT_NAME;
  // Exactly eight bytes are copied and no zero follows. The check on the next line matters: if a
  // zero happened to follow, reading past the field would give the right name too.
  std::memcpy(field, "COMPRESS", 8);
  ASSERT_NE(field[8], 0) << "the byte after the field is not a terminator";
  EXPECT_EQ(Effect_ShortName(0, 0), "COMPRESS");
  PressThroughDialog(window_->Scale18, "LONGEXT");
  EXPECT_TRUE(fs::exists(root_ / "EFFECTS" / "LONGEXT.COMPRESS"));
}

TEST_F(EffectWindowTest, HoldSwitchesTheCurrentPagesByteEvenForAPageIndependentSlot) {
  FxSlot_SetPageIndependent(0, 0, true);
  Press(window_->Hold);
  EXPECT_EQ(Block(1)[fxblock::kHold], 1);
  // The live buffer and page 0 are looked at as well, so a Hold that wrote to the wrong buffer, or
  // to several, would be noticed.
  EXPECT_EQ(Block(PageBuf_Live())[fxblock::kHold], 0);
  EXPECT_EQ(Block(0)[fxblock::kHold], 0);
  Press(window_->Hold);
  EXPECT_EQ(Block(1)[fxblock::kHold], 0);
  // A/B of a page-independent slot uses the live page's block.
  Press(window_->EquAB);
  EXPECT_EQ(dk::LoadI32(Block(PageBuf_Live()) + fxblock::kActive), 1);
  EXPECT_EQ(dk::LoadI32(Block(1) + fxblock::kActive), 0);
}

// Each leaves the plug-in agreeing with its block, where the pass's comparison sees no
// change: the page is marked by the act itself, or a quit would not save it.
TEST_F(EffectWindowTest, ABHoldAndALoadedPresetMarkThePageModified) {
  // The extension is not the plug-in's short name: Effect_LoadPreset takes the path as it is
  // given, and only the dialog filters by extension.
  const fs::path preset = root_ / "EFFECTS" / "P.x";
  WriteFile(preset, Setting(-28.0f, 7.0f));
  auto modified = [] { return Page_Get(1, PageSection::Header, 0, PageField::Modified) == 1; };
  auto clear = [] { Page_Set(1, PageSection::Header, 0, PageField::Modified, 0, 0, 0); };
  const std::pair<const char*, std::function<void()>> acts[] = {
      {"A/B", [this] { Press(window_->EquAB); }},
      {"Hold", [this] { Press(window_->Hold); }},
      {"a preset loaded", [&preset] { ASSERT_EQ(Effect_LoadPreset(0, 0, preset.string()), 1); }},
  };
  for (const auto& [what, act] : acts) {
    SCOPED_TRACE(what);
    // The mark is cleared before each act, so one that fails to set it cannot pass on the mark of
    // the act before.
    clear();
    act();
    EXPECT_TRUE(modified());
  }
  clear();
  // A failed load asks a message box, so its answer has to be waiting before the call.
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(Effect_LoadPreset(0, 0, (root_ / "EFFECTS" / "MISSING.x").string()), 0);
  EXPECT_FALSE(modified()) << "a preset that cannot be read changes nothing";
}

TEST_F(EffectWindowTest, NoPlugInGivesAnEmptyFilterAndChangesNothing) {
  window_->rack = 1;
  ASSERT_NE(EffectBlock_Get(1, 1, 0), nullptr);
  const Bytes before(EffectBlock_Get(1, 1, 0), EffectBlock_Get(1, 1, 0) + fxblock::kSize);
  // Starts as something the list cannot give, so a script that never ran would not pass for an
  // empty filter.
  std::string filter = "?";
  plat::ui::PushModalScript([&filter](ModalContext& m) {
    filter = plat::ui::ListBoxText(plat::ui::FindChild(m.window(), "FileType"), 0);
    m.Click("Cancel");
  });
  Press(window_->Scale18);
  EXPECT_EQ(filter, "*.");
  WriteFile(root_ / "EFFECTS" / "ANY.", Bytes(64, 0x55));
  // With no plug-in to take the bytes the load still reports 1, and the comparison below shows
  // that none of them reach the block.
  EXPECT_EQ(Effect_LoadPreset(1, 0, (root_ / "EFFECTS" / "ANY.").string()), 1);
  Press(window_->EquAB);
  EXPECT_EQ(Bytes(EffectBlock_Get(1, 1, 0), EffectBlock_Get(1, 1, 0) + fxblock::kSize),
            [&] {
              Bytes b = before;
              // The active word is a little-endian 32-bit number that was 0, so setting its lowest
              // byte makes the whole word 1.
              b[fxblock::kActive] = 1;  // A/B still switches the block's halves
              return b;
            }());
  // The compressor on rack 0 has to stay untouched by what was done on rack 1.
  EXPECT_EQ(plugin_.Context(), defaults_);
}

TEST_F(EffectWindowTest, PresetFilesOfOtherLengthsLoadTheirFirstBytes) {
  const Bytes stored = Setting(-12.0f, 3.0f);
  ASSERT_EQ(plugin_.SetContext(stored), FXGUI_OK);
  const Bytes pattern = Setting(-28.0f, 7.0f);
  struct Case {
    const char* what;
    std::size_t length;
  };
  // With 63 bytes the last byte stays as stored; with 100 the 36 bytes after the settings are
  // dropped; with none the settings stay whole, and the load still returns 1.
  for (const Case c : {Case{"one byte short", 63}, Case{"longer", 100}, Case{"empty", 0}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(plugin_.SetContext(stored), FXGUI_OK);
    // The 0xEE filling makes any byte taken from beyond the first 64 stand out.
    Bytes file(c.length, 0xEE);
    std::copy(pattern.begin(), pattern.begin() + std::min<std::size_t>(c.length, 64), file.begin());
    const fs::path path = root_ / "EFFECTS" / "P.x";
    WriteFile(path, file);
    EXPECT_EQ(Effect_LoadPreset(0, 0, path.string()), 1);
    Bytes want = stored;
    std::copy(pattern.begin(), pattern.begin() + std::min<std::size_t>(c.length, 64), want.begin());
    EXPECT_EQ(plugin_.Context(), want);
    // A has been active since the start, as nothing here pressed A/B, so the loaded settings
    // belong in half A.
    EXPECT_EQ(Half(Block(1), false), want);
    ExpectSane(c.what);
  }
}

TEST_F(EffectWindowTest, UnreadablePresetsChangeNothingAndSayWhy) {
  ASSERT_EQ(plugin_.SetContext(Setting(-12.0f, 3.0f)), FXGUI_OK);
  // Two presses lead back to A with both halves filled, so the comparison covers real contents and
  // not an unused block.
  Press(window_->EquAB);
  Press(window_->EquAB);
  const Bytes block(Block(1), Block(1) + fxblock::kSize);
  const Bytes context = plugin_.Context();
  // A folder with a preset's name exists but cannot be read as a file, which makes it a different
  // failure from the missing one; both have to give the same message.
  fs::create_directories(root_ / "EFFECTS" / "FOLDER.x");
  for (const fs::path& path : {root_ / "EFFECTS" / "FOLDER.x", root_ / "EFFECTS" / "MISSING.x"}) {
    msgbox_seam::QueueAnswers({1});
    EXPECT_EQ(Effect_LoadPreset(0, 0, path.string()), 0);
    EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"File read error :\n" + path.string()});
    EXPECT_EQ(Bytes(Block(1), Block(1) + fxblock::kSize), block);
    EXPECT_EQ(plugin_.Context(), context);
  }
}

TEST_F(EffectWindowTest, RandomPresetBytesReachTheCheckWithoutHarm) {
  // A fixed seed gives the same 50 files in each run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  for (int round = 0; round < 50; ++round) {
    Bytes file(64);
    // Random bits form an infinity or a NaN about once in 256 words, so some of the 800 words
    // written here are likely to be such; the computed block has to be finite all the same.
    for (auto& b : file) b = static_cast<uint8_t>(rng());
    const fs::path path = root_ / "EFFECTS" / "NOISE.x";
    WriteFile(path, file);
    ASSERT_EQ(Effect_LoadPreset(0, 0, path.string()), 1);
    ExpectSane(("round " + std::to_string(round)).c_str());
  }
}

TEST_F(EffectWindowTest, AFailedSaveSaysSoAndKeepsTheEarlierPreset) {
  const fs::path path = root_ / "EFFECTS" / "KEEP.x";
  const Bytes earlier(64, 0x11);
  WriteFile(path, earlier);
  // Has to be set after the earlier preset is written, and is cleared again further down so that
  // it does not mix with the folder's own failure.
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(Effect_SavePreset(0, 0, path.string()), 0);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"File write error :\n" + path.string() + "\nNo space left on device"});
  EXPECT_EQ(ReadFile(path), earlier);
  fileio::ClearWriteFault();
  // The superuser may write whatever the permission bits say, so as root this failure would not
  // come about.
  if (::geteuid() != 0) {
    // A folder that cannot take the temporary file.
    fs::permissions(root_ / "EFFECTS", fs::perms::owner_read | fs::perms::owner_exec);
    msgbox_seam::QueueAnswers({1});
    EXPECT_EQ(Effect_SavePreset(0, 0, path.string()), 0);
    EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 1u);
    // Read and search rights are left on the folder, so the earlier preset can still be opened and
    // compared.
    EXPECT_EQ(ReadFile(path), earlier);
  }
  EXPECT_EQ(Effect_SavePreset(0, 0, path.string()), 1);
  EXPECT_EQ(ReadFile(path), plugin_.Context());
}

TEST_F(EffectWindowTest, EffectWindowKeepsTheScreensInput) {
  EXPECT_TRUE(TFEffect::IsEffectWindow(window_->Handle()));
  EXPECT_FALSE(TFEffect::IsEffectWindow(FPopupString().Handle()));
  // Cleared so that the 1 expected below comes from this activation and not from showing the
  // window in SetUp.
  window_->activated = 0;
  // The main window is made active first, so that activating the effect window is a change that
  // sends its message.
  plat::ui::SetActiveWindow(MainWindow_Form()->Handle());
  plat::ui::SetActiveWindow(window_->Handle());
  plat::ui::ProcessMessages();
  EXPECT_TRUE(MainWindow_TakesScreenInput());
  EXPECT_EQ(window_->activated, 1);
  FPopupString().Show();
  plat::ui::SetActiveWindow(FPopupString().Handle());
  // The popup is the contrast: a window that is not an effect window takes the screen's input away
  // from the main window.
  EXPECT_FALSE(MainWindow_TakesScreenInput());
  FPopupString().Hide();
}

// ---- Its look, against the kept pictures ----

TEST_F(EffectWindowTest, DrawsThePlugInsViewUnderItsButtonsAsKept) {
  // As the bay shows it: the plug-in's main view under the buttons, the window sized to it;
  // A and B differ only in the A/B button's caption.
  const Plug_Library_Record& lib = plugin_.Library();
  const int width = static_cast<int>(dk::LoadU32(lib.information + FXGUI_INFO_MAIN_WIDTH));
  const int height = static_cast<int>(dk::LoadU32(lib.information + FXGUI_INFO_MAIN_HEIGHT));
  void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_->Handle()));
  ASSERT_EQ(lib.OpenMainView(plugin_.Handle(), parent, 0, 50, width, height), 0);
  // The view is opened 50 pixels down to leave room for the buttons, so the window needs those 50
  // on top of the plug-in's height.
  window_->SetClientSize(plat::ui::Size{width, height + 50});
  window_->Mono->SetOn(true);
  window_->Mono->SetCaption("STEREO");
  window_->Hold->SetOn(true);
  for (const char* ab : {"A", "B"}) {
    window_->EquAB->SetCaption(ab);
    plat::ui::ProcessMessages();
    Kept(std::string("effect_window_") + ab);
  }
  // The view has the window as its parent, so it is closed here, before TearDown destroys the
  // window.
  lib.CloseMainView(plugin_.Handle());
}

}  // namespace
