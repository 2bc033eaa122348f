// The builder's map: default layouts, the cell rules, the gauge and the leave rule.
#include "tests/screens/builder/builder_fixture.h"

namespace {

struct Layout {
  int type;
  int input, brsk, vca, aux, matrix, master_deployment, aux_deployment, crossfade;
};

}  // namespace

TEST_F(BuilderTest, DefaultLayoutsOfEachConsoleType) {
  const Layout layouts[] = {
      {0, 44, 0, 4, 14, 16, 2, 0, 0},
      {1, 48, 0, 1, 20, 0, 3, 0, 0},
      {2, 32, 0, 0, 12, 0, 3, 0, 1},
      {3, 32, 2, 0, 12, 0, 3, 2, 1},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.type);
    Builder_ResetForTests();
    // What an earlier fill left in any column, the hidden ones included, must not survive.
    for (int s = 0; s < 84; ++s) Builder_StateForTests().map[s][0] = kCellKind;
    Builder_InitFaderMap(l.type);
    Builder_ScanFaderKinds();
    EXPECT_EQ(CountKind(0), l.input);
    EXPECT_EQ(CountKind(1), l.brsk);
    EXPECT_EQ(CountKind(15), l.vca);
    EXPECT_EQ(CountKind(3), l.aux);
    EXPECT_EQ(CountKind(5), l.matrix);
    EXPECT_EQ(CountKind(7), l.master_deployment);
    EXPECT_EQ(CountKind(6), l.aux_deployment);
    EXPECT_EQ(CountKind(8), l.crossfade);
    EXPECT_EQ(CountKind(2), 0);
    EXPECT_EQ(KindOf(80), 255);
    EXPECT_EQ(KindOf(81), 255);
    EXPECT_EQ(KindOf(82), 9);
    EXPECT_EQ(KindOf(83), 2);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(Builder_GetRowCell(83, 7, m), kCellMix) << m;
    // The master deployments carry the hidden master's mixes.
    for (int s = 0; s < 80; ++s)
      if (KindOf(s) == 7) { EXPECT_EQ(Builder_GetRowCell(s, 7, MemberOf(s)), kCellHiddenMaster); }
  }
  // VR80: 14 AUX and 16 MATRIX mixes and the two sides of the hidden master.
  Builder_ResetForTests();
  Builder_InitFaderMap(0);
  Builder_ScanFaderKinds();
  EXPECT_EQ(Builder_State().mix_used, 32);
  EXPECT_EQ(Builder_State().mix_free, 16);
  Builder_StateForTests().two_external_meters = 1;
  Builder_DrawMixGauge();
  EXPECT_EQ(Builder_State().mix_used, 34);
}

TEST_F(BuilderTest, MonitoringAndCrossfadeFadersMoveAndTheHiddenStripsFollow) {
  Builder_InitFaderMap(0);
  Builder_ScanFaderKinds();
  for (int row : {18, 19}) {
    SCOPED_TRACE(row);
    const int first = row == 18 ? 5 : 8;
    Builder_ActOnCell(first, row);
    Builder_ScanFaderKinds();
    Builder_ActOnCell(first + 1, row);
    Builder_ScanFaderKinds();
    EXPECT_EQ(KindOf(first), 255);
    EXPECT_EQ(KindOf(first + 1), row == 18 ? 9 : 8);
  }
  EXPECT_EQ(KindOf(82), 255);  // a monitoring fader exists
  // A MASTER fader clears the hidden master and its member cells.
  Builder_ActOnCell(7, 10);
  Builder_ScanFaderKinds();
  EXPECT_EQ(KindOf(83), 255);
  EXPECT_EQ(Builder_GetRowCell(48, 7, 0), kCellDeployment);
  EXPECT_EQ(Builder_State().modified, 1);
}

TEST_F(BuilderTest, MasterDeploymentMovesWhileTheMasterIsHidden) {
  Builder_InitFaderMap(0);
  Builder_ScanFaderKinds();
  Builder_ActOnCell(10, 11);  // master LEFT, held by fader 48
  Builder_ScanFaderKinds();
  EXPECT_EQ(KindOf(48), 255);
  EXPECT_EQ(KindOf(10), 7);
  EXPECT_EQ(MemberOf(10), 0);
  EXPECT_EQ(Builder_GetRowCell(10, 7, 0), kCellHiddenMaster);
  EXPECT_TRUE(msgbox_seam::Calls().empty());
}

