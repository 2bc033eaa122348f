/*
 * Checks the shared core of the control library: counted init and end, options kept in the
 * settings store, notifications, palette, fonts and pictures, window placement and text measuring.
 * Init takes stored values over its own, setters write a change back at once, and the last end
 * writes the whole set. Tests that need stored input therefore write it before Start, and several
 * read the store directly to see what the library left there.
 */
#include <cstring>
#include <map>

#include "fixture.h"
#include "platform/gfx/pictures.h"
#include "platform/ui/dialog.h"
#include "platform/ui/screen.h"

namespace fwtest {
namespace {

// Reads one option in the form the library stores, a four byte binary. A missing value or one of
// another type or size gives 0xDEADBEEF, which no test here expects, so it surfaces as a plain
// mismatch.
std::uint32_t StoredWord(const std::string& name) {
  auto v = plat::sys::ReadSetting(ZR2CTL_RegistryKey(), name);
  if (!v || v->type != plat::sys::SettingType::Binary || v->bytes.size() != 4) return 0xDEADBEEF;
  std::uint32_t w = 0;
  std::memcpy(&w, v->bytes.data(), 4);
  return w;
}

// Returns void because a fatal assertion needs that. When it fails, it leaves this helper but not
// the test that called it.
void StoreWord(const std::string& key, const std::string& name, std::uint32_t w) {
  ASSERT_TRUE(plat::sys::WriteBinarySetting(key, name, &w, 4));
}

const char* const kNames[] = {"Rot_Mode", "INp_Mode", "infovalue", "KeyboardType", "Rot_Move", "Rot_Latency",
                              "S_capture", "S_settopos", "A_imode", "CalvorineMode", "EditOptions"};
const std::string kKey = std::string("Halvicor\\ZR2CTL\\") + "CALVORINE-Test";

using ControlLibraryCore = ControlLibrary;

TEST_F(ControlLibraryCore, KeyIsRootPlusProductName) {
  Start();
  EXPECT_EQ(ZR2CTL_RegistryKey(), kKey);
  ZR2CTL_End();
  // The root is changed between an end and the next init, and the key of the new session starts
  // with it; the product name stays the last part.
  ZR2CTL_SetRegistryRoot(ZR2CTL_kRootQandor);
  Start();
  EXPECT_EQ(ZR2CTL_RegistryKey(), "Qandor_Audio\\ZR2CTL\\CALVORINE-Test");
}

TEST_F(ControlLibraryCore, NestedInitOnlyCountsAndTheLastEndWritesAllTwelve) {
  ZR2CTL_Options given;
  given.rot_mode = 0;
  given.s_capture = 1;
  Start(&given);
  // The second init leaves key and options alone and raises the count to two. The first end then
  // merely lowers it, so nothing is in the store until the second.
  ASSERT_EQ(ZR2CTL_Init(plat::sys::ThisModule(), "CALVORINE-Other", nullptr), 1);  // counts only
  EXPECT_EQ(ZR2CTL_RegistryKey(), kKey);
  ZR2CTL_End();
  EXPECT_TRUE(ZR2CTL_IsActive());
  EXPECT_TRUE(plat::sys::ListSettings(kKey).empty());
  ZR2CTL_End();
  EXPECT_FALSE(ZR2CTL_IsActive());
  const auto names = plat::sys::ListSettings(kKey);
  EXPECT_EQ(names.size(), 12u);
  for (const auto& n : names) {
    auto info = plat::sys::QuerySetting(kKey, n);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, plat::sys::SettingType::Binary) << n;
    // Eleven options take a four byte word each, and the dial context is a single block of 44
    // bytes.
    EXPECT_EQ(info->size, n == "Dial_tCtx" ? 44u : 4u) << n;
  }
  ZR2CTL_SetRegistryRoot(ZR2CTL_kRootHalvicor);
  Start();
  EXPECT_EQ(ZR2CTL_GetOptions().rot_mode, 0u);  // the record given first, stored at the end
  EXPECT_EQ(ZR2CTL_GetOptions().reserved, 2u);
}

// Switches are reduced to 0 or 1, so the stored 5, 7, 3 and 2 read back as 1. A latency of 600
// falls to 0 rather than to the limit of 500, and keyboard type 9 passes unchanged.
TEST_F(ControlLibraryCore, StoredOptionsOverrideTheRecordAndAreNormalised) {
  StoreWord(kKey, "Rot_Mode", 2);
  StoreWord(kKey, "INp_Mode", 1);
  StoreWord(kKey, "infovalue", 0x80000001u);
  StoreWord(kKey, "KeyboardType", 9);
  StoreWord(kKey, "Rot_Move", 5);
  StoreWord(kKey, "Rot_Latency", 600);
  StoreWord(kKey, "S_capture", 7);
  StoreWord(kKey, "S_settopos", 3);
  StoreWord(kKey, "A_imode", 2);
  StoreWord(kKey, "CalvorineMode", 1);
  StoreWord(kKey, "EditOptions", 1);
  Dial_tCtx dial;
  dial.tempo = 90.0f;
  const Dial_tCtxBytes bytes = Dial_EncodeCtx(dial);
  ASSERT_TRUE(plat::sys::WriteBinarySetting(kKey, "Dial_tCtx", bytes.data(), bytes.size()));
  Start();
  const ZR2CTL_Options& o = ZR2CTL_GetOptions();
  EXPECT_EQ(o.rot_mode, 2u);
  EXPECT_EQ(o.inp_mode, 1u);
  EXPECT_EQ(o.info_value, 0x80000001u);
  EXPECT_EQ(o.keyboard_type, 9u);
  EXPECT_EQ(o.rot_move, 1u);
  EXPECT_EQ(o.rot_latency, 0u);  // above 500
  EXPECT_EQ(o.s_capture, 1u);
  EXPECT_EQ(o.s_settopos, 1u);
  EXPECT_EQ(o.a_imode, 1u);
  EXPECT_EQ(ZR2CTL_GetConsoleMode(), 1);
  EXPECT_EQ(o.edit_options, 1u);
  EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 90.0f);
}

