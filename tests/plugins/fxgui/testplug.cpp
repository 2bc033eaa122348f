/*
 * Supplies the small effect that the framework tests run against. FXPLUG_Definition hands the
 * framework one record of sizes, tables, positions and hooks, and the framework calls back through
 * those hooks. Parameters live as four-byte words in the object's context, and Compute turns a
 * context into the block sent to the host. The arithmetic is simple on purpose-made values, so the
 * tests can predict which words change.
 */
#include "testplug.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "plugins/framework/zr2ctl.h"

namespace testplug {

// Holds the levels of the latest meter update, where the tests can read them.
std::vector<float> g_levels;

namespace {

// Floats are written low byte first: 0, 0, 0x80, 0x3F is 0x3F800000, which is 1.0.
const std::uint8_t kDefault[kContextSize] = {
    0, 0, 0, 0,           // bypass
    0, 0, 0x80, 0x3F,     // gain 1.0
    0, 0, 0, 0,           // mode 0
    0, 0, 0, 0x3F,        // amount 0.5
};

float F(const std::uint8_t* c, int word) {
  std::uint32_t v = 0;
  std::memcpy(&v, c + 4 * word, 4);
  return std::bit_cast<float>(v);
}

void Put(std::uint8_t* b, int word, float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  std::memcpy(b + 4 * word, &bits, 4);
}

// Bypass zeroes word 0 alone, while word 1 still follows the gain. From word 3 on, the values
// depend on the amount and the sample rate; at the defaults and 48000, word 3 is 0.5 * 3 / 48000 =
// 0.00003125.
void Compute(FxObject& o, const std::uint8_t* c, std::uint8_t* b) {
  const bool bypass = c[0] != 0;
  const float gain = F(c, 1), amount = F(c, 3);
  Put(b, 0, bypass ? 0.0f : gain);
  Put(b, 1, gain * 2.0f);
  // The mode is an integer, so its bytes are copied as they are and not passed through a float.
  std::memcpy(b + 8, c + 8, 4);
  for (int i = 3; i < kBlockSize / 4; ++i) Put(b, i, FXPLUG_FlushDenormal(amount * static_cast<float>(i) / o.sample_rate));
}

const AutoParameterDesc kAuto[] = {
    {0x1000, "Bypass", "On/Off", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0},
    {0x3000, "Gain", "db", 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.1f, 2, 0},
};

const GenericRemoteDesc kRemote[] = {
    {0, "Bypass", "-", "Byp.", 2, 0, {}},
    {0, "Gain", "db", "Gain", 1, 0, {}},
    {0, "Mode", "-", "Mode", 2, 1, {}},
};

void SetGain(FxObject& o, float g) { o.SetWord(1, std::bit_cast<std::uint32_t>(g)); }
float Gain(const FxObject& o) { return std::bit_cast<float>(o.Word(1)); }

int RemoteSend(FxObject& o, int type, int kind, float v) {
  if (type == 1 && kind == 0) {
    SetGain(o, std::clamp(Gain(o) + 0.1f * v, 0.0f, 2.0f));
  } else if (type == 2 && kind == 1) {
    // The value sent is ignored; each call steps the mode through 0, 1, 2 and back to 0.
    o.SetWord(2, (o.Word(2) + 1) % 3);
  } else {
    return -1;
  }
  // Reached after a real change only, as an unknown type or kind has already returned -1 with the
  // object untouched.
  FXPLUG_ParametersChanged(o, 0);
  o.remote_changed = 1;
  return 0;
}

int RemoteGet(FxObject& o, int type, int kind, GenericRemoteValue* out) {
  if (type == 1 && kind == 0) {
    std::snprintf(out->text, sizeof out->text, "%0.1f", Gain(o));
    out->position = Gain(o) / 2.0f;
    return 0;
  }
  if (type == 2 && kind == 1) {
    std::snprintf(out->text, sizeof out->text, "Mode %u", o.Word(2));
    return 0;
  }
  return -1;
}

void CreateMain(FxObject& o, ZR2CTL_Window view) {
  // Keeping the button in the object lets it be updated when bypass changes in the mini view.
  o.main_bypass = ZR2CTL_CreateI2pState(view, 0, 5, 5, ZR2CTL_I2P_TOGGLE | ZR2CTL_I2P_TOUCH, FXPLUG_Bitmap(510),
                                        FXPLUG_Bitmap(511), nullptr, FXPLUG_BypassCallback, &o);
}

void DrawMeters(FxObject&, const float* levels, int count) { g_levels.assign(levels, levels + count); }

}  // namespace

}  // namespace testplug

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace testplug;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const FxPlugDefinition d = [] {
    FxPlugDefinition x{};
    x.product_name = "Testplug";
    x.description = "Framework Test Effect";
    x.short_name = "Testplug";
    x.type_id = kTypeId;
    x.version = {4, 2, 0, 1};
    x.version_text = "1.0.2.4";
    x.channel_formats = {1, 2, 3};
    x.main_width = 200;
    x.main_height = 120;
    x.registry_root = ZR2CTL_kRootHalvicor;
    x.default_context = kDefault;
    x.context_size = kContextSize;
    x.block_size = kBlockSize;
    x.rt_bytes = kRtBytes;
    x.metered_values = 2;
    x.auto_rows = kAuto;
    // The counts are written by hand and must match the number of rows in kAuto and kRemote.
    x.auto_count = 2;
    x.remote_rows = kRemote;
    x.remote_count = 3;
    x.logo = plat::gfx::Rect{150, 0, 200, 30};
    x.mini_bypass = {13, 37};
    x.mini_lamp = {88, 38};
    x.mini_display = plat::gfx::Rect{112, 4, 281, 54};
    x.bypass_bitmaps = {510, 511};
    x.hooks.compute_block = Compute;
    x.hooks.create_main_controls = CreateMain;
    x.hooks.draw_meters = DrawMeters;
    x.hooks.remote_send = RemoteSend;
    x.hooks.remote_get = RemoteGet;
    // The index can be ignored because the framework handles row 0, Bypass, itself, which leaves
    // Gain as the one row that gets here.
    x.hooks.auto_set = [](FxObject& o, int, float v) { SetGain(o, v); };
    x.hooks.auto_get = [](const FxObject& o, int) { return Gain(o); };
    return x;
  }();
  return d;
}
