#pragma once
// The console builder on the 84-strip console, with the main window up on the headless
// window system: the shell fixture with the builder's own state cleared.

#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"
#include "deskora/screens/console_builder.h"
#include "tests/screens/popups/console_screens_fixture.h"

class BuilderTest : public ConsoleScreensTest {
 protected:
  void SetUp() override {
    ConsoleScreensTest::SetUp();
    Builder_ResetForTests();
    plat::ui::TakeShownMessageBoxes();
  }
  void TearDown() override {
    Builder_ResetForTests();
    ConsoleScreensTest::TearDown();
  }
  static int KindOf(int strip) {
    int k, m;
    Builder_GetFaderAssignment(strip, k, m);
    return k;
  }
  static int MemberOf(int strip) {
    int k, m;
    Builder_GetFaderAssignment(strip, k, m);
    return m;
  }
  // Faders 0..79 of a builder kind (and member, 255 any).
  static int CountKind(int kind, int member = 255) {
    int n = 0;
    for (int s = 0; s < 80; ++s) n += KindOf(s) == kind && (member == 255 || MemberOf(s) == member);
    return n;
  }
  static int PageKind(int strip) { return PageObj_Get(-2, objgroup::kStrips, strip, objfield::kStripKind); }
  static int PageMember(int strip) { return PageObj_Get(-2, objgroup::kStrips, strip, objfield::kStereoMember); }
  static int MixOwner(int m) { return Page_Get(kPage, PageSection::Mixes, m, PageField::Owner); }
  static int MixSub(int m) { return Page_Get(kPage, PageSection::Mixes, m, PageField::SubIndex); }
  // The mix owned by (owner, sub) on the current page, -1 none.
  static int FindMix(int owner, int sub) {
    for (int m = 0; m < 50; ++m)
      if (MixOwner(m) == owner && MixSub(m) == sub) return m;
    return -1;
  }
  static std::vector<std::string> PlainTexts() {
    std::vector<std::string> texts;
    for (const auto& b : plat::ui::TakeShownMessageBoxes()) texts.push_back(b.text);
    return texts;
  }
  static int Cell(int strip, int row) { return Builder_State().map[strip][row]; }
};