TEST_F(ControlLibraryCore, ValuesOfTheWrongTypeOrSizeAreIgnored) {
  // A double word also has four bytes, so a check of the size alone would accept it; the type has
  // to be binary too.
  ASSERT_TRUE(plat::sys::WriteDwordSetting(kKey, "Rot_Mode", 0));      // not binary
  ASSERT_TRUE(plat::sys::WriteStringSetting(kKey, "INp_Mode", "2"));   // not binary
  const std::uint8_t two[2] = {1, 0};
  ASSERT_TRUE(plat::sys::WriteBinarySetting(kKey, "S_capture", two, 2));  // short
  const std::uint8_t eight[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(plat::sys::WriteBinarySetting(kKey, "Rot_Latency", eight, 8));  // long
  Dial_tCtx dial;
  dial.tempo = 90.0f;
  std::uint8_t long_dial[48] = {};
  const Dial_tCtxBytes bytes = Dial_EncodeCtx(dial);
  // The first 44 bytes are a valid context with tempo 90, so a reader that looked at the front of
  // a longer value would take it. Getting the default context shows that the size must match
  // exactly.
  std::memcpy(long_dial, bytes.data(), bytes.size());
  ASSERT_TRUE(plat::sys::WriteBinarySetting(kKey, "Dial_tCtx", long_dial, sizeof long_dial));
  ZR2CTL_Options given;
  given.rot_mode = 0;
  given.s_capture = 0;
  Start(&given);
  EXPECT_EQ(ZR2CTL_GetOptions().rot_mode, 0u);
  EXPECT_EQ(ZR2CTL_GetOptions().inp_mode, 0u);
  EXPECT_EQ(ZR2CTL_GetOptions().s_capture, 0u);
  EXPECT_EQ(ZR2CTL_GetOptions().rot_latency, 0u);
  EXPECT_EQ(ZR2CTL_GetDialCtx(), Dial_tCtx{});
}

TEST_F(ControlLibraryCore, AChangedOptionIsStoredAtOnce) {
  Start();
  ZR2CTL_SetConsoleMode(1);
  EXPECT_EQ(StoredWord("CalvorineMode"), 1u);
  ZR2CTL_SetOption(ZR2CTL_Option::RotLatency, 300);
  EXPECT_EQ(StoredWord("Rot_Latency"), 300u);
  Dial_tCtx dial = ZR2CTL_GetDialCtx();
  dial.ticks_per_quarter = 480;
  ZR2CTL_StoreDialCtx(dial);
  auto stored = plat::sys::ReadBinarySetting(kKey, "Dial_tCtx");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 44u);
  // The field lies at bytes 28 and 29, low byte first: 480 is 0xE0 followed by 0x01. Moving it
  // would misread contexts that are already stored.
  EXPECT_EQ((*stored)[28] | (*stored)[29] << 8, 480);
  // The host's tempo reaches the context and the store.
  ZR2CTL_SetTempo(ZR2CTL_FloatBits(133.0f));
  EXPECT_EQ(ZR2CTL_GetDialCtx().tempo, 133.0f);
  // Decoding wants a fixed array while the store returns a vector, so the lambda copies the 44
  // bytes across.
  EXPECT_EQ(Dial_DecodeCtx([&] {
              Dial_tCtxBytes b{};
              auto v = plat::sys::ReadBinarySetting(kKey, "Dial_tCtx");
              std::memcpy(b.data(), v->data(), 44);
              return b;
            }()).tempo,
            133.0f);
  // Without an end (a host may never call it), a new process reads what was set.
  ZR2CTL_End();
  Start();
  EXPECT_EQ(ZR2CTL_GetConsoleMode(), 1);
  EXPECT_EQ(ZR2CTL_GetOptions().rot_latency, 300u);
}

