#pragma once

// The plug-in template: what every plug-in library supplies (its definition: constants,
// tables and hooks) and the object the framework keeps per effect instance. The framework
// implements the FXGUI_ exports from these; a plug-in defines FXPLUG_Definition() and
// links the framework with fx_plugin() (CMake), which exports only the FXGUI_ functions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/ui_types.h"
#include "plugins/framework/fxgui_api.h"
#include "plugins/framework/zr2ctl_core.h"

// The records a plug-in writes, laid out as the interface fixes them (every field is 1 or
// 4 bytes wide at a 4-byte boundary, so there is no padding; the offsets are checked).
struct PlugInDescriptor {
  char name[64];
  char description[256];
  char short_name[8];
  std::uint8_t type_id[16];
  std::uint8_t version[4];
  std::uint32_t channel_format[3];
  std::uint32_t always_256;
  std::uint32_t main_width, main_height, mini_width, mini_height;
};
static_assert(sizeof(PlugInDescriptor) == FXGUI_INFO_SIZE);
static_assert(offsetof(PlugInDescriptor, description) == FXGUI_INFO_DESCRIPTION);
static_assert(offsetof(PlugInDescriptor, short_name) == FXGUI_INFO_SHORT_NAME);
static_assert(offsetof(PlugInDescriptor, type_id) == FXGUI_INFO_TYPE_ID);
static_assert(offsetof(PlugInDescriptor, version) == FXGUI_INFO_VERSION);
static_assert(offsetof(PlugInDescriptor, channel_format) == FXGUI_INFO_FORMAT1);
static_assert(offsetof(PlugInDescriptor, always_256) == FXGUI_INFO_WORD256);
static_assert(offsetof(PlugInDescriptor, main_width) == FXGUI_INFO_MAIN_WIDTH);
static_assert(offsetof(PlugInDescriptor, mini_height) == FXGUI_INFO_MINI_HEIGHT);

struct AutoParameterDesc {
  std::uint32_t id;  // 0x1000 bypass; 0x3000, 0x4000, 0x5000 further parameters
  char name[64];
  char unit[64];
  float minimum, maximum, default_value;
  float current;  // written just before each FXCB_AUTO_VALUE
  float one;      // 1.0
  float step;
  std::uint32_t kind;  // 1 switch, 2 continuous
  std::uint32_t zero;
};
static_assert(sizeof(AutoParameterDesc) == FXGUI_AUTO_DESC_SIZE);
static_assert(offsetof(AutoParameterDesc, minimum) == 132 && offsetof(AutoParameterDesc, kind) == 156);

struct GenericRemoteDesc {
  std::uint32_t index;
  char name[64];
  char unit[8];
  char short_name[8];
  std::uint32_t type;  // 1 continuous, 2 switch or key
  std::uint32_t kind;
  std::uint8_t zero[64];
};
static_assert(sizeof(GenericRemoteDesc) == FXGUI_REMOTE_DESC_SIZE);
static_assert(offsetof(GenericRemoteDesc, type) == 84 && offsetof(GenericRemoteDesc, kind) == 88);

struct GenericRemoteValue {
  char text[64];  // at most 31 characters
  float position;
  std::uint32_t zero;
};
static_assert(sizeof(GenericRemoteValue) == FXGUI_REMOTE_VALUE_SIZE);
static_assert(offsetof(GenericRemoteValue, position) == 64);

struct FxObject;

