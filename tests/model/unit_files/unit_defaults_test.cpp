// Unit defaults files: saving a unit's channels, its processing or mix assignment and its
// DIO table, and loading them back part by part through the box; pictures of the box kept
// beside the build (unit_defaults_*.png).
#include "deskora/model/unit_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "deskora/engine/hw_sync.h"
#include "deskora/model/file_io.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/topology.h"
#include "deskora/toolkit/unit_defaults_popup.h"
#include "platform/ui/application.h"
#include "unit_files_fixture.h"

namespace {

using namespace unitdef;
using plat::ui::ModalContext;

// Unit kinds share one number range: 4 and 5 are inputs, 0 and 1 outputs, and the same number
// serves as the group given to Ch. kMixCode is the patch kind that an output channel carries when
// a mix feeds it. kNoChannel (400) is what Feed stores for an object with no input; the .cfn file
// writes that as the byte 255.
constexpr int kKaviIn = 4;
constexpr int kLineIn = 5;
constexpr int kKaviOut = 0;
constexpr int kLineOut = 1;
constexpr int kMixCode = 14;
constexpr int kNoChannel = 400;

// Most tests follow one pattern: set up page 0, save a unit, overwrite the page with other values,
// queue the answers for the box, load, then tell from each value whether it came from the file or
// stayed. The two sets of values must therefore differ wherever a test looks.
class UnitDefaultsTest : public UnitFilesTest {
 protected:
  // The unit objects and the box are shared by all tests, so their kind, name and ticks would
  // otherwise carry over. The code member is not reset: a test that depends on it sets it. Strips,
  // buses and mixes start at 255, so the only owners a loader can compare are those the test adds.
  void SetUp() override {
    UnitFilesTest::SetUp();
    for (CSave* o : std::initializer_list<CSave*>{&UnitDefaults_Input(), &UnitDefaults_InputProcess(),
                                                  &UnitDefaults_Output(), &UnitDefaults_OutputMix(),
                                                  &UnitDefaults_Dio(), &UnitDefaults_Dio().inputs}) {
      o->kind = 0;
      o->name.clear();
    }
    FPopupDefault().PrefLab->SetChecked(false);
    FPopupDefault().PrefGain->SetChecked(false);
    FPopupDefault().PrefPatch->SetChecked(false);
    for (int s = 0; s < 84; ++s) Kind(s, 255);
    for (int b = 0; b < 105; ++b) Bus(b, 255, 255);
    for (int m = 0; m < 50; ++m) Mix(m, 255, 255);
  }

  // The channel counts over the whole page, not within a unit: 0 to 63 are the kavi inputs and
  // Io(64) is the first line input. The pointer goes straight into page 0's bytes with no range
  // check, so a write here bypasses the page accessors.
  static std::uint8_t* Io(int channel) {
    return PageBuf_Get(0)->bytes.data() + page::kIoChannels + channel * page::kIoChannelSize;
  }
  static std::uint8_t* Out(int channel) {
    return PageBuf_Get(0)->bytes.data() + page::kProcChannels + channel * page::kProcChannelSize;
  }
  static void Kind(int strip, int kind) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, strip, kind); }
  // For the strip named as a mix's side, the mix loader compares this value with the saved one.
  // With Mix(0, 10, 11), changing Member(11, 0) to Member(11, 1) after the save is enough to
  // disable the Patch tick.
  static void Member(int strip, int m) { ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStereoMember, strip, m); }
  // Bus owners are show-wide (the common page-group entry).
  static void Bus(int b, int owner, int side) {
    Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, owner);
    Page_Set(0, PageSection::Buses, b, PageField::SubIndex, 0, 0, side);
  }
  // Mix owners and side strips are kept in the live page: a set reaches it.
  static void Mix(int m, int owner, int side) {
    Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, owner);
    Page_Set(0, PageSection::Mixes, m, PageField::SubIndex, 0, 0, side);
  }
  static void Feed(int object, int channel) { Page_Init(0, PageSection::ProcObjects, object, PageField::Patch, 0, 0, channel); }
  static int Fed(int object) { return Page_Get(0, PageSection::ProcObjects, object, PageField::Patch); }
  // Takes a unit kind and an index within that unit, unlike Io and Out. Reading through
  // PageObj_Get checks that raw bytes are also understood by the model: the stored patch word
  // comes back as a separate index (kPatch) and flag (kPatchFlag).
  static int Ch(int group, int i, int field) { return PageObj_Get(0, group, i, field); }

  // The next box: the wanted ticks (a disabled box keeps its tick), then OK or Cancel; look
  // sees the box first.
  static void Answer(int ticks, bool ok = true, std::function<void(TFPopupDefault&)> look = {}) {
    // Nothing happens until a box opens; each queued answer then serves one box, in the order
    // pushed. The lambda keeps copies of its arguments, but anything that look captures by
    // reference must still be alive when Load runs.
    plat::ui::PushModalScript([ticks, ok, look](ModalContext& c) {
      TFPopupDefault& box = FPopupDefault();
      if (look) look(box);
      const std::pair<plat::ui::CheckBox*, int> boxes[] = {
          {box.PrefLab, kFlagLabels}, {box.PrefGain, kFlagGain}, {box.PrefPatch, kFlagPatch}};
      for (const auto& [check, flag] : boxes) {
        // A click toggles, and ticks survive from one box to the next, so a box is clicked only
        // when its state differs from the wanted one. With Labels still ticked from an earlier
        // load, Answer(0) clicks it off.
        if (check->enabled() && check->checked() != ((ticks & flag) != 0)) c.Click(check->name);
      }
      c.Click(ok ? "BtnOK" : "BtnCancel");
    });
  }

  // Only points the shared object at a unit; nothing is read or written until Save or Load. Since
  // kind and name stay set, a later UnitDefaults_Input().Load() finds the file that
  // Input(...).Save() wrote.
  static CSaveInput& Input(int kind, const char* name) {
    CSaveInput& o = UnitDefaults_Input();
    o.kind = kind;
    o.name = name;
    return o;
  }
  static CSaveOutput& Output(int kind, const char* name, int code) {
    CSaveOutput& o = UnitDefaults_Output();
    o.kind = kind;
    o.name = name;
    o.code = code;
    return o;
  }
  std::filesystem::path File(const std::string& name) const { return root_ / "FILES12J" / name; }
};

