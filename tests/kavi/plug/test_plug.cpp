// A hand-made plug-in library: name, type id and version come from the build.

#include "tests/kavi/plug/test_plug.h"

#include <cstring>
#include <new>

namespace {

// One record per loaded library. Tests set its fields to steer the answers below and read its
// counters afterwards.
TestPlugState state;
// Objects are never freed, so that a late call through a stale handle is still caught.
TestPlugObject objects[64];
int next_object = 0;

// Stores the low byte first, whatever the machine's byte order: 0x55667788 becomes 88 77 66 55.
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Only the first word comes from the build, so that word alone tells the test libraries apart. The
// host's kind key shows each word with its bytes turned round, 55 66 77 88 for the second.
void TypeId(std::uint8_t* out) {
  PutU32(out, TEST_PLUG_TYPE0);
  PutU32(out + 4, 0x55667788u);
  PutU32(out + 8, 0x99AABBCCu);
  PutU32(out + 12, 0xDDEEFF00u);
}

// Turns a handle into its object, or null if it is null, carries another type id or was destroyed.
// The id is read through the handle, so a non-null one must point to readable memory.
TestPlugObject* Object(void* h) {
  auto* o = static_cast<TestPlugObject*>(h);
  std::uint8_t id[16];
  TypeId(id);
  if (!o || std::memcmp(o->type_id, id, 16) != 0 || o->destroyed) return nullptr;
  return o;
}

// Hands out pointers into the shared record, not copies, so a test that changes the block also
// changes a message already given. An empty second block goes out as null.
void Fill(FXGUI_DSPParamMessage* m, std::uint32_t kinds) {
  m->kinds = kinds;
  m->a = state.a;
  m->a_length = state.a_length;
  m->b = state.b_length ? state.b : nullptr;
  m->b_length = state.b_length;
}

}  // namespace