TEST_F(ControlLibraryCore, RegistryReadWantsABinaryThatFits) {
  const std::uint8_t data[3] = {1, 2, 3};
  EXPECT_EQ(ZR2CTL_WriteRegistry(kKey, "Blob", data, 3), 1);
  std::uint8_t buf[4] = {};
  std::size_t got = 0;
  EXPECT_EQ(ZR2CTL_ReadRegistry(kKey, "Blob", buf, 4, &got), 1);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(buf[2], 3);
  // Three bytes do not fit into two, and the read fails instead of delivering a part.
  EXPECT_EQ(ZR2CTL_ReadRegistry(kKey, "Blob", buf, 2), 0);
  EXPECT_EQ(ZR2CTL_ReadRegistry(kKey, "Missing", buf, 4), 0);
  EXPECT_EQ(ZR2CTL_ReadRegistry("Nowhere\\At\\All", "Blob", buf, 4), 0);
}

TEST_F(ControlLibraryCore, NotifyIsSilentWhileInactiveThenCallsOrPosts) {
  Host();
  ZR2CTL_NotifyTarget posted{host_, 7, nullptr, nullptr, 0};
  ZR2CTL_NotifyTarget called{host_, 7, Record, nullptr, ZR2CTL_TARGET_CALLBACK};
  ZR2CTL_Notify(posted, 7, 1.0f);
  ZR2CTL_Notify(called, 7, 1.0f);
  // A posted note would reach the host only when messages are pumped; without this the empty list
  // would prove nothing.
  ui::ProcessMessages();
  EXPECT_TRUE(g_commands.empty());
  EXPECT_TRUE(g_notes.empty());
  Start();
  // The callback runs inside the call and receives the code with its touch bit. The posted form
  // below needs pumping and carries the low 16 bits of the code, so 0x10007 arrives as 7, while
  // the float comes through unchanged.
  ZR2CTL_Notify(called, 7 | ZR2CTL_NOTIFY_TOUCH, 0.25f);
  EXPECT_EQ(g_notes, (std::vector<Note>{{7 | ZR2CTL_NOTIFY_TOUCH, 0.25f, 0}}));
  ZR2CTL_Notify(posted, 0x10007, -2.5f);
  ui::ProcessMessages();
  EXPECT_EQ(g_commands, (std::vector<Note>{{7, -2.5f, 0}}));
}