// The first 64 I/O channels as a unit file would restore them: names, gain, 48 V, patch.
void FillInputs(char letter) {
  // 'A' is the pattern to save, any other letter the one to overwrite it with. Channel 9 becomes
  // "A009", gain 9, 48 V on, patch 109 of kind 6; with 'Z' it becomes "Z009", gain 91, 48 V off,
  // patch 400 of kind 255. Channel 50 has gain 50 in both, so it cannot show where a gain came
  // from.
  for (int c = 0; c < 64; ++c) {
    std::uint8_t* r = PageBuf_Get(0)->bytes.data() + page::kIoChannels + c * page::kIoChannelSize;
    // The four characters fill bytes 0 to 3 and the terminator lands in byte 4, outside the short
    // name. The other fields are written afterwards so that the terminator cannot overwrite them.
    std::snprintf(reinterpret_cast<char*>(r), 5, "%c%03d", letter, c);
    r[page::kIoGain] = static_cast<std::uint8_t>(letter == 'A' ? c : 100 - c);
    r[page::kIoFlags] = static_cast<std::uint8_t>(letter == 'A' ? c & 1 : 0);
    r[page::kIoLink] = 255;
    dk::StoreU16(r + page::kIoPatch, static_cast<std::uint16_t>(letter == 'A' ? c + 100 : 400));
    r[page::kIoPatchKind] = letter == 'A' ? 6 : 255;
    std::memset(r + page::kIoLongName, letter, 16);
  }
}

// ---- Input units ----

TEST_F(UnitDefaultsTest, InputLabelsOnlyChangeTheNamesAndNothingElse) {
  FillInputs('A');
  Input(kKaviIn, "kaviin").Save();
  // 1664 bytes of channel records followed by a four-byte sum.
  ASSERT_EQ(ReadAll(File("kaviin.dpc")).size(), 1668u);
  const PageRecord saved = *PageBuf_Get(0);
  FillInputs('Z');
  const PageRecord before = *PageBuf_Get(0);
  const PageRecord live = *PageBuf_Get(PageBuf_Live());

  Answer(kFlagLabels);
  UnitDefaults_Input().Load();
  const auto& now = PageBuf_Get(0)->bytes;
  for (int i = 0; i < page::kSize; ++i) {
    // Negative for bytes ahead of the channel array, which makes the remainder below negative too.
    // The name test must therefore include the channel condition, or header bytes would pass as
    // "at < 4".
    const int rel = i - page::kIoChannels;
    const bool channel = rel >= 0 && rel < 64 * page::kIoChannelSize;
    const int at = rel % page::kIoChannelSize;
    // A record holds its name twice: the short one in bytes 0 to 3 and the long one from
    // kIoLongName to the end. Only these bytes may come from the file; gain, flags, link and patch
    // between them must keep their 'Z' values.
    const bool name = channel && (at < 4 || at >= page::kIoLongName);
    // A load may mark the page as modified, so this byte belongs to neither of the two pictures.
    if (i == page::kHdrModified) continue;
    ASSERT_EQ(now[i], name ? saved.bytes[i] : before.bytes[i]) << "byte " << i;
  }
  EXPECT_TRUE(PageBuf_Get(PageBuf_Live())->bytes == live.bytes);
}

