// Every effect view's readouts keep their text inside their boxes: drawn with the values
// that give their widest texts, no text reaches a box's edge (a text that does is cut by
// it, or touches it).

#include <cstring>
#include <utility>
#include <vector>

#include "plugins/bastion/bastion_layout.h"
#include "plugins/cathedra/cathedra_layout.h"
#include "plugins/meridel/meridel_layout.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_layout.h"
#include "plugins/shimora/shimora_dsp.h"
#include "plugins/shimora/shimora_layout.h"
#include "plugins/sibilon/sibilon_layout.h"
#include "plugins/spectrel/spectrel_layout.h"
#include "plugins/tetrion/tetrion_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;

// A readout is a free control of at most this size; larger ones are graphs.
constexpr int kReadoutMaxWidth = 200, kReadoutMaxHeight = 30;

struct Effect {
  const char* library;
  int width, height;
  // Context fields (float) set to the values whose readouts are widest.
  std::vector<std::pair<std::size_t, float>> widest;
};

void PrintTo(const Effect& e, std::ostream* os) { *os << e.library; }

// The limiter, the graphic equaliser and the mid/side view have no readout boxes.
const Effect kEffects[] = {
    {"bastion", bastion::layout::kMainWidth, bastion::layout::kMainHeight, {}},
    {"cathedra", cathedra::layout::kMainWidth, cathedra::layout::kMainHeight, {}},
    {"meridel", meridel::layout::kMainWidth, meridel::layout::kMainHeight, {}},
    // Delays of four digits.
    {"rivulet",
     rivulet::layout::kMainWidth,
     rivulet::layout::kMainHeight,
     {{rivulet::ctx::TapDelay(0), 3.017f}, {rivulet::ctx::TapDelay(7), 3.017f}}},
    // A rate below 1 Hz shows three decimals.
    {"shimora", shimora::layout::kMainWidth, shimora::layout::kMainHeight, {{shimora::ctx::kFrequency, 0.3f}}},
    {"sibilon", sibilon::layout::kMainWidth, sibilon::layout::kMainHeight, {}},
    {"spectrel", spectrel::layout::kMainWidth, spectrel::layout::kMainHeight, {}},
    {"tetrion", tetrion::layout::kMainWidth, tetrion::layout::kMainHeight, {}},
};

class ReadoutFit : public ViewHost, public ::testing::WithParamInterface<Effect> {
 protected:
  ReadoutFit() : ViewHost(GetParam().library, GetParam().width, GetParam().height) {}
};

// The pixels the paint adds to the box's background.
std::vector<bool> Ink(ui::WindowId w) {
  ui::SendMessage(w, ui::msg::kEraseBackground);
  const plat::gfx::Image background = *ui::WindowSurface(w);
  ui::Invalidate(w, nullptr, true);
  ui::UpdateWindow(w);
  const plat::gfx::Image& drawn = *ui::WindowSurface(w);
  std::vector<bool> ink;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) ink.push_back(drawn.At(x, y) != background.At(x, y));
  return ink;
}

TEST_P(ReadoutFit, NoTextReachesTheEdgeOfItsBox) {
  Bytes c = Context();
  for (const auto& [field, value] : GetParam().widest) std::memcpy(c.data() + field, &value, 4);
  ASSERT_EQ(SetContext(c), 0);
  ui::ProcessMessages();
  int readouts = 0;
  for (ui::WindowId w : ui::GetChildren(main_)) {
    const ui::Rect r = ui::GetClientRect(w);
    if (ui::GetClassName(w) != ZR2CTL_kClassFree || r.Width() > kReadoutMaxWidth || r.Height() > kReadoutMaxHeight)
      continue;
    ++readouts;
    const std::vector<bool> ink = Ink(w);
    const int width = r.Width(), height = r.Height();
    int inked = 0;
    for (bool b : ink) inked += b ? 1 : 0;
    const auto edge = [&](int x, int y) { return x == 0 || y == 0 || x == width - 1 || y == height - 1; };
    bool at_edge = false;
    if (inked * 2 > width * height || inked == 0) {
      // A box that paints its own background (over it, or over what its erase left): its
      // edge keeps that background's one colour (no text there, nor a frame line for a text
      // to run against).
      const plat::gfx::Image& drawn = *ui::WindowSurface(w);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (edge(x, y) && drawn.At(x, y) != drawn.At(width / 2, 0)) at_edge = true;
    } else {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (edge(x, y) && ink[std::size_t(y * width + x)]) at_edge = true;
    }
    const ui::Rect at = ui::GetWindowPlacement(w);
    if (at_edge) SaveWindow(w, std::string(GetParam().library) + "_readout_" + std::to_string(ui::GetControlId(w)) + ".png");
    EXPECT_FALSE(at_edge) << "readout " << ui::GetControlId(w) << " at " << at.left << ", " << at.top << " ("
                          << width << " x " << height << ")";
  }
  EXPECT_GT(readouts, 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, ReadoutFit, ::testing::ValuesIn(kEffects),
                         [](const auto& info) { return std::string(info.param.library); });

}  // namespace
