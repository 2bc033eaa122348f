// The context and the DSP parameter block: get and set, whole blocks and delta records,
// push mode; automation, console remote and real-time data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ui/window.h"
#include "plugins/framework/fxplug_module.h"

using namespace fxplug;

namespace {

// Derives the parameter block from the context. Without the hook the block keeps its present
// bytes.
void Compute(FxObject& o) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (d.hooks.compute_block) d.hooks.compute_block(o, o.context.data(), o.block.data());
}

}  // namespace

// Call it after the context has changed, as the block is computed from it here. Without a
// callback, or in polled mode, it only marks the change and FXGUI_AskForNewDSPParam does the work
// later. A non-zero full sends the whole block, otherwise the delta step decides.
void FXPLUG_ParametersChanged(FxObject& o, int full) {
  o.pending = 1;
  if (!o.callback || (o.flags & FXOBJ_POLLED)) return;
  Compute(o);
  const std::uint32_t kind =
      full ? static_cast<std::uint32_t>(FXGUI_PART_WHOLE) : static_cast<std::uint32_t>(FXPLUG_DeltaStep(o));
  FXGUI_DSPParamMessage message;
  FXPLUG_FillDSPMessage(o, &message, kind);
  o.callback(o.user, FXCB_DSPPARAM, 0, &message);
}

// Decides between whole and delta for a freshly computed block. The first call with deltas on has
// nothing to compare with, so it answers whole and keeps a copy; later calls compare with that
// copy and renew it.
int FXPLUG_DeltaStep(FxObject& o) {
  if (!(o.flags & FXOBJ_DELTA)) return FXGUI_PART_WHOLE;
  int result = FXGUI_PART_WHOLE;
  const int size = static_cast<int>(o.block.size());
  if (o.previous_valid == 1) {
    const int n = FXPLUG_EncodeDelta(o.block.data(), o.previous.data(), o.delta.data(), size);
    if (n >= 0) {
      result = FXGUI_PART_DELTA;
      o.delta_length = n;
    } else {
      // The records would not have fitted, so the result stays at the whole block.
      o.delta_length = 0;
    }
  }
  o.previous = o.block;
  o.previous_valid = 1;
  return result;
}

// Writes one record per changed four-byte word: a two-byte offset, low byte first, then the new
// bytes. It returns the length written, 0 when nothing changed, or -1 when the records would
// exceed the block's own size.
int FXPLUG_EncodeDelta(const std::uint8_t* now, const std::uint8_t* previous, std::uint8_t* out, int size) {
  if (size / 4 < 2) return -1;
  int remaining = size, written = 0;
  for (int i = 0; i < size / 4; ++i) {
    if (std::memcmp(now + 4 * i, previous + 4 * i, 4) == 0) continue;
    // In a 16-byte block, two changed words take 12 bytes and leave 4. A third passes this test,
    // fails the next with 2 left, and the result is -1; the output then holds a partial record and
    // must not be used.
    if (remaining < 2) return -1;
    const int offset = 4 * i;
    out[written] = static_cast<std::uint8_t>(offset);
    out[written + 1] = static_cast<std::uint8_t>(offset >> 8);
    remaining -= 2;
    if (remaining < 4) return -1;
    std::memcpy(out + written + 2, now + 4 * i, 4);
    remaining -= 4;
    written += FXGUI_DELTA_SIZE;
  }
  return written;
}

// The pointers lead into the object's own buffers, so the message holds only until the next
// computation or the end of the object. Only the low 16 bits of the kind select the part; the
// higher bits are passed along.
void FXPLUG_FillDSPMessage(FxObject& o, FXGUI_DSPParamMessage* m, std::uint32_t kinds) {
  m->kinds = kinds;
  m->a = nullptr;
  m->a_length = 0;
  m->b = nullptr;
  m->b_length = 0;
  if ((kinds & 0xFFFF) == FXGUI_PART_WHOLE) {
    m->a = o.block.data();
    m->a_length = static_cast<std::int32_t>(o.block.size());
  } else if ((kinds & 0xFFFF) == FXGUI_PART_DELTA) {
    m->a = o.delta.data();
    m->a_length = o.delta_length;
  }
}

// Sets values near zero to exactly 0, well before the float range turns denormal: -1e-35 becomes 0
// while 1e-20 stays. A NaN fails the comparison and is returned unchanged.
float FXPLUG_FlushDenormal(float x) { return std::fabs(x) < 1e-30f ? 0.0f : x; }

FXGUI_EXPORT_DEF int FXGUI_GetContextSize(void* h) {
  FxObject* o = CheckCreated(h);
  return o ? static_cast<int>(o->context.size()) : -1;
}