TEST_F(UnitDefaultsTest, InputGainAndPhantomReturnOnTheBoardsThatHaveThem) {
  FillInputs('A');
  Input(kKaviIn, "kaviin").Save();
  FillInputs('Z');
  Answer(kFlagGain);
  UnitDefaults_Input().Load();
  // Slot 0 analog (gain, 48 V), slot 1 digital (gain only), slot 2 no board.
  for (int c : {0, 1, 7}) {
    EXPECT_EQ(Io(c)[page::kIoGain], c) << c;
    EXPECT_EQ(Io(c)[page::kIoFlags] & 1, c & 1) << c;
  }
  // Slots hold eight channels, so channel 9 is on the digital board and 17 where there is none.
  // The file has 48 V on for channel 9 (9 & 1), yet the flag stays 0 because that board has no
  // phantom power. Channel 17 keeps the overwritten gain, 100 - 17 = 83.
  EXPECT_EQ(Io(9)[page::kIoGain], 9);
  EXPECT_EQ(Io(9)[page::kIoFlags], 0);
  EXPECT_EQ(Io(17)[page::kIoGain], 83) << "no board, no gain";
  EXPECT_EQ(Io(3)[0], 'Z') << "names untouched";
  EXPECT_EQ(Ch(kKaviIn, 3, objfield::kPatch), 400) << "patch untouched";
}

TEST_F(UnitDefaultsTest, InputPatchKeepsTheSavedFlagWhateverThePatchNumber) {
  struct Case {
    int index;
    int flag;
  };
  // The indexes go past 127 on purpose: 128 and 200 have bit 7 set while their flag is 0, so a
  // loader that took the flag from the low byte would fail here.
  const Case cases[] = {{5, 0}, {5, 1}, {128, 0}, {200, 0}, {200, 1}, {399, 1}};
  FillInputs('Z');
  for (int i = 0; i < 6; ++i) {
    // The shift binds before the or, so the flag goes to bit 15 above the index: 200 with flag 1
    // is stored as 0x80C8. Kind 56 differs from the 255 that FillInputs('Z') puts back, so finding
    // it again shows that it came from the file.
    dk::StoreU16(Io(i) + page::kIoPatch, static_cast<std::uint16_t>(cases[i].index | cases[i].flag << 15));
    Io(i)[page::kIoPatchKind] = 56;
  }
  Input(kKaviIn, "kaviin").Save();
  FillInputs('Z');
  Answer(kFlagPatch);
  UnitDefaults_Input().Load();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Ch(kKaviIn, i, objfield::kPatch), cases[i].index) << i;
    EXPECT_EQ(Ch(kKaviIn, i, objfield::kPatchKind), 56) << i;
    EXPECT_EQ(Ch(kKaviIn, i, objfield::kPatchFlag), cases[i].flag) << i;
  }
}

TEST_F(UnitDefaultsTest, RecordsPastTheCapacityAreZerosNotAnEarlierUnits) {
  FillInputs('A');
  CSaveInput& o = Input(kKaviIn, "kaviin");
  o.Save();
  // The same object is saved again without being cleared. Its first save filled all 64 records, so
  // any that the smaller unit does not overwrite or zero would show up in linein.dpc.
  o.kind = kLineIn;
  o.name = "linein";
  o.Save();
  const auto file = ReadAll(File("linein.dpc"));
  ASSERT_EQ(file.size(), 1668u);
  // The line inputs are I/O channels 64..79: 16 records, then zeros.
  EXPECT_EQ(std::memcmp(file.data(), Io(64), 16 * page::kIoChannelSize), 0);
  // Stops at 1664 because the last four bytes are the sum, which need not be zero.
  for (std::size_t i = 16 * page::kIoChannelSize; i < 1664; ++i) ASSERT_EQ(file[i], 0) << i;
}

// ---- Output units ----

TEST_F(UnitDefaultsTest, OutputMuteComesFromTheMuteBitNotTheDelay) {
  Out(0)[page::kPcFlags] = 1;  // muted, delay 0
  // Stored low byte first, 0x100 puts a 1 in the second delay byte. A save or load that looked for
  // the mute there would report channel 1 as muted and channel 0 as not. Both mutes are swapped
  // before the load, so each has to change back.
  dk::StoreU32(Out(1) + page::kPcDelay, 0x100);  // not muted, delay byte 11 odd
  Output(kKaviOut, "kaviout", kMixCode).Save();
  Out(0)[page::kPcFlags] = 0;
  Out(1)[page::kPcFlags] = 1;
  // Outputs have no gain to restore, so the same tick box and flag stand for the mutes here, under
  // another caption.
  Answer(kFlagGain, true, [](TFPopupDefault& box) { EXPECT_EQ(box.PrefGain->caption(), "Mute"); });
  UnitDefaults_Output().Load();
  EXPECT_EQ(Ch(kKaviOut, 0, objfield::kMute), 1);
  EXPECT_EQ(Ch(kKaviOut, 1, objfield::kMute), 0);
  EXPECT_EQ(dk::LoadU32(Out(1) + page::kPcDelay), 0x100u);
}