TEST_F(ControlLibraryCore, ADuplicateClassStopsInitWithItsCode) {
  // The I2p class is already taken in this module: init fails with code 3 and undoes itself.
  ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{ZR2CTL_kClassI2p, HostProc, 0}));
  EXPECT_EQ(ZR2CTL_Init(plat::sys::ThisModule(), "CALVORINE-Test", nullptr), 0);
  // Init signals failure by returning 0 and leaves the reason here; the successful init at the end
  // of the test resets it to none.
  EXPECT_EQ(ZR2CTL_LastError(), ZR2CTL_ERR_I2P_CLASS);
  EXPECT_STREQ(ZR2CTL_ErrorText(ZR2CTL_LastError()), "[ZR2CTL] Failed to register I2P class");
  EXPECT_FALSE(ZR2CTL_IsActive());
  // The knob class it had made is gone again, so a later init starts afresh.
  ASSERT_TRUE(ui::UnregisterWindowClass(ZR2CTL_kClassI2p));
  EXPECT_EQ(ZR2CTL_Init(plat::sys::ThisModule(), "CALVORINE-Test", nullptr), 1);
  EXPECT_EQ(ZR2CTL_LastError(), ZR2CTL_ERR_NONE);
}

TEST_F(ControlLibraryCore, PaletteFontsAndPictures) {
  Start();
  EXPECT_EQ(ZR2CTL_GetColor(1), (plat::gfx::Rgb{0xCC, 0x28, 0x14}));
  EXPECT_EQ(ZR2CTL_GetColor(5), (plat::gfx::Rgb{0x0F, 0x5F, 0xE2}));
  EXPECT_EQ(ZR2CTL_GetColor(0x10005), ZR2CTL_GetColor(5));  // modulo 65536
  // 21 wraps round a table of 16 to 5.
  EXPECT_EQ(ZR2CTL_GetColor(21), ZR2CTL_GetColor(5));       // and the table's size
  EXPECT_EQ(ZR2CTL_GetPen(11).color, ZR2CTL_GetColor(11));
  EXPECT_EQ(ZR2CTL_GetBrush(14).color, ZR2CTL_GetColor(14));
  EXPECT_EQ(ZR2CTL_GetFont(9).height, 18);
  EXPECT_EQ(ZR2CTL_GetFont(9).weight, 700);
  EXPECT_EQ(ZR2CTL_GetFont(12).weight, 800);
  EXPECT_EQ(ZR2CTL_GetFont(0).face, "Arial");
  for (int n = 1500; n <= 1518; ++n) EXPECT_NE(ZR2CTL_LibraryBitmap(n), nullptr) << n;
  for (int n = 1600; n <= 1621; ++n) {
    // Fatal, because the next line dereferences the icon.
    ASSERT_NE(ZR2CTL_LibraryIcon(n), nullptr) << n;
    EXPECT_EQ(ZR2CTL_LibraryIcon(n)->size(), (plat::gfx::Size{32, 32}));
  }
  EXPECT_EQ(ZR2CTL_LibraryBitmap(1503)->size(), (plat::gfx::Size{160, 96}));
}

// A window that sticks out is moved until it ends one pixel short of the right or bottom edge,
// with its size kept. For one larger than the work area this gives a negative position, so the
// left and top limits must have the last word. The call also shows the window, which was created
// without a visible style.
TEST_F(ControlLibraryCore, FitToWorkAreaMovesInsideButNeverPastTheTopLeft) {
  Start();
  const ui::Rect work = ui::GetWorkArea();
  struct Case {
    ui::Rect given;
    ui::Point expected;
  } cases[] = {
      {{700, 100, 900, 200}, {work.right - 200 - 1, 100}},
      {{100, 550, 200, 650}, {100, work.bottom - 100 - 1}},
      {{700, 550, 900, 650}, {work.right - 200 - 1, work.bottom - 100 - 1}},
      {{-50, -50, 1000, 700}, {0, 0}},  // larger than the work area: left and top stay inside
      {{10, 20, 110, 120}, {10, 20}},
  };
  for (const auto& c : cases) {
    ui::WindowId w = ui::CreateWindow(ui::CreateParams{"Host", "w", ui::style::kPopup, c.given, ui::kNoWindow, 0});
    ZR2CTL_FitToWorkArea(w);
    const ui::Rect r = ui::GetWindowRect(w);
    EXPECT_EQ((ui::Point{r.left, r.top}), c.expected) << c.given.left << "," << c.given.top;
    EXPECT_EQ(r.Width(), c.given.Width());
    EXPECT_TRUE(ui::IsWindowVisible(w));
    ui::DestroyWindow(w);
  }
}

