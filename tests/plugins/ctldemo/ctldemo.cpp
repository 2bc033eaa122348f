// The controls demo module: a plug-in whose main view shows every kind of knob and fader
// of the control library, recording what they report.
#include "ctldemo.h"

#include <bit>
#include <cstring>
#include <vector>

#include "platform/ui/window.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/zr2ctl.h"

namespace ctldemo {
namespace {

constexpr int kWords = 16;  // word 0 the bypass, word n the control n
// Sixteen words of 4 bytes make 64 bytes, the one size shared by the default context, the stored
// context and the block that Compute fills.
constexpr int kContextSize = 4 * kWords;

std::vector<CtlDemoNote>& Notes() {
  static std::vector<CtlDemoNote> notes;
  return notes;
}

// The vector is built on the first call and never changed, so the pointer stays good for the
// definition that keeps it.
const std::uint8_t* DefaultContext() {
  static const std::vector<std::uint8_t> bytes(kContextSize, 0);
  return bytes.data();
}

void Record(void* user, unsigned code, float value) {
  Notes().push_back(CtlDemoNote{code, value});
  auto* o = static_cast<FxObject*>(user);
  if (!o || code >= 0x1000 || code >= kWords) return;
  // The word holds the float's bit pattern, not a rounded integer, so a reader must cast the bits
  // back.
  o->SetWord(static_cast<int>(code), std::bit_cast<std::uint32_t>(value));
  FXPLUG_ParametersChanged(*o, 0);
  // A band fader's thumbs move only when the plug-in sets them: the gain, and a second
  // cursor at half the opposite gain.
  if (code >= kBand && code < kBand + 3)
    ZR2CTL_Slide_SetValues(plat::ui::GetDlgItem(o->main_view, static_cast<int>(code)), value, -value / 2.0f);
}

struct KnobSpec {
  Control id;
  std::uint32_t style;
  float min, max, def, step;
};
constexpr KnobSpec kKnobs[] = {
    {kLinear, 0x411000F0, 0.0f, 1.0f, 0.5f, 0.01f},
    {kLog, 0x511000F0, 20.0f, 20000.0f, 1000.0f, 1.005f},
    {kDb, 0x414000F0, 2.5e-26f, 2.0f, 1.0f, 0.01f},
    {kTime, 0x412000F0, 0.001f, 2.0f, 0.5f, 0.001f},
    {kPeriod, 0x418000F0, 0.5f, 100.0f, 2.0f, 0.1f},
    {kSpring, 0x410800F0, -1.0f, 1.0f, 0.0f, 0.02f},
    {kFixed, 0x450000F0, 0.0f, 10.0f, 5.0f, 0.1f},
};

// Passes &o as the user pointer of each control, which is how Record finds the object again; the
// object must therefore live as long as the controls can report.
void CreateControls(FxObject& o, ZR2CTL_Window view) {
  const ZR2CTL_Bitmap back = FXPLUG_Bitmap(500);
  int i = 0;
  for (const KnobSpec& k : kKnobs) {
    // The place follows the table order: kDb is third, so i is 2 and x is 20 + 60 * 2 = 140.
    // Reordering kKnobs moves the knobs but leaves their ids alone.
    const ZR2CTL_Window w = ZR2CTL_CreateRotatif(view, k.id, kKnobX0 + kKnobPitch * i++, kKnobY, kKnobSize, kKnobSize,
                                                 k.style, back, kKnobSize / 2, kKnobSize / 2, 220, 319, 13, 4, 4,
                                                 k.min, k.max, k.def, k.step, Record, &o);
    if (k.id == kLinear) {
      ZR2CTL_Rotatif_AddPredefined(w, "Zero", 0.0f);
      ZR2CTL_Rotatif_AddPredefined(w, "Quarter", 0.25f);
      ZR2CTL_Rotatif_AddPredefined(w, "Half", 0.5f);
      ZR2CTL_Rotatif_AddPredefined(w, "Full", 1.0f);
    }
  }
  ZR2CTL_CreateSlide(view, kFader, kFaderX, kFaderY, 0x41100000, FXPLUG_Bitmap(540), FXPLUG_Bitmap(541), -24.0f,
                     24.0f, 0.0f, 0.1f, 2, 4, 4, 2, Record, &o);
  ZR2CTL_CreateSlide(view, kWide, kWideX, kWideY, 0x41110000, FXPLUG_Bitmap(542), FXPLUG_Bitmap(543), -24.0f, 24.0f,
                     0.0f, 0.2f, 2, 4, 4, 2, Record, &o);
  for (int b = 0; b < 3; ++b) {
    // The ids run on from kBand, 10 to 12, the same range Record tests before it sets both thumbs;
    // a further band would need that test widened.
    const ZR2CTL_Window w = ZR2CTL_CreateSlide(view, kBand + b, kBandX + kBandPitch * b, kBandY, 0x41120000,
                                               FXPLUG_Bitmap(544), FXPLUG_Bitmap(545), -6.0f, 6.0f, 0.0f, 0.1f, 1,
                                               4, 4, 1, Record, &o);
    ZR2CTL_Slide_SetExtraBitmap(w, FXPLUG_Bitmap(546));
  }
}

// Hands the context over unchanged, so the block must never be smaller than kContextSize; the
// definition below gives both the same size.
void Compute(FxObject&, const std::uint8_t* context, std::uint8_t* block) {
  std::memcpy(block, context, kContextSize);
}

}  // namespace
}  // namespace ctldemo

// The pointer leads into the live vector, and the next note or a clear can invalidate it, so copy
// the entries first. When the count is 0 there is nothing to read behind it.
extern "C" __attribute__((visibility("default"))) const CtlDemoNote* CtlDemo_Notes(int* count) {
  if (count) *count = static_cast<int>(ctldemo::Notes().size());
  return ctldemo::Notes().data();
}

extern "C" __attribute__((visibility("default"))) void CtlDemo_ClearNotes() { ctldemo::Notes().clear(); }

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace ctldemo;
  static const FxPlugDefinition d = [] {
    FxPlugDefinition x{};
    x.product_name = "Ctldemo";
    x.description = "Controls Demonstration";
    x.short_name = "Ctldemo";
    x.type_id = {0x0C7D3E00u, 0x11223344u, 0x55667788u, 0x99AABBCCu};
    x.version = {0, 0, 0, 1};
    x.version_text = "1.0.0.0";
    x.channel_formats = {1, 2, 3};
    x.main_width = kViewWidth;
    x.main_height = kViewHeight;
    x.registry_root = ZR2CTL_kRootHalvicor;
    x.default_context = DefaultContext();
    x.context_size = kContextSize;
    x.block_size = kContextSize;
    x.rt_bytes = 0;
    x.metered_values = 0;
    x.logo = plat::gfx::Rect{400, 2, 456, 16};
    x.mini_bypass = {13, 37};
    x.mini_lamp = {88, 38};
    x.mini_display = plat::gfx::Rect{112, 4, 281, 54};
    x.bypass_bitmaps = {510, 511};
    x.hooks.compute_block = Compute;
    x.hooks.create_main_controls = CreateControls;
    return x;
  }();
  return d;
}