TEST_F(UnitDefaultsTest, OutputPatchReturnsOnlyForTheUnitsOwnKind) {
  auto patch = [](int ch, int index, int kind) {
    dk::StoreU16(Out(ch) + page::kPcPatch, static_cast<std::uint16_t>(index));
    Out(ch)[page::kPcPatchKind] = static_cast<std::uint8_t>(kind);
  };
  // Three outcomes follow. Channel 0 was saved with a mix patch, so index 3 and its flag return.
  // Channel 1 was saved with kind 4 but now holds a mix patch, so it is cleared to 255. Channel 2
  // has kind 4 both times, so the page's 9 stays and the file's 8 is ignored.
  patch(0, 3 | 0x8000, kMixCode);
  patch(1, 7, 4);
  patch(2, 8, 4);
  Output(kKaviOut, "kaviout", kMixCode).Save();
  patch(0, 0, 255);
  patch(1, 9, kMixCode);  // a mix patch the file does not have
  patch(2, 9, 4);         // another kind's patch
  Answer(kFlagPatch);
  UnitDefaults_Output().Load();
  EXPECT_EQ(Ch(kKaviOut, 0, objfield::kPatch), 3);
  EXPECT_EQ(Ch(kKaviOut, 0, objfield::kPatchKind), kMixCode);
  EXPECT_EQ(Ch(kKaviOut, 0, objfield::kPatchFlag), 1);
  EXPECT_EQ(Ch(kKaviOut, 1, objfield::kPatch), 255);
  EXPECT_EQ(Ch(kKaviOut, 1, objfield::kPatchKind), 255);
  EXPECT_EQ(Ch(kKaviOut, 2, objfield::kPatch), 9);
  EXPECT_EQ(Ch(kKaviOut, 2, objfield::kPatchKind), 4);
}

// ---- Input units with their processing ----

TEST_F(UnitDefaultsTest, ProcessingPatchSetsOnlyThisUnitsChannels) {
  // Bus owners are compared between file and show before the patch is offered. This one stays the
  // same from save to load, which is why the Patch tick is enabled below.
  Bus(0, 0, 255);
  Feed(0, 3);
  Feed(1, kNoChannel);
  Feed(2, 70);  // a line input: not this unit's
  Feed(3, 10);
  CSaveInputProcess& o = UnitDefaults_InputProcess();
  o.kind = kKaviIn;
  o.name = "kaviin";
  o.Save();
  const auto cfn = ReadAll(File("kaviin.cfn"));
  // 314 bytes of payload and a four-byte sum. Each object's channel takes one byte, and 255 covers
  // both "no channel" and "a channel of another unit", so the loader must look at the present
  // patch to tell what to do with it.
  ASSERT_EQ(cfn.size(), 318u);
  EXPECT_EQ(cfn[kObjectChannels + 0], 3);
  EXPECT_EQ(cfn[kObjectChannels + 1], 255);
  EXPECT_EQ(cfn[kObjectChannels + 2], 255);

  // Object 1 now has channel 6, a kavi input, and the file holds 255 for it, so the load clears
  // it. Object 2 also has 255 in the file, but its present channel 70 lies outside the unit and is
  // left alone.
  Feed(0, kNoChannel);
  Feed(1, 6);
  Feed(3, 12);
  Answer(kFlagPatch, true, [](TFPopupDefault& box) { EXPECT_TRUE(box.PrefPatch->enabled()); });
  o.Load();
  EXPECT_EQ(Fed(0), 3);
  EXPECT_EQ(Fed(1), kNoChannel) << "the file has none and the present one is this unit's";
  EXPECT_EQ(Fed(2), 70) << "another unit's channel stays";
  EXPECT_EQ(Fed(3), 10);
  EXPECT_EQ(Screen_State().current, kScreenNone) << "the screens are entered again";
}

TEST_F(UnitDefaultsTest, ProcessingLoadOffersNoPatchWhenBusOwnersDiffer) {
  Bus(0, 0, 255);
  Feed(0, 3);
  CSaveInputProcess& o = UnitDefaults_InputProcess();
  o.kind = kKaviIn;
  o.name = "kaviin";
  o.Save();
  // Giving bus 5 an owner after the save is enough to make the owners differ, although bus 0,
  // which the file knows, has not changed.
  Bus(5, 1, 255);
  Feed(0, kNoChannel);
  // Ticked beforehand because Answer does not click a disabled box. The tick is thus still there
  // on OK, and the flags must come out as 1 (labels), not 5 (labels and patch).
  FPopupDefault().PrefPatch->SetChecked(true);
  Answer(kFlagLabels | kFlagPatch, true, [](TFPopupDefault& box) { EXPECT_FALSE(box.PrefPatch->enabled()); });
  o.Load();
  EXPECT_EQ(FPopupDefault().flags, kFlagLabels) << "a disabled Patch is not counted";
  EXPECT_EQ(Fed(0), kNoChannel);
  EXPECT_TRUE(FPopupDefault().PrefPatch->enabled()) << "enabled again for the next box";
}