// Hooks: null means the framework's plain behaviour.
struct FxPlugHooks {
  // Computes the DSP parameter block from the context and the sample rate. Required.
  void (*compute_block)(FxObject& o, const std::uint8_t* context, std::uint8_t* block) = nullptr;
  // Skin pictures: load at init, free at end.
  void (*load_bitmaps)() = nullptr;
  void (*free_bitmaps)() = nullptr;
  // Extra work at creation (fields of the plug-in's own) and before the object is freed.
  void (*created)(FxObject& o) = nullptr;
  void (*destroyed)(FxObject& o) = nullptr;
  // Extra work when the main view closes (its timers, say), before its window goes.
  void (*main_closing)(FxObject& o) = nullptr;
  // After SetContext has copied a new context.
  void (*context_set)(FxObject& o) = nullptr;
  // After the default context was loaded: at creation and by a reset to the default.
  void (*default_loaded)(FxObject& o) = nullptr;
  // Views: controls of the main view, context pushed to the views, bypass buttons.
  void (*create_main_controls)(FxObject& o, ZR2CTL_Window view) = nullptr;
  void (*push_context_to_main)(FxObject& o) = nullptr;
  // The main view's own drawing: after its background picture was put back (texts drawn
  // with the background), and on each paint.
  void (*main_erased)(FxObject& o, plat::gfx::Canvas& dc) = nullptr;
  void (*paint_main)(FxObject& o, plat::gfx::Canvas& dc) = nullptr;
  // Paints the mini view's display area.
  void (*paint_mini_display)(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area) = nullptr;
  // Draws the meters from the levels in dB (one per metered value); main and mini.
  void (*draw_meters)(FxObject& o, const float* levels_db, int count) = nullptr;
  // Takes the real-time values raw instead, for plug-ins that keep their own holds: the
  // plug-in's own count of floats (rt_bytes / 4) as kept, a value that was not finite
  // keeping its last one (fresh[i] 0). The framework's peaks and draw_meters are then left
  // alone; the hook keeps the overload state (o.overload) and redraws the lamp.
  void (*rt_values)(FxObject& o, const float* values, const std::uint8_t* fresh, int count) = nullptr;
  // The control callbacks of groups A and B: controls created with FXPLUG_ControlCallback
  // or FXPLUG_ControlCallbackB (user = the object) land here.
  void (*control_a)(FxObject& o, unsigned code, float value) = nullptr;
  void (*control_b)(FxObject& o, unsigned code, float value) = nullptr;
  // After FXPLUG_SyncMainBypass / FXPLUG_SyncMiniBypass set their button: a display that
  // shows the bypass follows.
  void (*main_bypass_synced)(FxObject& o) = nullptr;
  void (*mini_bypass_synced)(FxObject& o) = nullptr;
  // ProvideInformations kinds of the plug-in's own: 0 done, -1 unknown kind.
  int (*provide)(FxObject& o, int kind, int on, float* value) = nullptr;
  // Console remote, for the rows the framework does not handle itself (it toggles the
  // bypass): remote_send moves row (type, kind) by value steps, each plug-in with its own
  // step size and limits for the row; remote_get fills out with the row's text and position.
  // Both answer 0, or -1 for a row the plug-in has not.
  int (*remote_send)(FxObject& o, int type, int kind, float value) = nullptr;
  int (*remote_get)(FxObject& o, int type, int kind, GenericRemoteValue* out) = nullptr;
  // Automation rows beyond the bypass: store a clamped value, read it back.
  void (*auto_set)(FxObject& o, int index, float value) = nullptr;
  float (*auto_get)(const FxObject& o, int index) = nullptr;
};

// The about box's own lines: the maker's credits, the version line and the framed web
// address, with their rows. The defaults are the template's.
struct FxAboutText {
  std::array<const char*, 2> credits = {"Effect plug-in of the console", nullptr};
  std::array<int, 2> credit_y = {58, 70};
  std::array<unsigned, 2> credit_font = {5, 5};
  int version_y = 70;
  const char* web = "www.halvicor.example";
  int web_y = 213;  // top of its 22-pixel frame
};

// When a bypass button shows "on": for a non-zero bypass word (the template's), or only for
// a word of exactly 1, on the main button alone or on both (a stored 2 then shows off).
enum class FxBypassSync { NonZero, MainOnOne, OnOne };

struct FxPlugDefinition {
  const char* product_name;
  const char* description;
  const char* short_name;  // up to 8 characters
  std::array<std::uint32_t, 4> type_id;
  std::array<std::uint8_t, 4> version;  // least significant first
  const char* version_text;
  std::array<std::uint32_t, 3> channel_formats;
  int main_width, main_height;
  const char* registry_root;  // ZR2CTL_kRoot...
  // Blocks.
  const std::uint8_t* default_context;
  int context_size;
  int block_size;
  // Real-time data: bytes per pass (4 per value) and how many values are metered.
  int rt_bytes;
  int metered_values;
  // Bit i: real-time word i carries bytes, not a float (never dropped as not finite).
  std::uint32_t rt_byte_words = 0;
  // Tables.
  const AutoParameterDesc* auto_rows;
  int auto_count;
  const GenericRemoteDesc* remote_rows;
  int remote_count;
  // Skin pictures by number (498 picture, 499 about, 500 main, 501 mini, 530/531 lamp).
  plat::gfx::Rect logo;  // a click strictly inside opens the about box
  plat::gfx::Point mini_bypass, mini_lamp;
  std::array<int, 2> bypass_bitmaps;  // the bypass buttons' off and on pictures
  plat::gfx::Rect mini_display;        // empty: the mini view has no display area
  FxPlugHooks hooks;
  // The mini view's bypass callback; null: FXPLUG_BypassCallback, the template's.
  ZR2CTL_ControlCallback mini_bypass_callback = nullptr;
  // The bypass buttons' sync rule (FXPLUG_SyncMainBypass, FXPLUG_SyncMiniBypass).
  FxBypassSync bypass_sync = FxBypassSync::NonZero;
  // The mini view's over lamp: lit and dark pictures, drawn at mini_lamp.
  std::array<int, 2> lamp_bitmaps = {530, 531};
  // The control library's EditOptions word at FXGUI_Init (the delay passes 1).
  std::uint32_t edit_options = 0;
  // FXGUI_ProvideInformations takes kind 21, the gain-reduction return factor.
  bool takes_return_factor = false;
  FxAboutText about;
};