extern "C" {

FXGUI_EXPORT TestPlugState* TestPlug_State() { return &state; }

FXGUI_EXPORT int32_t FXGUI_GetPlugInformation(int32_t kind, void* out) {
  ++state.info_calls;
  if (!out) return -1;
  auto* p = static_cast<std::uint8_t*>(out);
  if (kind == FXGUI_INFO_KIND_ARCH) {
    std::memcpy(p, FXGUI_ARCH_TEXT, FXGUI_ARCH_SIZE);
    return TEST_PLUG_ARCH_RESULT;
  }
  if (kind != FXGUI_INFO_KIND_DESCRIPTOR) return -2;
  // Clearing comes first, as it would wipe the fields written after it. A name that fills its
  // field exactly gets no terminator.
  std::memset(p, 0, FXGUI_INFO_SIZE);
  std::strncpy(reinterpret_cast<char*>(p), TEST_PLUG_NAME, FXGUI_INFO_NAME_SIZE);
  TypeId(p + FXGUI_INFO_TYPE_ID);
  PutU32(p + FXGUI_INFO_VERSION, TEST_PLUG_VERSION);
  return 0;
}
FXGUI_EXPORT int32_t FXGUI_Init(void*) {
  ++state.init_calls;
  return 0;
}
FXGUI_EXPORT int32_t FXGUI_End(void) { return 0; }
FXGUI_EXPORT void* FXGUI_Create(int32_t channels, FXGUI_HostCallback callback, void* user) {
  ++state.create_calls;
  // Slots are not reused after a destroy, so the 65th create fails, though it has already been
  // counted.
  if (next_object >= 64) return nullptr;
  TestPlugObject* o = &objects[next_object++];
  TypeId(o->type_id);
  o->channels = channels;
  o->callback = callback;
  o->user = user;
  state.last = o;
  return o;
}
#ifndef TEST_PLUG_NO_DESTROY
// Left out of one build so that the host can be tested on a library lacking this entry. A second
// destroy of the same handle is refused and not counted.
FXGUI_EXPORT int32_t FXGUI_Destroy(void* h) {
  TestPlugObject* o = Object(h);
  if (!o) return FXGUI_ERR_HANDLE;
  ++state.destroy_calls;
  o->destroyed = true;  // kept, so that a late call is caught by the check
  return 0;
}
#endif
FXGUI_EXPORT int32_t FXGUI_OpenMainView(void* h, void*, int32_t, int32_t, int32_t, int32_t) {
  return Object(h) ? 0 : FXGUI_ERR_HANDLE;
}
FXGUI_EXPORT int32_t FXGUI_OpenMiniView(void* h, void*, int32_t, int32_t, int32_t, int32_t) {
  return Object(h) ? 0 : FXGUI_ERR_HANDLE;
}
FXGUI_EXPORT int32_t FXGUI_CloseMainView(void* h) { return Object(h) ? 0 : FXGUI_ERR_HANDLE; }
FXGUI_EXPORT int32_t FXGUI_CloseMiniView(void* h) { return Object(h) ? 0 : FXGUI_ERR_HANDLE; }
FXGUI_EXPORT int32_t FXGUI_ProvideInformations(void* h, int32_t kind, int32_t, float* value) {
  if (!Object(h)) return FXGUI_ERR_HANDLE;
  // Keeps the first 32 kinds only; later calls still succeed and still update the tempo.
  if (state.provide_count < 32) state.provide_kinds[state.provide_count++] = kind;
  if (kind == FXGUI_PROVIDE_TAP_TEMPO && value) state.last_tempo = *value;
  return 0;
}
FXGUI_EXPORT int32_t FXGUI_Config_SetCurrentSampleRate(void* h, int32_t) {
  return Object(h) ? 0 : FXGUI_ERR_HANDLE;
}
FXGUI_EXPORT int32_t FXGUI_GetContextSize(void* h) { return Object(h) ? 8 : FXGUI_ERR_HANDLE; }
FXGUI_EXPORT int32_t FXGUI_GetContext(void* h, void* dst) {
  if (!Object(h)) return FXGUI_ERR_HANDLE;
  if (!dst) return FXGUI_ERR_NULL;
  // The 8 bytes must agree with FXGUI_GetContextSize, by which a caller sizes its buffer.
  std::memset(dst, 0, 8);
  return 0;
}
FXGUI_EXPORT int32_t FXGUI_SetContext(void* h, const void*, int32_t) {
  return Object(h) ? 0 : FXGUI_ERR_HANDLE;
}
FXGUI_EXPORT int32_t FXGUI_ResetContext(void* h, int32_t) {
  return Object(h) ? 0 : FXGUI_ERR_HANDLE;
}
FXGUI_EXPORT int32_t FXGUI_AskForNewDSPParam(void* h, FXGUI_DSPParamMessage* m) {
  if (!Object(h) || !m || state.ask_new_result != 0) return -1;
  // Each armed answer is given once: a test sets the result to 0, the next poll takes the block,
  // and the one after finds nothing new.
  state.ask_new_result = -1;
  Fill(m, state.next_kinds);
  return 0;
}
FXGUI_EXPORT int32_t FXGUI_AskForAllDSPParam(void* h, FXGUI_DSPParamMessage* m) {
  if (!Object(h) || !m) return FXGUI_ERR_HANDLE;
  // Sends the current block with no kind flags and leaves an armed answer pending.
  Fill(m, 0);
  return 0;
}
FXGUI_EXPORT int32_t FXGUI_GetNbRTData(void* h) {
  return Object(h) ? state.rt_count : FXGUI_ERR_HANDLE;
}
FXGUI_EXPORT int32_t FXGUI_SendRTData(void* h, int32_t n, const float* values) {
  if (!Object(h)) return FXGUI_ERR_HANDLE;
  if (!values) return -2;
  state.rt_received = n;
  // The count is in bytes although the pointer is to floats: a count of 8 copies 8 bytes, not 32.
  std::memcpy(state.rt_bytes, values, static_cast<std::size_t>(n));
  return 0;
}
FXGUI_EXPORT int32_t FXGUI_GenericRemoteAskForNew(void* h) { return Object(h) ? -1 : -2; }

}  // extern "C"
