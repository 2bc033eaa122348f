// All eleven effects of the run tree: kavi catalogues the plugs folder, each effect is
// placed once on a simulated effects board and polled, and its main and mini views open
// and paint.
#include <filesystem>
#include <set>

#include "tests/effects/board/board_host.h"

namespace {

using namespace fxboard;
using plat::gfx::Rgb;

const char* kAllEffects = R"(
wt64 3 2 0x41
dsp id 22 version 4.2.25
effects 3 rk8 version 1.2.3
effects_kind 3 1 Compressor 0x01000101 8 575AD2BC4A85B03B1717EA8D67540161
effects_kind 3 2 Sibilon 0x01000006 8 A8D25B40430DE9E9056D808461CED18C
effects_kind 3 3 Clampor 0x01000005 8 9DF40ED2466F1CA55209E5B9442B56DD
effects_kind 3 4 Tetrion 0x01000001 4 E3B80D5E464D53940B2D60B4EE7D9A23
effects_kind 3 5 Spectrel 0x01000100 7 9DC61AA149A0FC83490F94ACF93F5011
effects_kind 3 6 Meridel 0x01000005 8 4DCA2A6D43E7D200254409AAFB192DFC
effects_kind 3 7 Latt-31 0x01000011 5 44DA19E14B4C404AE5F008980DFE8C37
effects_kind 3 8 Cathedra 0x01000204 2 D4975B344CD2A74AE93DB4A5D030368E
effects_kind 3 9 Rivulet 0x01000006 5 09742A834F8A3998281522AD07968C2C
effects_kind 3 10 Chorus 0x01000007 8 3F1E1FD948E594580D8B299E55EEE42E
effects_kind 3 11 Stereon 0x01000000 8 FE7C5B4744A7A00064364081C0CAF653
)";

class AllEffects : public BoardHost {
 protected:
  AllEffects() : BoardHost(kAllEffects) {}
  // Pixels of a window that differ from the host's own background.
  static int Painted(ui::WindowId w, Rgb background) {
    const plat::gfx::Image screen = ui::ComposeScreen();
    const ui::Rect r = ui::GetWindowRect(w);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Rgb::FromPixel(screen.At(x, y)) != background;
    return n;
  }
};

TEST_F(AllEffects, EachIsPlacedPolledAndShowsItsViews) {
  std::set<std::string> libraries;
  for (const auto& e : fs::directory_iterator(fs::path(DK_DIST) / "plugs"))
    if (e.path().extension() == ".so") libraries.insert(e.path().stem().string());
  EXPECT_EQ(libraries.size(), 11u);
  const char* names[] = {"Compressor", "Sibilon", "Clampor", "Tetrion", "Spectrel", "Meridel",
                         "Latt-31",    "Cathedra", "Rivulet", "Chorus",  "Stereon"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Plug_Instance_Record& rec = Place(name, 0);
    ASSERT_NE(rec.handle, nullptr);
    EXPECT_GT(Board().Section(rec.kind->id, rec.instance, 1).size(), 0u);  // its block on the board
    EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 0);                  // then a meter read
    std::uint32_t width = 0, height = 0;
    std::memcpy(&width, Library(rec).information + FXGUI_INFO_MAIN_WIDTH, 4);
    std::memcpy(&height, Library(rec).information + FXGUI_INFO_MAIN_WIDTH + 4, 4);
    ASSERT_GT(width, 0u);
    OpenViews(rec, int(width), int(height));
    const Rgb background = PixelOf(main_host_, 2, 2);  // above the main view
    EXPECT_GT(Painted(main_, background), int(width * height) / 2);
    EXPECT_GT(Painted(mini_, background), 297 * 59 / 2);
    ASSERT_EQ(kavi::Plug_Place(0, kSlot, 0, 0, "", false), 0);  // removed: its views go with it
    placed_.clear();
    ui::DestroyWindow(main_host_);
    ui::DestroyWindow(mini_host_);
  }
}

}  // namespace
