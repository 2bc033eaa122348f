// FLAT, GENERAL PREFERENCES, TEST, INSERT and TALKBACK, their routines run pass by pass on
// the pushed popup.
#include <filesystem>

#include "deskora/model/inserts.h"
#include "deskora/model/io_names.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/windows/patch_window.h"
#include "tests/screens/settings_files/settings_files_fixture.h"

namespace {

using Settings = SettingsFilesTest;

// The section of the selected strip's target. It follows the selection, so call it after
// Sel_SetStrip.
PageSection Sec() { return static_cast<PageSection>(Sel_GetTarget(0)); }

// Works out the wanted page with Page_Init on the gate and the parametric EQ, restores the changed
// page and then lets the popup do the same job. Comparing whole pages also catches a reset that
// spills into the compressor or another strip.
TEST_F(Settings, FlatResetsTheChosenBlocksOnly) {
  Sel_SetStrip(0, 1);
  const PageSection s = Sec();
  const int i = Sel_GetTarget(1);
  // Every block away from its default.
  for (PageField f : {PageField::Gate, PageField::Compressor, PageField::Eq}) {
    // Flips the value instead of writing a fixed one, so the block differs from before whatever
    // the page held; the second value moves by 3 for the same reason.
    Page_Set(kPage, s, i, f, 0, 9, Page_Get(kPage, s, i, f, 0, 9) == 1 ? 0 : 1);
    Page_Set(kPage, s, i, f, 0, 2, Page_Get(kPage, s, i, f, 0, 2) + 3);
  }
  const auto before = PageBytes(kPage);
  Page_Init(kPage, s, i, PageField::Gate, 0, 0, 1);
  Page_Init(kPage, s, i, PageField::Eq, 0, 0, 1);
  const auto expected = PageBytes(kPage);
  // Read while the page still holds the reset gate. After the import below it would give the
  // altered value instead of the one the LED must show at the end.
  const int gate_on = Page_Get(kPage, s, i, PageField::Gate, 0, 9) == 1 ? 1 : 0;
  PageBuf_Import(before.data(), kPage);
  // Were the two pages equal, the final comparison would pass without the popup resetting
  // anything.
  ASSERT_NE(PageBytes(kPage), expected);

  Popup_PushForTests(kPopupFlat);
  FlatPopup_Open();
  EXPECT_EQ(Led(11), 1);
  Event(168, FlatPopup_Run);  // GATE
  Event(170, FlatPopup_Run);  // P EQU
  // The GATE key sets flag 0 and the P EQU key flag 2; the other two stay clear, so their blocks
  // must be left alone.
  EXPECT_EQ(FlatPopup_State().flags, (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
  EXPECT_EQ(Led(19), 1);
  // Stands in for a click on OK: the next pass finds the result, resets the flagged blocks and
  // closes the popup.
  FlatPopup_State().result = 1;  // OK
  FlatPopup_Run();
  EXPECT_FALSE(Popup_IsOnTop(kPopupFlat));
  EXPECT_EQ(PageBytes(kPage), expected);
  // While the popup was open, LED 19 showed that the gate was chosen. Once it is closed, the LED
  // shows the gate's own on state again.
  EXPECT_EQ(Led(19), gate_on);
  EXPECT_EQ(Led(11), 0);
}

// Without a graphic EQ the second flag has no block to reset, so only the first of three presses
// has an effect. Event 180 then closes the popup, and the flag already set must not be applied.
TEST_F(Settings, FlatEqKeyWithoutGraphicEqToggleOnceAndCancelChangesNothing) {
  Sel_SetStrip(0, 1);
  ASSERT_FALSE(FlatPopup_HasGraphicEq());
  const auto before = PageBytes(kPage);
  Popup_PushForTests(kPopupFlat);
  FlatPopup_Open();
  for (int n = 0; n < 3; ++n) Event(170, FlatPopup_Run);
  EXPECT_EQ(FlatPopup_State().flags[2], 1) << "once, then the G EQU turn does nothing";
  EXPECT_EQ(FlatPopup_State().flags[3], 0);
  Event(180, FlatPopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupFlat));
  EXPECT_EQ(PageBytes(kPage), before);
}

TEST_F(Settings, FlatEqKeyAlternatesWithAGraphicEq) {
  Sel_SetStrip(64, 1);  // an AUX: mix 0 on processing channel 5
  for (int slot = 0; slot < 20; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, boardkind::kQb8);
  MixScreen_SetPanelMode(0);
  ASSERT_EQ(Sel_GetTarget(0), 4);
  ASSERT_TRUE(FlatPopup_HasGraphicEq());
  const PageSection s = Sec();
  const int i = Sel_GetTarget(1);
  // 40 is away from the default of 127, so the reset of these two bands can be seen at the end.
  for (int b = 0; b < 2; ++b) Page_Set(kPage, s, i, PageField::Eq, 0, eqcode::kGraphic1 + b, 40);
  Popup_PushForTests(kPopupFlat);
  FlatPopup_Open();
  // One press a row, as {P EQU, G EQU}: P alone, both, G alone, none. The fifth press starts the
  // cycle again and the sixth gives both, so OK is taken with G EQU on.
  const std::array<std::array<std::uint8_t, 2>, 4> turns = {{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
  for (const auto& t : turns) {
    Event(170, FlatPopup_Run);
    EXPECT_EQ(FlatPopup_State().flags[2], t[0]);
    EXPECT_EQ(FlatPopup_State().flags[3], t[1]);
  }
  Event(170, FlatPopup_Run);
  Event(170, FlatPopup_Run);  // G EQU on again
  FlatPopup_State().result = 1;
  FlatPopup_Run();
  for (int b = 0; b < 2; ++b) EXPECT_EQ(Page_Get(kPage, s, i, PageField::Eq, 0, eqcode::kGraphic1 + b), 127) << b;
}

TEST_F(Settings, PrefsTextsAndTimeRepair) {
  // Level 7 of 15 is 46.7 percent and is shown cut down to 46, not rounded up.
  EXPECT_EQ(Prefs_BrightnessText(7), " 46 %");
  EXPECT_EQ(Prefs_BrightnessText(15), "100 %");
  EXPECT_EQ(Prefs_HoldTimeText(0), "NONE");
  EXPECT_EQ(Prefs_HoldTimeText(3), "1.5 s");
  EXPECT_EQ(Prefs_GainOffsetText(0), "-21.0 dB");
  // The indices 0 to 28 span 42 dB, which comes to 1.5 dB a step.
  EXPECT_EQ(Prefs_GainOffsetText(28), "+21.0 dB");
  EXPECT_EQ(Prefs_TimeTable(0).size(), 20u);
  EXPECT_EQ(Prefs_TimeTable(1).size(), 32u);
  EXPECT_EQ(Prefs_TimeTable(2).size(), 20u);
  EXPECT_EQ(Prefs_TimeText(1, 31), "200 ms");
  // Table 0 has 20 entries, so 25 lies past its end. The text names the bad index instead of
  // reading beyond the table.
  EXPECT_EQ(Prefs_TimeText(0, 25), "err25");

  // Stores the same impossible index in the model. Opening the popup and running one pass must
  // replace it with 0.
  State_SetAt(StateKey::MeterTimes, 0, 0, 0, 25);
  Popup_PushForTests(kPopupPreferences);
  PrefsPopup_Open();
  PrefsPopup_Run();
  EXPECT_EQ(State_GetAt(StateKey::MeterTimes, 0, 0, 0), 0);
}

TEST_F(Settings, PrefsExclusionsAndConfirmations) {
  // Setting 12 selects one of two popup heights. It is fixed here so that the click positions
  // below belong to a known layout.
  SysCfg_Set(12, 0);
  Popup_PushForTests(kPopupPreferences);
  PrefsPopup_Open();
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupPreferences);
  const int x1 = g.width / 2;
  // Follow last select / Select return to global.
  SysCfg_Set(37, 0);
  SysCfg_Set(39, 1);
  ClickAt(x1 + 15, 20 + 230 + 38 + 5, PrefsPopup_Run);
  EXPECT_EQ(SysCfg_Get(37), 1);
  EXPECT_EQ(SysCfg_Get(39), 0);
  // 23 pixels below the previous click, on the partner switch: turning 39 on must turn 37 off
  // again.
  ClickAt(x1 + 15, 20 + 230 + 61 + 5, PrefsPopup_Run);
  EXPECT_EQ(SysCfg_Get(39), 1);
  EXPECT_EQ(SysCfg_Get(37), 0);

  // The administrator switch asks only when turning on; 42 is the opposite of 41.
  const int es_x = 20 + 15, es_y = 20 + 380 + 15 + 5;
  SysCfg_Set(41, 0);
  // Throws away questions left from before, so that the count further down covers only these
  // clicks. An answer of 0 refuses and 1 accepts.
  msgbox_seam::TakeAskedTexts();
  msgbox_seam::QueueAnswers({0});
  ClickAt(es_x, es_y, PrefsPopup_Run);
  EXPECT_EQ(SysCfg_Get(41), 0);
  EXPECT_EQ(SysCfg_Get(42), 1);
  msgbox_seam::QueueAnswers({1});
  // A recognisable page number, so the -1 found afterwards can only come from the confirmed
  // switch.
  Patch_EsRefreshPage() = 3;
  ClickAt(es_x, es_y, PrefsPopup_Run);
  EXPECT_EQ(SysCfg_Get(41), 1);
  EXPECT_EQ(SysCfg_Get(42), 0);
  EXPECT_EQ(Patch_EsRefreshPage(), -1);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 2u);
  // Turning the switch off goes through with no answer queued, and the list of questions stays
  // empty.
  ClickAt(es_x, es_y, PrefsPopup_Run);
  EXPECT_EQ(SysCfg_Get(41), 0);
  EXPECT_EQ(SysCfg_Get(42), 1);
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());

  // Gain offset: a refusal asks again, a confirmation is remembered for this opening.
  const int off_x = x1 + 15, off_y = 20 + 170 + 15 + 5;
  const int offset = SysCfg_Get(32);
  msgbox_seam::QueueAnswers({0});
  ClickAt(off_x, off_y, PrefsPopup_Run);
  EXPECT_EQ(SysCfg_Get(32), offset);
  msgbox_seam::QueueAnswers({1});
  ClickAt(off_x, off_y, PrefsPopup_Run);
  EXPECT_NE(SysCfg_Get(32), offset);
  // The third click moves the offset back without asking. Three clicks therefore leave just two
  // questions: the refused one and the accepted one.
  ClickAt(off_x, off_y, PrefsPopup_Run);
  EXPECT_EQ(SysCfg_Get(32), offset);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            (std::vector<std::string>{"Change input gain offset", "Change input gain offset"}));
  Popup_Close();
  PrefsPopup_Open();
  EXPECT_EQ(Prefs_GainOffsetConfirmed(), 0) << "asked again at the next opening";
}

