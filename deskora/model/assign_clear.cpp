// Clearing an object (strip, bus or mix) from the show-wide assignment tables.

#include "deskora/model/assign.h"
#include "deskora/model/console_state.h"

namespace {

constexpr int kIsolationItems = 17;
constexpr int kMatrixEntries = 80;

// A bad index needs no check here, since State_SetAt stores nothing for one; item 1 has no bit and
// passes the same way.
void ClearObject(StateKey isolation, int object_class, int index) {
  for (int item = 0; item < kIsolationItems; ++item) State_SetAt(isolation, index, item, 0, 0);
  for (int entry = 0; entry < kMatrixEntries; ++entry) {
    State_SetAt(StateKey::FaderStartMatrix, entry, object_class, index, 0);
    State_SetAt(StateKey::MidiMuteMatrix, entry, object_class, index, 0);
  }
}

}  // namespace

// The class numbers must match those MatrixOffset switches on: 0 strips, 1 buses, 2 mixes.
void Assign_ClearChannel(int strip) { ClearObject(StateKey::RelaxStrips, 0, strip); }
void Assign_ClearBus(int bus) { ClearObject(StateKey::RelaxBuses, 1, bus); }
void Assign_ClearMix(int mix) { ClearObject(StateKey::RelaxMixes, 2, mix); }