// Defined by each plug-in.
const FxPlugDefinition& FXPLUG_Definition();

inline constexpr int FXPLUG_kMiniWidth = 297, FXPLUG_kMiniHeight = 59;
inline constexpr double FXPLUG_kFullScale = 2147483647.0;
inline constexpr double FXPLUG_kFullScaleInverse = 4.656612875245797e-10;

struct FxObject {
  std::array<std::uint32_t, 4> type_id{};
  std::uint32_t flags = 0;
  int channels = 0;
  int sample_rate = 48000;
  ZR2CTL_Window main_view = plat::ui::kNoWindow, mini_view = plat::ui::kNoWindow;
  ZR2CTL_Window main_parent = plat::ui::kNoWindow, mini_parent = plat::ui::kNoWindow;
  FXGUI_HostCallback callback = nullptr;
  void* user = nullptr;
  int pending = 1;
  int remote_changed = 0;
  double full_scale = FXPLUG_kFullScale;
  double full_scale_inverse = FXPLUG_kFullScaleInverse;
  int last_touched = 0;  // remote row + 1; 0 none
  std::vector<std::uint8_t> context;
  int previous_valid = 0;
  std::vector<std::uint8_t> block, previous, delta;
  int delta_length = 0;
  // Views and meters.
  ZR2CTL_Window main_bypass = plat::ui::kNoWindow, mini_bypass = plat::ui::kNoWindow;
  ZR2CTL_Window mini_display = plat::ui::kNoWindow;
  std::vector<float> rt_values;
  std::vector<std::uint8_t> rt_fresh;  // which of rt_values came with the last call
  std::vector<float> peaks;  // single precision: full scale reads exactly 1.0
  bool overload = false;
  float release = 0.9f;
  float return_factor = 1.1f;  // kind 21: the gain-reduction hold's return per call
  // An off-screen picture of a main-view display: it goes with the main view.
  std::unique_ptr<plat::gfx::Image> main_offscreen;
  // Display areas (readouts) by index - 1, and the current one (1..n; 0 none): see
  // fxplug_displays.h. The areas go with the main view; the index stays.
  std::vector<ZR2CTL_Window> displays;
  int current_display = 0;
  // The plug-in's own state.
  void* own = nullptr;

  std::uint32_t Word(int index) const;
  void SetWord(int index, std::uint32_t v);
  bool bypass() const { return Word(0) != 0; }
};

// ---- Framework functions (identical in every plug-in) ----
void FXPLUG_ParametersChanged(FxObject& o, int full);
int FXPLUG_DeltaStep(FxObject& o);
// Bytes written, or -1 when the list would not fit `size` bytes.
int FXPLUG_EncodeDelta(const std::uint8_t* now, const std::uint8_t* previous, std::uint8_t* out, int size);
void FXPLUG_FillDSPMessage(FxObject& o, FXGUI_DSPParamMessage* message, std::uint32_t kinds);
float FXPLUG_FlushDenormal(float x);

void FXPLUG_NotifyAutoTouch(FxObject& o, int index);
void FXPLUG_NotifyAutoValue(FxObject& o, int index, float value);
void FXPLUG_NotifyAutoRelease(FxObject& o, int index);

// Views.
void FXPLUG_RefreshViews(FxObject& o);
void FXPLUG_SyncMainBypass(FxObject& o);
void FXPLUG_SyncMiniBypass(FxObject& o);
void FXPLUG_InvalidateMiniMeter(FxObject& o);
// The control callback of both bypass buttons (user = the object).
void FXPLUG_BypassCallback(void* user, unsigned code, float value);
// Group A and group B control callbacks (user = the object): to the plug-in's hooks.
void FXPLUG_ControlCallback(void* user, unsigned code, float value);
void FXPLUG_ControlCallbackB(void* user, unsigned code, float value);
// Opens the about box (or ends an open one, giving 0); 1 after it ran.
int FXPLUG_OpenAboutBox(FxObject& o, ZR2CTL_Window owner, int screen_x, int screen_y);
void FXPLUG_EndAboutBox();
ZR2CTL_Window FXPLUG_AboutBox();
// Skin pictures of the plug-in's module (null when missing).
const plat::gfx::Image* FXPLUG_Bitmap(int number);

// True while the object is alive (created and not yet destroyed): a view routine that ran
// a modal loop checks its object with this before touching it again.
bool FXPLUG_IsLive(const FxObject* o);

// Sets the last error text (bounded).
void FXPLUG_SetLastError(const char* text);