// Copies the full context, so the destination must hold FXGUI_GetContextSize bytes.
FXGUI_EXPORT_DEF int FXGUI_GetContext(void* h, void* dst) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  if (!dst) return -2;
  std::memcpy(dst, o->context.data(), o->context.size());
  return 0;
}

// Takes only a block of exactly the context's size; anything else returns -3 and leaves the
// context alone.
FXGUI_EXPORT_DEF int FXGUI_SetContext(void* h, const void* src, int size) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  if (!src) return -2;
  if (size != static_cast<int>(o->context.size())) return -3;
  std::memcpy(o->context.data(), src, o->context.size());
  const FxPlugDefinition& d = FXPLUG_Definition();
  // Runs before the block is computed, so whatever the hook changes in the object is part of what
  // gets sent.
  if (d.hooks.context_set) d.hooks.context_set(*o);
  FXPLUG_ParametersChanged(*o, 0);
  FXPLUG_RefreshViews(*o);
  return 0;
}

// Mode 1 reloads the defaults. Any other mode keeps the context and only sends the whole block and
// refreshes the views.
FXGUI_EXPORT_DEF int FXGUI_ResetContext(void* h, int mode) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (mode == 1) {
    o->context.assign(d.default_context, d.default_context + d.context_size);
    if (d.hooks.default_loaded) d.hooks.default_loaded(*o);
  }
  FXPLUG_ParametersChanged(*o, 1);
  FXPLUG_RefreshViews(*o);
  return 0;
}

// Answers -1 when nothing has changed since the last call, and otherwise hands the change over
// once by clearing the mark.
FXGUI_EXPORT_DEF int FXGUI_AskForNewDSPParam(void* h, FXGUI_DSPParamMessage* msg) {
  FxObject* o = CheckCreated(h);
  if (!o || !msg || !o->pending) return -1;
  Compute(*o);
  FXPLUG_FillDSPMessage(*o, msg, static_cast<std::uint32_t>(FXPLUG_DeltaStep(*o)));
  o->pending = 0;
  return 0;
}

// Always sends the whole block, whether or not a change is waiting, and leaves the pending mark as
// it is.
FXGUI_EXPORT_DEF int FXGUI_AskForAllDSPParam(void* h, FXGUI_DSPParamMessage* msg) {
  FxObject* o = CheckCreated(h);
  if (!o || !msg) return -1;
  Compute(*o);
  FXPLUG_FillDSPMessage(*o, msg, FXGUI_PART_WHOLE);
  return 0;
}

// ---- Automation ----

void FXPLUG_NotifyAutoTouch(FxObject& o, int index) {
  // The rows are filled by FXGUI_Init; until then the list is empty and every index is rejected.
  auto& rows = Mod().auto_rows;
  if (!o.callback || index < 0 || index >= static_cast<int>(rows.size())) return;
  o.callback(o.user, FXCB_AUTO_TOUCH, index, &rows[static_cast<std::size_t>(index)]);
}

void FXPLUG_NotifyAutoValue(FxObject& o, int index, float value) {
  auto& rows = Mod().auto_rows;
  if (!o.callback || index < 0 || index >= static_cast<int>(rows.size())) return;
  // Stored before the callback, because the host gets a pointer to this row and reads the new
  // value from it. The rows belong to the library, so all objects share them.
  rows[static_cast<std::size_t>(index)].current = value;
  o.callback(o.user, FXCB_AUTO_VALUE, index, &rows[static_cast<std::size_t>(index)]);
}

void FXPLUG_NotifyAutoRelease(FxObject& o, int index) {
  auto& rows = Mod().auto_rows;
  if (!o.callback || index < 0 || index >= static_cast<int>(rows.size())) return;
  o.callback(o.user, FXCB_AUTO_RELEASE, index, &rows[static_cast<std::size_t>(index)]);
}

FXGUI_EXPORT_DEF int FXGUI_GetNbAutoParameter(void*) { return FXPLUG_Definition().auto_count; }

FXGUI_EXPORT_DEF int FXGUI_GetAutoParameterDesc(void*, int index, void* out) {
  auto* dst = static_cast<AutoParameterDesc*>(out);
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (index < 0) return -2;
  if (index >= d.auto_count) return -3;
  if (!dst) return -4;
  // Before a successful init the library's rows are empty, and the definition's own row is
  // returned instead.
  const auto& rows = Mod().auto_rows;
  *dst = index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)] : d.auto_rows[index];
  return 0;
}