// Follows the popup's state through a change of source. It opens at 1 because the test signal is
// on, choosing pink noise brings it to 0, where the prompt offers to put the test on, and OK then
// closes with the signal on.
TEST_F(Settings, TestPopupTextsSourceAndSwitch) {
  EXPECT_EQ(TestPopup_FrequencyText(0), "17 Hz");
  EXPECT_EQ(TestPopup_FrequencyText(191), "20004 Hz");
  EXPECT_EQ(TestPopup_Prompt(255), "NO PROCESSING !");
  EXPECT_EQ(TestPopup_Prompt(0), " PUT TEST ON ? ");

  Sel_SetStrip(0, 1);
  const int object = Sel_GetTarget(1);
  Page_Set(kPage, PageSection::ProcObjects, object, PageField::TestSignal, 0, 0, 1);
  SysCfg_Set(2, 195);
  Popup_PushForTests(kPopupTest);
  TestPopup_Open();
  EXPECT_EQ(TestPopup_State(), 1);
  ClickAt(35, 80 + 5, TestPopup_Run);  // Pink noise
  EXPECT_EQ(SysCfg_Get(2), 193);
  EXPECT_EQ(TestPopup_State(), 0);
  Event(kOk, TestPopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupTest));
  EXPECT_EQ(Page_Get(kPage, PageSection::ProcObjects, object, PageField::TestSignal), 1);
}