TEST_F(ControlLibraryCore, TextExtentAddsTheLines) {
  const plat::gfx::Font& f = ZR2CTL_GetFont(9);
  const plat::gfx::Size a = plat::gfx::TextExtent(f, "Short");
  const plat::gfx::Size b = plat::gfx::TextExtent(f, "A rather longer line");
  // Starting from -1 tells a measured 0 from an output that was not written.
  int w = -1, h = -1;
  // The width is that of the widest line, the height the sum over the lines.
  ZR2CTL_TextExtent(ui::kNoWindow, f, "Short\nA rather longer line", &w, &h);
  EXPECT_EQ(w, b.width);
  EXPECT_EQ(h, a.height + b.height);
  ZR2CTL_TextExtent(ui::kNoWindow, f, "Short\n\nShort", &w, &h);
  EXPECT_EQ(w, a.width);
  EXPECT_EQ(h, 3 * a.height);  // the empty line counts the last line's height
  ZR2CTL_TextExtent(ui::kNoWindow, f, "", &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  ZR2CTL_TextExtent(ui::kNoWindow, f, "Short", nullptr, &h);
  EXPECT_EQ(h, a.height);
  int fw = 0, ch = 0, mh = 0;
  // A null pointer skips that output, so a caller can ask for just the parts it needs.
  ZR2CTL_GetFrameMetrics(&fw, &ch, nullptr);
  ZR2CTL_GetFrameMetrics(nullptr, nullptr, &mh);
  EXPECT_EQ(fw, ui::GetFrameMetrics().border + 2);
  EXPECT_GT(ch, 0);
  EXPECT_GT(mh, 0);
}

TEST_F(ControlLibraryCore, CommandsAndWindowData) {
  Start();
  Host();
  EXPECT_EQ(ZR2CTL_SendCommand(ui::kNoWindow, ZR2CTL_CMD_GETVALUE, 0), 0.0f);
  ui::WindowId b = ZR2CTL_CreateButton(host_, 12, 5, 5, 0);
  ASSERT_NE(b, ui::kNoWindow);
  EXPECT_EQ(ZR2CTL_GetControlId(b), 12u);
  // Command parameters are integers, so a float travels as its bit pattern. Passing a plain 1
  // would arrive as a tiny denormal number instead of 1.0.
  ZR2CTL_SendCommand(b, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(1.0f));
  EXPECT_EQ(ZR2CTL_SendCommand(b, ZR2CTL_CMD_GETVALUE, 0), 1.0f);
  ui::DialogTemplate t;
  ui::WindowId dialog = ui::CreateDialog(t, host_, [](ui::WindowId, unsigned, ui::WParam, ui::LParam) -> ui::LResult { return 0; }, 0);
  ASSERT_NE(dialog, ui::kNoWindow);
  ZR2CTL_SetDialogData(dialog, 77);
  EXPECT_EQ(ZR2CTL_GetDialogData(dialog), 77);
  EXPECT_EQ(ui::GetWindowStyle(b) & ui::style::kTabStop, ui::style::kTabStop);
  // Takes the address of the handle and resets it to no window, so the second call finds nothing
  // left to destroy.
  ZR2CTL_DestroyControl(&b);
  EXPECT_EQ(b, ui::kNoWindow);
  ZR2CTL_DestroyControl(&b);
}

}  // namespace
}  // namespace fwtest