// Changes the parameter only; no block is sent and no view redrawn until
// FXGUI_CommitAutoParameters. A host can so set several values and pay for one update.
FXGUI_EXPORT_DEF int FXGUI_SetAutoParameterValue(void* h, int index, float value) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (index < 0) return -2;
  if (index >= d.auto_count) return -3;
  if (!std::isfinite(value)) return -4;  // ignored: a NaN passes every clamp
  const AutoParameterDesc& row = d.auto_rows[index];
  const float v = std::clamp(value, row.minimum, row.maximum);
  // Row 0 is the bypass, kept in context word 0: after clamping, any value but zero switches it
  // on.
  if (index == 0) o->SetWord(0, v != 0.0f ? 1 : 0);
  else if (d.hooks.auto_set) d.hooks.auto_set(*o, index, v);
  return 0;
}

// Reads from the object, not from the shared rows. A parameter without a hook reads as 0.
FXGUI_EXPORT_DEF int FXGUI_GetAutoParameterValue(void* h, int index, float* out) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (index < 0) return -2;
  if (index >= d.auto_count) return -3;
  if (!out) return -4;
  if (index == 0) *out = o->bypass() ? 1.0f : 0.0f;
  else *out = d.hooks.auto_get ? d.hooks.auto_get(*o, index) : 0.0f;
  return 0;
}

FXGUI_EXPORT_DEF int FXGUI_CommitAutoParameters(void* h) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  FXPLUG_ParametersChanged(*o, 0);
  FXPLUG_RefreshViews(*o);
  return 0;
}

// ---- Console remote ----

namespace {

// Tells whether the plug-in's remote table lists this pair; the remote calls reject pairs it does
// not list.
bool HasRow(int type, int kind) {
  const FxPlugDefinition& d = FXPLUG_Definition();
  for (int i = 0; i < d.remote_count; ++i)
    if (static_cast<int>(d.remote_rows[i].type) == type && static_cast<int>(d.remote_rows[i].kind) == kind) return true;
  return false;
}

// The remote's not-created answer is -3, with the same text.
FxObject* RemoteObject(void* h, int* code) {
  FxObject* o = Check(h);
  if (!o) {
    *code = -2;
    return nullptr;
  }
  if (!(o->flags & FXOBJ_CREATED)) {
    FXPLUG_SetLastError(kNotCreated);
    *code = -3;
    return nullptr;
  }
  return o;
}

}  // namespace

FXGUI_EXPORT_DEF int FXGUI_GenericRemoteGetNumber(void*) { return FXPLUG_Definition().remote_count; }

FXGUI_EXPORT_DEF int FXGUI_GenericRemoteGetDesc(void*, int index, void* out) {
  auto* dst = static_cast<GenericRemoteDesc*>(out);
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (index < 0 || index >= d.remote_count) return -1;
  if (!dst) return -2;
  *dst = d.remote_rows[index];
  dst->index = static_cast<std::uint32_t>(index);
  return 0;
}

FXGUI_EXPORT_DEF int FXGUI_GenericRemoteGetLastTouched(void* h, void* out) {
  FxObject* o = Check(h);
  if (!o) return -1;
  if (!out) return -2;
  // The stored number is the row plus one, with 0 for none: 1 means row 0, and 0 gives -1 here and
  // so the answer -3.
  const int row = o->last_touched - 1;
  if (row < 0 || row >= FXPLUG_Definition().remote_count) return -3;
  // Reading consumes it, so a second call without a new touch returns -3.
  o->last_touched = 0;
  return FXGUI_GenericRemoteGetDesc(h, row, out);
}

FXGUI_EXPORT_DEF int FXGUI_GenericRemoteSendValue(void* h, int type, int kind, float value) {
  int code = 0;
  FxObject* o = RemoteObject(h, &code);
  if (!o) return code;
  if (!std::isfinite(value)) return -4;  // ignored, the parameter stays
  // The value is not looked at beyond being finite: every call flips the bypass, and the context
  // word, the DSP block and both views' buttons follow.
  if (type == 2 && kind == 0 && HasRow(2, 0)) {
    // The bypass key toggles the bypass word directly.
    o->SetWord(0, o->bypass() ? 0 : 1);
    FXPLUG_ParametersChanged(*o, 0);
    FXPLUG_SyncMainBypass(*o);
    FXPLUG_SyncMiniBypass(*o);
    return 0;
  }
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (!HasRow(type, kind) || !d.hooks.remote_send) return -1;
  return d.hooks.remote_send(*o, type, kind, value);
}