TEST_F(UnitDefaultsTest, ProcessingLoadOffersNoGainForLineAndDioInputs) {
  for (int kind : {kKaviIn, kLineIn, 6}) {
    CSaveInputProcess& o = UnitDefaults_InputProcess();
    o.kind = kind;
    o.name = "unit" + std::to_string(kind);
    o.Save();
    Answer(0, false, [kind](TFPopupDefault& box) {
      EXPECT_EQ(box.caption(), "Input Load Settings");
      EXPECT_EQ(box.PrefGain->enabled(), kind == kKaviIn) << kind;
    });
    o.Load();
    // The box is shared, so a Gain tick left disabled by a line input would also be missing for
    // the next unit. It has to be enabled again even when the box is cancelled, as here.
    EXPECT_TRUE(FPopupDefault().PrefGain->enabled());
  }
}

// ---- Output units with their mixes ----

TEST_F(UnitDefaultsTest, MixLoadOffersNoPatchWhenOwnersKindsOrSideCodesDiffer) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"same", [] {}},
      {"owner", [] { Mix(0, 12, 11); }},
      {"owner's kind", [] { Kind(10, 4); }},
      {"side code", [] { Member(11, 1); }},
  };
  for (const Case& c : cases) {
    // Each case changes part of this setup, so all of it is put back before the next save. Strips
    // 10 and 12 have the same kind, so in the "owner" case only the strip number differs, not the
    // kind behind it.
    Kind(10, 3);
    Kind(11, 6);
    Kind(12, 3);
    Member(11, 0);
    Mix(0, 10, 11);
    CSaveOutputMix& o = UnitDefaults_OutputMix();
    o.kind = kKaviOut;
    o.code = kMixCode;
    o.name = "kaviout";
    o.Save();
    c.change();
    const bool same = std::string(c.what) == "same";
    Answer(0, false, [same, &c](TFPopupDefault& box) { EXPECT_EQ(box.PrefPatch->enabled(), same) << c.what; });
    o.Load();
  }
}

TEST_F(UnitDefaultsTest, DecliningTooManyBusesPutsThePagesBackByteForByte) {
  Kind(10, 3);
  Mix(0, 10, 255);
  // Channel 4 is saved with a patch from mix 0 and then loses it, along with its name. Labels and
  // patch thus both have something to change on page 0, which the undo must take back.
  dk::StoreU16(Out(4) + page::kPcPatch, 0);
  Out(4)[page::kPcPatchKind] = kMixCode;
  CSaveOutputMix& o = UnitDefaults_OutputMix();
  o.kind = kKaviOut;
  o.code = kMixCode;
  o.name = "kaviout";
  o.Save();
  Out(4)[page::kPcPatchKind] = 255;
  std::memcpy(Out(4) + page::kPcShortName, "ZZZZ", 4);
  Page_Set(PageBuf_Live(), PageSection::Mixes, 3, PageField::Resource, 0, 0, 5);  // a mix to recheck
  StatusBar_Draw(1);  // its copy of the modified flag is up to date
  const PageRecord page = *PageBuf_Get(0);
  const PageRecord live = *PageBuf_Get(PageBuf_Live());
  // A crossfade may be running from its source buffer: the undo copy keeps out of it.
  PageBuf_Get(PageBuf_XfadeSource())->bytes.fill(0x5A);

  // 33 insert resources of set 0 against the 32 the hardware offers.
  for (int i = 0; i < 64; ++i) State_Block().bytes[cs::kInsertResources + i] = i < 33 ? static_cast<uint8_t>(i) : 255;
  // Mix 3 feeds no output: the mix check frees its bus, after the undo too. What the
  // check makes of the page as it was:
  const PageRecord expected = [&] {
    // A trial run on the live page, whose result is copied before the page is put back. It gives
    // the check's effect without any load, which is what a declined load should leave behind.
    HwSync_CheckMixes();
    PageRecord checked = *PageBuf_Get(PageBuf_Live());
    *PageBuf_Get(PageBuf_Live()) = live;
    return checked;
  }();
  // Makes sure the trial run was undone; otherwise the 255 expected below could come from it and
  // not from the load.
  ASSERT_EQ(Page_Get(PageBuf_Live(), PageSection::Mixes, 3, PageField::Resource, 0), 5);
  // Declining (0) comes first because it restores page 0, so the second round starts from the same
  // page. Going on (1) leaves the page changed. The mix check frees mix 3's bus in both rounds, so
  // the bus is set again each time.
  for (int answer : {0, 1}) {
    Page_Set(PageBuf_Live(), PageSection::Mixes, 3, PageField::Resource, 0, 0, 5);
    Answer(kFlagLabels | kFlagPatch);
    msgbox_seam::QueueAnswers({answer});
    o.Load();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Too many buses used with this configuration. Do you want to continue"});
    EXPECT_EQ(Page_Get(PageBuf_Live(), PageSection::Mixes, 3, PageField::Resource, 0), 255) << answer;
    EXPECT_EQ(PageBuf_Get(0)->bytes == page.bytes, answer == 0) << answer;
    EXPECT_EQ(PageBuf_Get(PageBuf_Live())->bytes == expected.bytes, answer == 0) << answer;
  }
  EXPECT_EQ(Ch(kKaviOut, 4, objfield::kPatchKind), kMixCode) << "kept when the operator goes on";
  for (std::uint8_t b : PageBuf_Get(PageBuf_XfadeSource())->bytes) ASSERT_EQ(b, 0x5A);
}

