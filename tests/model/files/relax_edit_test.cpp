/*
 * Checks on an empty show model how isolation flags are edited, packed into a table and cleared.
 * Beginning an edit copies the stored flags to work keys, and applying it copies them back. The
 * board table has a similar saved reference to compare with and return to. These steps all work on
 * the same shared console state, which the fixture zeroes before each test.
 */
#include "deskora/model/relax_edit.h"

#include <gtest/gtest.h>

#include "deskora/model/assign.h"
#include "show_fixture.h"

namespace {

class RelaxEditTest : public ShowModelTest {};

TEST_F(RelaxEditTest, EditWorksOnCopiesUntilApplied) {
  State_SetAt(StateKey::RelaxStrips, 3, 0, 0, 1);
  Relax_BeginEdit();
  EXPECT_FALSE(Relax_Changed());
  EXPECT_EQ(State_GetAt(StateKey::RelaxStripsWork, 3, 0, 0), 1);

  // Set after Relax_BeginEdit, since that call fills the work keys from the stored ones.
  State_SetAt(StateKey::RelaxMixesWork, 49, 16, 0, 1);
  EXPECT_TRUE(Relax_Changed());
  EXPECT_EQ(State_GetAt(StateKey::RelaxMixes, 49, 16, 0), 0);
  Relax_Apply();
  EXPECT_FALSE(Relax_Changed());
  EXPECT_EQ(State_GetAt(StateKey::RelaxMixes, 49, 16, 0), 1);
}

TEST_F(RelaxEditTest, TableHoldsStripsBusesMixesInOrder) {
  State_SetAt(StateKey::RelaxStrips, 0, 0, 0, 1);    // bit 0x0040
  State_SetAt(StateKey::RelaxBuses, 103, 12, 0, 1);  // bit 0x0001
  State_SetAt(StateKey::RelaxMixes, 49, 7, 0, 1);    // bit 0x8000
  const RelaxTable t = Relax_GetTable();
  EXPECT_EQ(t.masks[0], 0x0040);
  // The masks hold 84 strips, then 105 buses, then the mixes, so bus 103 is entry 187 and mix 49
  // is entry 238.
  EXPECT_EQ(t.masks[84 + 103], 0x0001);
  EXPECT_EQ(t.masks[84 + 105 + 49], 0x8000);
}

TEST_F(RelaxEditTest, BoardTableReferenceCopy) {
  State_SetAt(StateKey::BoardTable, 2, 1, 0, 7);
  State_SaveAssignRef();
  EXPECT_EQ(State_AssignChanged(), 0);
  State_SetAt(StateKey::BoardTable, 9, 5, 0, 3);
  EXPECT_NE(State_AssignChanged(), 0);
  // Entry (9, 5) was 0 when the reference was taken and returns to 0; the 7 at (2, 1) was set
  // before that and stays.
  State_RestoreAssignRef();
  EXPECT_EQ(State_AssignChanged(), 0);
  EXPECT_EQ(State_GetAt(StateKey::BoardTable, 9, 5, 0), 0);
  EXPECT_EQ(State_GetAt(StateKey::BoardTable, 2, 1, 0), 7);
}

// Clearing one object leaves its neighbours as they were.
TEST_F(RelaxEditTest, ClearingAnObjectTouchesOnlyThatObject) {
  struct Case {
    StateKey isolation;
    int object_class;
    void (*clear)(int);
  };
  const Case cases[] = {{StateKey::RelaxStrips, 0, Assign_ClearChannel},
                        {StateKey::RelaxBuses, 1, Assign_ClearBus},
                        {StateKey::RelaxMixes, 2, Assign_ClearMix}};
  for (const auto& c : cases) {
    for (int obj : {5, 6}) {
      for (int item : {0, 16}) State_SetAt(c.isolation, obj, item, 0, 1);
      // The object classes share both matrices, so the class index is what keeps strip 5 apart
      // from bus 5 and mix 5.
      State_SetAt(StateKey::FaderStartMatrix, 79, c.object_class, obj, 1);
      State_SetAt(StateKey::MidiMuteMatrix, 0, c.object_class, obj, 1);
    }
    c.clear(5);
    EXPECT_EQ(State_GetAt(c.isolation, 5, 0, 0), 0);
    EXPECT_EQ(State_GetAt(c.isolation, 5, 16, 0), 0);
    EXPECT_EQ(State_GetAt(StateKey::FaderStartMatrix, 79, c.object_class, 5), 0);
    EXPECT_EQ(State_GetAt(StateKey::MidiMuteMatrix, 0, c.object_class, 5), 0);
    EXPECT_EQ(State_GetAt(c.isolation, 6, 16, 0), 1);
    EXPECT_EQ(State_GetAt(StateKey::FaderStartMatrix, 79, c.object_class, 6), 1);
    EXPECT_EQ(State_GetAt(StateKey::MidiMuteMatrix, 0, c.object_class, 6), 1);
  }
}

}  // namespace