FXGUI_EXPORT_DEF int FXGUI_GenericRemoteGetValue(void* h, int type, int kind, void* value_out) {
  auto* out = static_cast<GenericRemoteValue*>(value_out);
  // The handle, then the out pointer, then the created flag.
  if (!Check(h)) return -2;
  if (!out) return -4;
  int code = 0;
  FxObject* o = RemoteObject(h, &code);
  if (!o) return code;
  if (!HasRow(type, kind)) return -1;
  // Cleared before the hook is asked, so when the hook fails the host finds empty text and
  // position 0.
  std::memset(out, 0, sizeof *out);
  if (type == 2 && kind == 0) {
    std::snprintf(out->text, 32, "%s", o->bypass() ? "On" : "Off");
    out->position = o->bypass() ? 1.0f : 0.0f;
    return 0;
  }
  const FxPlugDefinition& d = FXPLUG_Definition();
  if (!d.hooks.remote_get) return -1;
  GenericRemoteValue v;
  std::memset(&v, 0, sizeof v);
  const int r = d.hooks.remote_get(*o, type, kind, &v);
  if (r != 0) return r;
  // At most 31 characters, whatever the hook wrote.
  std::memcpy(out->text, v.text, 31);
  out->text[31] = '\0';
  out->position = v.position;
  return 0;
}

// Returns 0 once after a change and -1 until the next, because asking clears the mark.
FXGUI_EXPORT_DEF int FXGUI_GenericRemoteAskForNew(void* h) {
  int code = 0;
  FxObject* o = RemoteObject(h, &code);
  if (!o) return code;
  if (!o->remote_changed) return -1;
  o->remote_changed = 0;
  return 0;
}

// ---- Real-time data ----

FXGUI_EXPORT_DEF int FXGUI_GetNbRTData(void*) { return FXPLUG_Definition().rt_bytes; }

FXGUI_EXPORT_DEF int FXGUI_SendRTData(void* h, int n, const float* values) {
  FxObject* o = CheckCreated(h);
  if (!o) return -1;
  const FxPlugDefinition& d = FXPLUG_Definition();
  // The count is in bytes: with 40 wanted, 36 is refused, and 100 is accepted but only 10 floats
  // are read.
  if (n < d.rt_bytes) return -1;
  if (!values) return -2;
  // Exactly the plug-in's own count of bytes, whatever the host says it has. A value that
  // is not finite is dropped (its slot keeps the last one and feeds no peak): one would pin
  // its meter and the overload lamp for good.
  // Words that carry bytes rather than a float are kept as they come, bit for bit.
  auto& fresh = o->rt_fresh;
  for (std::size_t i = 0; i < o->rt_values.size(); ++i) {
    // Bit i of the mask marks word i as raw bytes, so only the first 32 words can be marked. Such
    // a word skips the finite test, since its bits may look like a NaN.
    const bool bytes = i < 32 && ((d.rt_byte_words >> i) & 1u) != 0;
    fresh[i] = bytes || std::isfinite(values[i]) ? 1 : 0;
    if (fresh[i]) std::memcpy(&o->rt_values[i], &values[i], sizeof(float));
  }
  // A plug-in with this hook does its own metering; the peaks and the overload lamp below are then
  // not touched.
  if (d.hooks.rt_values) {
    d.hooks.rt_values(*o, o->rt_values.data(), fresh.data(), static_cast<int>(o->rt_values.size()));
    return 0;
  }
  std::vector<float> levels(o->peaks.size());
  bool overload = false;
  for (std::size_t i = 0; i < o->peaks.size() && i < o->rt_values.size(); ++i) {
    const float v = static_cast<float>(static_cast<double>(o->rt_values[i]) * o->full_scale_inverse);
    if (fresh[i] && v > o->peaks[i]) o->peaks[i] = v;
    // The floor matches the scale, as 0.00001 is -100 dB, and it keeps zero away from the
    // logarithm. A peak of 0.5 gives about -6 dB.
    levels[i] = o->peaks[i] < 0.00001 ? -100.0f : static_cast<float>(20.0 * std::log10(o->peaks[i]));
    // Judged by the held peak, so the lamp outlasts the signal: a peak of 1.5 with a release of
    // 0.9, followed by silence, stays above 1 for four calls and goes out on the fifth at 0.98.
    overload = overload || o->peaks[i] > 1.0f;
  }
  if (d.hooks.draw_meters) d.hooks.draw_meters(*o, levels.data(), static_cast<int>(levels.size()));
  if (overload != o->overload) {
    o->overload = overload;
    if (o->mini_view != plat::ui::kNoWindow) plat::ui::Invalidate(o->mini_view, nullptr, false);
  }
  // Decays after drawing, so a new peak is shown at its full height once.
  for (float& p : o->peaks) p *= o->release;
  return 0;
}