// ---- DIO units ----

class DioTest : public UnitDefaultsTest {
 protected:
  static constexpr int kCode = kLineIn;  // direct patches from the line inputs
  // Item 18 holds the index, 17 the group the entry returns through, and text item 12 the name.
  // The table number is used directly as the key and matches the output kind: 0 for kavi outputs,
  // 1 for line outputs.
  static void Entry(int table, int i, int index, int group, const char* name) {
    const auto key = static_cast<ShowCfgKey>(table);
    ShowCfg_Set(key, i, 18, index);
    ShowCfg_Set(key, i, 17, group);
    ShowCfg_AccessText(AccessMode::Set, key, i, 12, name);
  }
  static int Item(int table, int i, int item) { return ShowCfg_Get(static_cast<ShowCfgKey>(table), i, item); }
  static std::string Name(int table, int i) {
    return ShowCfg_AccessText(AccessMode::Get, static_cast<ShowCfgKey>(table), i, 12, "");
  }
  // Sets up both halves of the unit. The outputs' name depends on the kind, so the two units keep
  // separate files, but both use "diolinein" for the inputs, and a second Save writes that file
  // again.
  static CSaveDio& Dio(int kind) {
    CSaveDio& o = UnitDefaults_Dio();
    o.kind = kind;
    o.code = kCode;
    o.name = kind == kKaviOut ? "diokaviout" : "diolineout";
    o.inputs.kind = kLineIn;
    o.inputs.name = "diolinein";
    return o;
  }
  // The line outputs' table: even entries return through the line inputs, odd ones through
  // the kavi inputs.
  static void FillTable() {
    for (int i = 0; i < 16; ++i) Entry(1, i, 20 + i, i % 2 == 0 ? kCode : kKaviIn, ("INS" + std::to_string(i)).c_str());
  }
  static void ClearTable() {
    for (int i = 0; i < 16; ++i) Entry(1, i, 255, 255, "");
    Entry(1, 1, 3, kCode, "OLD");  // present with this unit's code, absent from the file
  }
};

TEST_F(DioTest, TableRoundTripUsesOnlyTheUnitsEntries) {
  // Fills all 64 entries of the other table and saves them first, so the shared object has a full
  // table behind it. The line outputs have only 16, and any left over from the first save would
  // break the zero check below.
  for (int i = 0; i < 64; ++i) Entry(0, i, i, kCode, "FULL");
  Dio(kKaviOut).Save();
  FillTable();
  Dio(kLineOut).Save();
  const auto cin = ReadAll(File("diolineout.cin"));
  // 64 entries of 11 bytes: index, group, eight characters and a terminator. The line outputs use
  // 16 of them, 176 bytes. Unlike the .dpc files, the table has no sum after it.
  ASSERT_EQ(cin.size(), 704u);
  EXPECT_EQ(std::memcmp(cin.data(), State_Block().bytes.data() + cs::kInsertTable1, 176), 0);
  for (std::size_t i = 176; i < 704; ++i) ASSERT_EQ(cin[i], 0) << i;
  EXPECT_EQ(ReadAll(File("diolineout.dpc")).size(), 9156u);
  EXPECT_EQ(ReadAll(File("diolinein.dpc")).size(), 1668u);

  ClearTable();
  Answer(0);         // outputs: OK with nothing ticked still takes the table
  Answer(0, false);  // inputs
  UnitDefaults_Dio().Load();
  for (int i = 0; i < 16; i += 2) {
    EXPECT_EQ(Item(1, i, 18), 20 + i);
    EXPECT_EQ(Item(1, i, 17), kCode);
    EXPECT_EQ(Name(1, i), "INS" + std::to_string(i));
  }
  // Entry 1 is in the file under the kavi inputs' code, while the present "OLD" entry has this
  // unit's code. The file therefore has nothing for it here, and the old entry is cleared.
  EXPECT_EQ(Item(1, 1, 18), 255);
  EXPECT_EQ(Item(1, 1, 17), 255);
  EXPECT_EQ(Item(1, 3, 17), 255) << "another unit's entry of the file is not taken";
}

