// Texts typed into the effects' value fields: a word keeps the value, "-inf" is the field's
// floor where the field shows it, a number is taken as before.

#include <cmath>
#include <cstring>

#include "plugins/bastion/bastion_dsp.h"
#include "plugins/bastion/bastion_layout.h"
#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/cathedra/cathedra_layout.h"
#include "plugins/shimora/shimora_dsp.h"
#include "plugins/shimora/shimora_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;

// One case: the text typed into one readout, and the context value before and after it. Both
// values are in the context's own units, so Wet is a linear gain while the threshold stays in dB.
struct Row {
  const char* library;
  int width, height;
  unsigned readout;  // the free control's id
  // Byte offset into the context, where a 4-byte float is read and written.
  std::size_t field;
  float before;
  const char* typed;
  float after;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.library << " " << r.readout << " \"" << r.typed << "\""; }

// Decibels to linear amplitude: -6 gives about 0.501, -100 gives 1e-5, and -500 gives 1e-25, which
// a float still holds as a non-zero value.
float Gain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

const float kMinus6 = Gain(-6.0);

// Must stay below kMinus6: both are filled at run time in order of definition, and these rows copy
// its value.
const Row kRows[] = {
    // The chorus's Wet, at -6 dB.
    {"shimora", shimora::layout::kMainWidth, shimora::layout::kMainHeight, shimora::layout::id::kWet,
     shimora::ctx::kWet, kMinus6, "abc", kMinus6},
    {"shimora", shimora::layout::kMainWidth, shimora::layout::kMainHeight, shimora::layout::id::kWet,
     shimora::ctx::kWet, kMinus6, "-inf", Gain(-100.0)},
    {"shimora", shimora::layout::kMainWidth, shimora::layout::kMainHeight, shimora::layout::id::kWet,
     shimora::ctx::kWet, kMinus6, "-INF", Gain(-100.0)},
    {"shimora", shimora::layout::kMainWidth, shimora::layout::kMainHeight, shimora::layout::id::kWet,
     shimora::ctx::kWet, kMinus6, "-12db", Gain(-12.0)},
    // A field that never shows "-inf" refuses it.
    {"shimora", shimora::layout::kMainWidth, shimora::layout::kMainHeight, shimora::layout::id::kFeedback,
     shimora::ctx::kFeedback, 20.0f, "-inf", 20.0f},
    // The reverb's Wet.
    {"cathedra", cathedra::layout::kMainWidth, cathedra::layout::kMainHeight, cathedra::layout::id::kWet,
     cathedra::ctx::kWet, kMinus6, "off", kMinus6},
    {"cathedra", cathedra::layout::kMainWidth, cathedra::layout::kMainHeight, cathedra::layout::id::kWet,
     cathedra::ctx::kWet, kMinus6, "-inf", Gain(-500.0)},
    {"cathedra", cathedra::layout::kMainWidth, cathedra::layout::kMainHeight, cathedra::layout::id::kWet,
     cathedra::ctx::kWet, kMinus6, "-3", Gain(-3.0)},
    // The dynamics' threshold (the limiter's limit).
    {"bastion", bastion::layout::kMainWidth, bastion::layout::kMainHeight, 4, bastion::ctx::kThreshold, -20.0f,
     "off", -20.0f},
    {"bastion", bastion::layout::kMainWidth, bastion::layout::kMainHeight, 4, bastion::ctx::kThreshold, -20.0f,
     "-10", -10.0f},
};

class TypedField : public ViewHost, public ::testing::WithParamInterface<Row> {
 protected:
  TypedField() : ViewHost(GetParam().library, GetParam().width, GetParam().height) {}

  void SetF32(std::size_t off, float v) {
    // The exports take the context only as a whole, so it is read, patched in four bytes and sent
    // back, leaving the other fields as they were.
    Bytes c = Context();
    std::memcpy(c.data() + off, &v, 4);
    ASSERT_EQ(SetContext(c), 0);
    ui::ProcessMessages();
  }
};

TEST_P(TypedField, KeepsTheValueUnlessANumberOrMinusInfIsTyped) {
  const Row& r = GetParam();
  SetF32(r.field, r.before);
  // TypeInto queues its keystrokes before the click, because the editor runs modally; TearDown
  // then checks that no queued script was left unused.
  TypeInto(Free(r.readout), r.typed);
  // The tolerance scales with the expected value: at 1e-25 it is 1e-30, so a stored zero fails,
  // which a fixed tolerance would let through.
  EXPECT_NEAR(F32(r.field), r.after, std::fabs(r.after) * 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Effects, TypedField, ::testing::ValuesIn(kRows));

}  // namespace