TEST_F(Settings, TestPopupWithoutAProcessingObjectStaysSo) {
  Sel_SetStrip(79, 1);  // a VCA
  Popup_PushForTests(kPopupTest);
  TestPopup_Open();
  ASSERT_EQ(TestPopup_State(), 255);
  // The source can still be chosen, since it is a setting of the system and not of the strip; only
  // the switch stays unavailable.
  ClickAt(35, 80 + 5, TestPopup_Run);  // Pink noise
  EXPECT_EQ(SysCfg_Get(2), 193);
  EXPECT_EQ(TestPopup_State(), 255) << "no test switch to offer";
  Event(kOk, TestPopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupTest));
}

TEST_F(Settings, InsertRows) {
  Sel_SetStrip(0, 1);
  ASSERT_EQ(Sel_GetTarget(0), 5);
  InsertPopup_BuildRows();
  const auto& rows = InsertPopup_Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].name, "No Insert");
  for (const InsertRow& r : rows) EXPECT_EQ(r.internal_process, 0) << "no INT PROCESS row for section 5";
  // The row is looked up by table and entry, not by position. The pointer leads into the popup's
  // own list, so it is used only before the rows are built again.
  const InsertRow* held = nullptr;
  for (const InsertRow& r : rows)
    if (r.table == 0 && r.entry == 3) held = &r;
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->user, 7);
  // The names are reached through the model as well: the channel through the owner of bus 7, the
  // input through the patch of processing object 7. The row's text may be padded, so only the
  // name's own length is compared.
  const int owner = Page_Get(kPage, PageSection::Buses, 7, PageField::Owner);
  std::string channel = Page_GetText(kPage, PageSection::Strips, owner, PageField::ShortName);
  EXPECT_EQ(held->channel.substr(0, channel.size()), channel);
  const int io = Page_Get(kPage, PageSection::ProcObjects, 7, PageField::Patch);
  const std::string input = Page_GetText(kPage, PageSection::IoChannels, io, PageField::ShortName);
  EXPECT_EQ(held->input.substr(0, input.size()), input);
  EXPECT_GE(held->input.size(), 4u) << "padded";
  EXPECT_EQ(held->name.size(), 8u) << "padded";
  EXPECT_TRUE(held->on_off == "ON" || held->on_off == "OFF");
  EXPECT_LE(InsertPopup_ItemText(*held).size(), 41u);

  Sel_SetStrip(64, 1);  // an AUX: a mix record
  if (Sel_GetTarget(0) != 5) {
    InsertPopup_BuildRows();
    ASSERT_GE(InsertPopup_Rows().size(), 2u);
    EXPECT_EQ(InsertPopup_Rows()[1].name, "INT PROCESS");
    const std::string& free = InsertPopup_Rows()[1].input;
    // "16 FREE / 16" is 12 characters long, so this takes just the end of the text, whatever
    // stands before it.
    EXPECT_EQ(free.substr(free.size() - 12), "16 FREE / 16");
    EXPECT_LE(InsertPopup_ItemText(InsertPopup_Rows()[1]).size(), 41u);
  }
}