TEST_F(DioTest, CancelLeavesTheTable) {
  FillTable();
  Dio(kLineOut).Save();
  ClearTable();
  const std::vector<std::uint8_t> table(State_Block().bytes.begin() + cs::kInsertTable1,
                                        State_Block().bytes.begin() + cs::kInsertTable1 + 176);
  Answer(0, false);
  Answer(0, false);
  UnitDefaults_Dio().Load();
  EXPECT_TRUE(std::equal(table.begin(), table.end(), State_Block().bytes.begin() + cs::kInsertTable1));
}

// Each name is written with its zero, whatever the state holds after its 8 characters.
TEST_F(DioTest, EveryEntryIsWrittenWithItsTerminator) {
  FillTable();
  Entry(1, 2, 22, kCode, "EIGHTCHR");
  // Puts a letter where each terminator belongs. "EIGHTCHR" fills bytes 2 to 9 of its entry, so
  // copying the state as it stands would run the name on into the next byte.
  for (int i = 0; i < 16; ++i) State_Block().bytes[cs::kInsertTable1 + i * kEntrySize + 10] = 0x41;
  Dio(kLineOut).Save();
  const auto cin = ReadAll(File("diolineout.cin"));
  ASSERT_EQ(cin.size(), 704u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(cin[static_cast<std::size_t>(i * kEntrySize + 10)], 0) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cin.data() + 2 * kEntrySize + 2)), "EIGHTCHR");
}

// The unit is its table, its outputs' file and its inputs' file, each read whole before any
// box: one that is short, damaged or missing is refused with the reason and no box, before
// the table, labels, mutes or patch are touched. A longer table is read for its 704 bytes.
TEST_F(DioTest, AUnitIsReadWholeBeforeAnyOfItIsApplied) {
  const int first = Topology_ProcChannel(kLineOut, 0).channel;
  using Bytes = std::vector<std::uint8_t>;
  // Shortens the file or pads it with 0xEE. With no sum in the table, its length is all that can
  // be refused: 703 bytes are too few, while 705 and 900 pass because the padding lies after the
  // 704 that are read.
  const auto resized = [](std::size_t n) {
    return [n](Bytes& b) { b.resize(n, 0xEE); };
  };
  // Byte 100 lies inside the payload, so the stored sum no longer matches. Used only on .dpc
  // files, which have one.
  const auto damaged = [](Bytes& b) { b[100] ^= 1; };
  const auto removed = [](Bytes& b) { b.clear(); };  // and the file deleted
  struct Case {
    const char* file;
    std::function<void(Bytes&)> change;
    bool remove;
    bool taken;
  };
  const Case cases[] = {
      {"diolineout.cin", resized(703), false, false}, {"diolineout.cin", resized(0), false, false},
      {"diolineout.cin", resized(705), false, true},  {"diolineout.cin", resized(900), false, true},
      {"diolineout.cin", removed, true, false},       {"diolinein.dpc", damaged, false, false},
      {"diolinein.dpc", resized(1667), false, false}, {"diolinein.dpc", removed, true, false},
      {"diolineout.dpc", damaged, false, false},      {"diolineout.dpc", resized(9155), false, false},
  };
  for (const Case& c : cases) {
    FillTable();
    // 'S' goes into the file and 'Z' onto the page before the load, so a change in page 0 shows
    // that the labels were applied.
    for (int ch = first; ch < first + 16; ++ch) std::memset(Out(ch) + page::kPcShortName, 'S', 4);
    Dio(kLineOut).Save();
    const auto path = File(c.file);
    Bytes bytes = ReadAll(path);
    c.change(bytes);
    const std::string what = c.file + (c.remove ? std::string(" missing") : " of " + std::to_string(bytes.size()));
    if (c.remove) {
      std::filesystem::remove(path);
    } else {
      WriteAll(path, bytes);
    }
    ClearTable();
    for (int ch = first; ch < first + 16; ++ch) std::memset(Out(ch) + page::kPcShortName, 'Z', 4);
    const auto before = std::make_unique<ConsoleState>(State_Block());
    const auto page = std::make_unique<PageRecord>(*PageBuf_Get(0));
    // Answers are queued only for files that should be accepted. A refused unit must fail before
    // its first box, even when the bad file is the inputs' one, which belongs to the second box.
    if (c.taken) {
      Answer(kFlagLabels);
      Answer(0, false);
    }
    UnitDefaults_Dio().Load();
    if (c.taken) {
      EXPECT_TRUE(ShownTexts().empty()) << what;
      for (int i = 0; i < 16; i += 2) EXPECT_EQ(Name(1, i), "INS" + std::to_string(i)) << what;
      EXPECT_EQ(Item(1, 1, 17), 255) << what;
      EXPECT_FALSE(PageBuf_Get(0)->bytes == page->bytes) << "the labels come back";
    } else {
      EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + path.string()}) << what;
      EXPECT_TRUE(State_Block().bytes == before->bytes) << what;
      EXPECT_TRUE(PageBuf_Get(0)->bytes == page->bytes) << what;
    }
  }
}