TEST_F(BuilderTest, DeploymentRowsAskAndRefuseTheWrongFader) {
  Builder_InitFaderMap(3);  // 16, 17 aux deployments LEFT and RIGHT
  Builder_ScanFaderKinds();
  Builder_ActOnCell(20, 5);  // INPUT fader on the aux LEFT row
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            std::vector<std::string>{"THIS IS NOT GROUP OR AUX FADER, PLEASE AFFECT THIS FADER TO THE RIGHT TYPE BEFORE"});
  EXPECT_EQ(KindOf(20), 0);
  Builder_ActOnCell(68, 5);  // AUX fader: it gets a mix for that side
  EXPECT_EQ(Cell(68, 5), kCellMix);
  Builder_ScanFaderKinds();
  EXPECT_EQ(Cell(68, 4), kCellKind);  // its own mix gives way to the side's
  // A MASTER fader ends the hidden master: the deployments then need a MASTER fader.
  Builder_ActOnCell(24, 10);
  Builder_ScanFaderKinds();
  Builder_ActOnCell(21, 11);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            std::vector<std::string>{"THIS IS NOT MASTER FADER, PLEASE AFFECT THIS FADER TO THE RIGHT TYPE BEFORE"});
  EXPECT_EQ(KindOf(21), 0);
  // An empty member row asks before making a deployment fader; cancel keeps the fader.
  msgbox_seam::QueueAnswers({0, 1});
  Builder_ActOnCell(22, 8);
  EXPECT_EQ(KindOf(22), 0);
  Builder_ActOnCell(22, 8);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            (std::vector<std::string>{"CREATE DEPLOYMENT FADER MONO HERE", "CREATE DEPLOYMENT FADER MONO HERE"}));
  EXPECT_EQ(KindOf(22), 6);
  EXPECT_EQ(MemberOf(22), 3);
}

TEST_F(BuilderTest, ADeploymentWithMixesOnItsRowAsksBeforeTheyGo) {
  Builder_InitFaderMap(3);
  Builder_ScanFaderKinds();
  Builder_ActOnCell(68, 5);
  ASSERT_EQ(Cell(68, 5), kCellMix);
  msgbox_seam::QueueAnswers({0});
  Builder_ActOnCell(16, 0);  // acting on the deployment fader 16 (row 5)
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"REMOVE MIX RESSOURCES AFFECTED ON THIS XBUS"});
  EXPECT_EQ(KindOf(16), 6);
  EXPECT_EQ(Cell(68, 5), kCellMix);
  msgbox_seam::QueueAnswers({1});
  Builder_ActOnCell(16, 0);
  EXPECT_EQ(Cell(68, 5), kCellEmptyFollower);
  EXPECT_EQ(KindOf(16), 0);
  EXPECT_EQ(Builder_State().resources_changed, 1);
}

TEST_F(BuilderTest, LeaveRuleOnTheMixCount) {
  // A refusal says what the apply's own refusal says, short by what the gauge shows.
  const std::string refused = "NOT ENOUGH MIX RESOURCES FOR THIS CONFIGURATION\n";
  const std::string not_applied = " needed than free: the fader configuration was not applied";
  struct Case {
    int used, at_entry;
    bool allowed;
    std::string short_by;
  } cases[] = {{51, 51, false, "3 more mixes are"},
               {50, 50, true, ""},
               {50, 49, false, "2 more mixes are"},
               {49, 48, false, "1 more mix is"},
               {48, 40, true, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.used);
    Builder_ResetForTests();
    ShowCfg_Set(ShowCfgKey::PageGroups, PageObj_Get(kPage, objgroup::kPageGroupNumber, 0, 0), pgitem::kConfigured, 0);
    auto& st = Builder_StateForTests();
    for (int s = 0; s < c.used; ++s) st.map[s % 80][s < 80 ? 16 : 3] = kCellMix;
    st.used_at_entry = c.at_entry;
    EXPECT_EQ(BuilderScreen_Leave(), c.allowed ? 1 : 0);
    const auto texts = PlainTexts();
    EXPECT_EQ(texts.empty(), c.allowed);
    if (!c.allowed) { EXPECT_EQ(texts.front(), refused + c.short_by + not_applied); }
    // The page group counts as configured only once leaving is sure.
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, PageObj_Get(kPage, objgroup::kPageGroupNumber, 0, 0),
                          pgitem::kConfigured),
              c.allowed ? 1 : 0);
  }
}

TEST_F(BuilderTest, LeaveAsksBeforeApplyingAndCancelKeepsThePage) {
  for (int s = 0; s < 84; ++s) Builder_AssignFader(s, PageKind(s), PageMember(s));
  Builder_ScanFaderKinds();
  Builder_StateForTests().used_at_entry = Builder_State().mix_used;
  Builder_ActOnCell(10, 4);  // INPUT 10 becomes an AUX
  Builder_StateForTests().resources_changed = 1;
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(BuilderScreen_Leave(), 0);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Modify fader's configuration"});
  EXPECT_EQ(PageKind(10), 0);
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(BuilderScreen_Leave(), 1);
  EXPECT_EQ(PageKind(10), 3);
}