TEST_F(Settings, InsertOkOnNoInsertAsksToRemove) {
  Sel_SetStrip(2, 1);
  // Gives the strip an insert first; with none assigned, there would be nothing to ask about.
  ASSERT_EQ(Insert_Assign(kPage, 22, Sel_GetTarget(1), 0, 3, 0), 1);
  Popup_PushForTests(kPopupInsert);
  InsertPopup_Open();
  msgbox_seam::TakeAskedTexts();
  msgbox_seam::QueueAnswers({0, 0});
  Event(kOk, InsertPopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupInsert));
  const auto asked = msgbox_seam::TakeAskedTexts();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0], "Remove insert");
}

// Runs the same closing twice. With TalkbackStatic at 1 the destination's flag is cleared, with 0
// it survives; the set and the strip positions are restored in both cases.
TEST_F(Settings, TalkbackCloseRestoresTheSetAndStrips) {
  const int x0 = Strip_GetX(5);
  for (int static_routing : {1, 0}) {
    State_Set(StateKey::TalkbackSet, 2);
    State_Set(StateKey::TalkbackStatic, static_routing);
    const int d = Talkback_Destination(kPage, 64);
    ASSERT_NE(d, 255);
    State_SetAt(StateKey::TalkbackFlags, 0, 0, d, 1);
    Popup_PushForTests(kPopupTalkback);
    TalkbackPopup_Open();
    EXPECT_EQ(TalkbackPopup_OpenedSet(), 2);
    TalkbackPopup_Run();
    Event(48, TalkbackPopup_Run);  // no surface: ends talkback
    EXPECT_FALSE(Popup_IsOnTop(kPopupTalkback));
    EXPECT_EQ(State_Get(StateKey::TalkbackSet), 255);
    EXPECT_EQ(Strip_GetX(5), x0);
    // The flag was set in set 2, and closing left 255, so set 2 is selected again just for reading
    // it.
    State_Set(StateKey::TalkbackSet, 2);
    EXPECT_EQ(State_GetAt(StateKey::TalkbackFlags, 0, 0, d), static_routing != 0 ? 0 : 1) << static_routing;
    State_Set(StateKey::TalkbackSet, 255);
  }
  EXPECT_EQ(Talkback_Destination(kPage, 72), 255) << "no strip";
}

}  // namespace