// ---- Files that are missing, damaged or cannot be written ----

TEST_F(UnitDefaultsTest, DamagedFileShowsTheReadErrorAndLoadsNothing) {
  FillInputs('A');
  CSaveInput& o = Input(kKaviIn, "kaviin");
  o.Save();
  auto file = ReadAll(File("kaviin.dpc"));
  file[100] ^= 1;
  WriteAll(File("kaviin.dpc"), file);
  FillInputs('Z');
  const PageRecord before = *PageBuf_Get(0);
  // Every part is ticked, so a load that went on to the box in spite of the bad sum would change
  // page 0 and fail the comparison.
  Answer(kFlagLabels | kFlagGain | kFlagPatch);
  o.Load();
  EXPECT_TRUE(PageBuf_Get(0)->bytes == before.bytes);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + File("kaviin.dpc").string()});
}

TEST_F(UnitDefaultsTest, MissingFileShowsNoBox) {
  CSaveInput& o = Input(kKaviIn, "kaviin");
  EXPECT_EQ(o.Exists(), 0);
  const PageRecord before = *PageBuf_Get(0);
  o.Load();  // a box would stall: none is scripted
  UnitDefaults_Output().Load();  // no name at all
  EXPECT_TRUE(PageBuf_Get(0)->bytes == before.bytes);
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(UnitDefaultsTest, FailedWriteIsReportedAndKeepsThePreviousFile) {
  FillInputs('A');
  CSaveInput& o = Input(kKaviIn, "kaviin");
  o.Save();
  const auto previous = ReadAll(File("kaviin.dpc"));
  // Set only after the first save, which has to succeed to leave a file behind. The payload
  // written again below is the one that save left in the object.
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  EXPECT_EQ(o.WriteFile(o.payload.data(), o.payload.size()), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Error save config"});
  EXPECT_EQ(ReadAll(File("kaviin.dpc")), previous);
  EXPECT_EQ(o.Exists(), 1);
}

// ---- The box ----

TEST_F(UnitDefaultsTest, BoxFlagsFollowTheTicksAndSkipADisabledPatch) {
  struct Case {
    int ticks;
    bool patch_enabled;
    int flags;
  };
  const Case cases[] = {{kFlagLabels, true, 1}, {kFlagGain, true, 2}, {kFlagPatch, true, 4},
                        {7, true, 7},           {7, false, 3},        {0, true, 0}};
  TFPopupDefault& box = FPopupDefault();
  for (const Case& c : cases) {
    // Patch starts ticked in each case, so the disabled one is tested with its tick on: ticks 7
    // must give 3 (1 + 2), without the 4. Where it is enabled but not wanted, Answer clicks it
    // off.
    box.PrefPatch->SetChecked(true);
    box.PrefPatch->SetEnabled(c.patch_enabled);
    Answer(c.ticks);
    EXPECT_EQ(box.ShowModal(), plat::ui::modal_result::kOk);
    EXPECT_EQ(box.flags, c.flags) << c.ticks;
    EXPECT_TRUE(box.PrefPatch->enabled());
  }
  EXPECT_EQ(box.ClientSize().width, 251);
  EXPECT_EQ(box.ClientSize().height, 166);
}

TEST_F(UnitDefaultsTest, BoxAsTheLoadersShowItAsPng) {
  FillInputs('A');
  Input(kKaviIn, "kaviin").Save();
  plat::ui::PushModalScript([](ModalContext& c) {
    TFPopupDefault& box = FPopupDefault();
    EXPECT_EQ(box.caption(), "Input Load Settings");
    EXPECT_EQ(box.PrefGain->caption(), "Gain + Ph48V");
    c.Click("PrefLab");
    // Lets the click be drawn before the screen is saved.
    plat::ui::ProcessMessages();
    EXPECT_TRUE(plat::ui::SaveScreenPng(OutPath("unit_defaults_input.png")).ok());
    c.Click("BtnCancel");
  });
  UnitDefaults_Input().Load();

  Kind(10, 3);
  Mix(0, 10, 255);
  CSaveOutputMix& o = UnitDefaults_OutputMix();
  o.kind = kKaviOut;
  o.code = kMixCode;
  o.name = "kaviout";
  o.Save();
  // Changing the owner after the save makes the loader disable Patch, so the picture shows the box
  // in that state.
  Mix(0, 12, 255);
  plat::ui::PushModalScript([](ModalContext& c) {
    TFPopupDefault& box = FPopupDefault();
    EXPECT_EQ(box.caption(), "Output Load Settings");
    EXPECT_EQ(box.PrefGain->caption(), "Mute");
    EXPECT_FALSE(box.PrefPatch->enabled());
    plat::ui::ProcessMessages();
    EXPECT_TRUE(plat::ui::SaveScreenPng(OutPath("unit_defaults_mix.png")).ok());
    c.Click("BtnCancel");
  });
  o.Load();
}

}  // namespace
