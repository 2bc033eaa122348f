/* The effect plug-in interface: the functions every plug-in library exports, the records
 * they exchange with their hosts, and their result codes.
 *
 * Plain C, one header for both sides: the plug-in framework implements it, kavi binds it
 * by name when it loads a library, and deskora calls an instance's context and view
 * functions through the pointers kavi keeps in the instance's library record.
 *
 * Threads: none inside a plug-in. Every function, window procedure and control callback
 * runs on the host's GUI thread; a plug-in takes no lock and starts no thread.
 *
 * Lifecycle:
 *   library loaded -> FXGUI_GetPlugInformation(0) must answer 0 -> FXGUI_Init (once)
 *   -> FXGUI_GetPlugInformation(1) -> any number of objects -> FXGUI_End (optional).
 *   object: FXGUI_Create -> views opened and closed any number of times, contexts read and
 *   written, DSP blocks polled -> FXGUI_Destroy. Closing a view keeps the context.
 *
 * Handles: a handle is the address of the plug-in object that FXGUI_Create returned. The
 * plug-in owns it until FXGUI_Destroy. Every function that takes a handle checks it first
 * against the library's set of live objects (and their type identifier) and answers
 * FXGUI_ERR_HANDLE for a handle that fails the check, without touching anything: a stale
 * handle, or one destroyed twice, is never read or freed.
 *
 * Byte-exact data: contexts, DSP parameter blocks, delta records, the information block
 * and the remote and automation rows are little-endian byte images at the fixed offsets
 * below; a host must never lay a struct over them. Only FXGUI_DSPParamMessage is a native
 * struct: it lives in the caller's memory and carries native pointers into the object.
 */
#ifndef PLUGINS_FRAMEWORK_FXGUI_API_H
#define PLUGINS_FRAMEWORK_FXGUI_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define FXGUI_EXPORT __attribute__((visibility("default")))
#else
#define FXGUI_EXPORT
#endif

/* ---- Results common to the functions that take a handle ---- */
enum {
  FXGUI_OK = 0,
  FXGUI_ERR_HANDLE = -1,     /* bad handle, or an object that is not created */
  FXGUI_ERR_NULL = -2,       /* a required pointer argument is null (GetContext, SetContext) */
  FXGUI_ERR_SIZE = -3,       /* SetContext: size differs from the context size */
  FXGUI_ALREADY = 1          /* Open*View: already open (moved and shown);
                                Close*View: was not open */
};

/* ---- Records returned by FXGUI_GetPlugInformation ---- */

/* kind 0: the architecture identification, 44 characters and a zero byte. A host reads
 * it into a buffer of at least FXGUI_ARCH_SIZE bytes. */
#define FXGUI_ARCH_TEXT "Halvicor/Calvorine Plug-in DLL Architecture "
enum { FXGUI_ARCH_SIZE = 45 };

/* kind 1: the 380-byte descriptor. Offsets of its fields: */
enum {
  FXGUI_INFO_SIZE = 380,
  FXGUI_INFO_NAME = 0,            /* 64 bytes, product name, zero-padded */
  FXGUI_INFO_NAME_SIZE = 64,
  FXGUI_INFO_KIND_NAME_SIZE = 16, /* hosts compare plug-in names on this many bytes */
  FXGUI_INFO_DESCRIPTION = 64,    /* 256 bytes, zero-padded: the effect window caption */
  FXGUI_INFO_DESCRIPTION_SIZE = 256,
  FXGUI_INFO_SHORT_NAME = 320,    /* 8 bytes, no terminator when 8 characters long */
  FXGUI_INFO_SHORT_NAME_SIZE = 8,
  FXGUI_INFO_TYPE_ID = 328,       /* 16 bytes, four little-endian 32-bit words */
  FXGUI_INFO_TYPE_ID_SIZE = 16,
  FXGUI_INFO_VERSION = 344,       /* 4 bytes, least significant first (04 02 00 01 = 1.0.2.4) */
  FXGUI_INFO_FORMAT1 = 348,       /* u32: 1 mono-capable, 2 stereo-only */
  FXGUI_INFO_FORMAT2 = 352,       /* u32: 2 */
  FXGUI_INFO_FORMAT3 = 356,       /* u32: 3 mono-capable, 2 stereo-only */
  FXGUI_INFO_WORD256 = 360,       /* u32: 256 */
  FXGUI_INFO_MAIN_WIDTH = 364,    /* u32 pixels */
  FXGUI_INFO_MAIN_HEIGHT = 368,
  FXGUI_INFO_MINI_WIDTH = 372,    /* 297 in every plug-in */
  FXGUI_INFO_MINI_HEIGHT = 376    /* 59 in every plug-in */
};

/* Information kinds. */
enum {
  FXGUI_INFO_KIND_ARCH = 0,        /* writes FXGUI_ARCH_SIZE bytes */
  FXGUI_INFO_KIND_DESCRIPTOR = 1,  /* writes FXGUI_INFO_SIZE bytes */
  FXGUI_INFO_KIND_PICTURE = 3      /* writes one 32-bit word */
};

/* ---- Object flags (the object's flags word; ProvideInformations sets kinds 1..4) ---- */
enum {
  FXOBJ_CREATED = 0x1,
  FXOBJ_POLLED = 0x100,      /* the host polls with AskForNewDSPParam; no push */
  FXOBJ_DELTA = 0x1000,      /* blocks may go out as delta records */
  FXOBJ_MINI_KEYS = 0x10000,
  FXOBJ_MINI_MOUSE = 0x20000
};

/* FXGUI_ProvideInformations kinds. */
enum {
  FXGUI_PROVIDE_POLLED = 1,
  FXGUI_PROVIDE_DELTA = 2,
  FXGUI_PROVIDE_MINI_MOUSE = 3,
  FXGUI_PROVIDE_MINI_KEYS = 4,
  FXGUI_PROVIDE_TAP_TEMPO = 10,      /* value: tempo in beats per minute; -1 when unused */
  FXGUI_PROVIDE_METER_RELEASE = 20,  /* value: clamped to 0..0.999 */
  FXGUI_PROVIDE_RETURN_FACTOR = 21   /* dynamics plug-ins: the gain-reduction meter's return
                                        factor per call, clamped to 1.0001..100 */
};

/* ---- Host callback ----
 * Called by the plug-in on the GUI thread, inside one of the host's calls into it or from
 * one of its views. user is the pointer given to FXGUI_Create. The result is ignored. */
enum {
  FXCB_DSPPARAM = 1,         /* data: an FXGUI_DSPParamMessage (push mode only) */
  FXCB_AUTO_TOUCH = 100,     /* index: automation row; data: the constant row */
  FXCB_AUTO_VALUE = 101,
  FXCB_AUTO_RELEASE = 102,
  FXCB_MINI_MOUSE = 300      /* 300..305: left down, up, double, right down, up, double;
                                index: client x in the low 16 bits, y in the high 16 */
};
typedef int32_t (*FXGUI_HostCallback)(void* user, int32_t code, int32_t index, void* data);

/* ---- Contexts and DSP parameter blocks ----
 * A context (PlugInContext) is the object's settings: a fixed-size block of 32-bit words
 * whose first word is the bypass switch (0 off, 1 on). Hosts store and compare it byte for
 * byte and never interpret it. A host keeps contexts in fields of FXGUI_HOST_CONTEXT_MAX
 * bytes and must check 0 < FXGUI_GetContextSize(h) <= its buffer before FXGUI_GetContext:
 * GetContext copies the whole context and cannot know the destination's size. */
enum { FXGUI_HOST_CONTEXT_MAX = 500 };

/* Message describing a DSP parameter block, filled by the plug-in in caller memory. The
 * pointers point into the object and stay valid until the next call into it. Part A is the
 * only part plug-ins fill; part B is null with length 0. */
enum {
  FXGUI_PART_WHOLE = 0,  /* a whole DSPParamBlock */
  FXGUI_PART_DELTA = 1   /* a run of delta records */
};
typedef struct FXGUI_DSPParamMessage {
  uint32_t kinds;        /* low 16 bits part A's kind, high 16 bits part B's */
  const uint8_t* a;
  int32_t a_length;      /* bytes */
  const uint8_t* b;
  int32_t b_length;
} FXGUI_DSPParamMessage;

/* A delta record: 6 packed bytes, in ascending offset order, one per changed word. A
 * receiver must check offset + 4 <= block length: the plug-in is separately built code. */
enum {
  FXGUI_DELTA_SIZE = 6,
  FXGUI_DELTA_OFFSET = 0,  /* u16 byte offset of the word, a multiple of 4 */
  FXGUI_DELTA_VALUE = 2    /* the word's new value, 4 little-endian bytes */
};

/* ---- Automation and console-remote rows (constant tables inside each plug-in) ---- */
enum {
  FXGUI_AUTO_DESC_SIZE = 164,     /* id u32 @0, name 64 @4, unit 64 @68, min @132, max @136,
                                     default @140, current @144, 1.0 @148, step @152,
                                     kind u32 @156 (1 switch, 2 continuous), 0 @160 */
  FXGUI_REMOTE_DESC_SIZE = 156,   /* index u32 @0, name 64 @4, unit 8 @68, short name 8 @76,
                                     type u32 @84 (1 continuous, 2 key), kind u32 @88 */
  FXGUI_REMOTE_VALUE_SIZE = 72    /* text 64 @0 (at most 31 characters), position f32 @64,
                                     u32 0 @68 */
};

/* ---- The exported functions ----
 * h is a handle; "bad" below means FXGUI_ERR_HANDLE. Unless said otherwise a function
 * answers FXGUI_ERR_HANDLE for a bad handle or an object whose created flag is clear. */

/* 0; -1 out null; -2 another kind. The caller owns out and sizes it for the kind. */
FXGUI_EXPORT int32_t FXGUI_GetPlugInformation(int32_t kind, void* out);
/* The module's last-error text ("no-error" until a function writes one). Owned by the
 * library; valid until the next call into it. */
FXGUI_EXPORT const char* FXGUI_GetLastErrorString(void);
/* Once per process, before any FXGUI_Create. module: the host may pass null; a plug-in
 * that knows its own module keeps it. 0; -1 a view class could not be registered; -2 the
 * control library could not be initialised. */
FXGUI_EXPORT int32_t FXGUI_Init(void* module);
/* 0. No host calls it. The library is no longer initialised afterwards (its view classes
 * are gone); a later FXGUI_Init starts it again. */
FXGUI_EXPORT int32_t FXGUI_End(void);

/* channels 1 or 2. Returns the new object with its default context and a DSP block
 * pending, or null when the library is not initialised or memory is short. */
FXGUI_EXPORT void* FXGUI_Create(int32_t channels, FXGUI_HostCallback callback, void* user);
/* Closes both views and frees the object; h is invalid afterwards. 0 or bad. */
FXGUI_EXPORT int32_t FXGUI_Destroy(void* h);

/* parent: the host's window (its window-system id, carried in the pointer). 0 opened;
 * FXGUI_ALREADY open already (moved, resized and shown); bad; also -1 when the view's window
 * cannot be made (the view stays closed, the last-error text says so). */
FXGUI_EXPORT int32_t FXGUI_OpenMainView(void* h, void* parent, int32_t x, int32_t y, int32_t width,
                                        int32_t height);
FXGUI_EXPORT int32_t FXGUI_OpenMiniView(void* h, void* parent, int32_t x, int32_t y, int32_t width,
                                        int32_t height);
/* 0 closed; FXGUI_ALREADY was not open; bad. */
FXGUI_EXPORT int32_t FXGUI_CloseMainView(void* h);
FXGUI_EXPORT int32_t FXGUI_CloseMiniView(void* h);
/* Enables both views when lock is 0, disables them otherwise; -1 on every path. */
FXGUI_EXPORT int32_t FXGUI_LockGUI(void* h, int32_t lock);

/* Kinds above: on 0 clears, non-zero sets. value: kinds 10, 20 and 21 only (null: 0, no
 * change). 0, or -1 for a bad handle or a kind the plug-in does not take; kinds 20 and 21
 * with a value that is not finite: -2, nothing changed. */
FXGUI_EXPORT int32_t FXGUI_ProvideInformations(void* h, int32_t kind, int32_t on, float* value);
/* 0 (also for the current rate); -2 below 43000; -3 above 50000; bad. */
FXGUI_EXPORT int32_t FXGUI_Config_SetCurrentSampleRate(void* h, int32_t rate);

/* The context size in bytes, or bad. */
FXGUI_EXPORT int32_t FXGUI_GetContextSize(void* h);
/* Copies the whole context (GetContextSize bytes) to dst, owned by the caller.
 * 0; FXGUI_ERR_NULL dst null; bad. */
FXGUI_EXPORT int32_t FXGUI_GetContext(void* h, void* dst);
/* Copies size bytes from src into the context, recomputes the DSP block and refreshes the
 * views. 0; FXGUI_ERR_NULL src null (tested before the size); FXGUI_ERR_SIZE size is not
 * the context size (context unchanged); bad. */
FXGUI_EXPORT int32_t FXGUI_SetContext(void* h, const void* src, int32_t size);
/* mode 1 loads the default context first; with every mode the DSP block is recomputed
 * (whole) and the views refreshed. 0 or bad. */
FXGUI_EXPORT int32_t FXGUI_ResetContext(void* h, int32_t mode);

/* 0 and a filled message when a block is pending (the pending flag is then cleared);
 * -1 when nothing changed since the last call, and for a bad handle. */
FXGUI_EXPORT int32_t FXGUI_AskForNewDSPParam(void* h, FXGUI_DSPParamMessage* message);
/* 0 and the whole, freshly computed block (kind FXGUI_PART_WHOLE); bad. Leaves the pending
 * flag and the previous block alone. */
FXGUI_EXPORT int32_t FXGUI_AskForAllDSPParam(void* h, FXGUI_DSPParamMessage* message);

/* Real-time data: the number of bytes wanted from the board per pass, 4 per value (8, 16
 * or 48: 2, 4 or 12 values). */
FXGUI_EXPORT int32_t FXGUI_GetNbRTData(void* h);
/* n: the bytes the host has in values, floats on the scale of a 32-bit integer. The plug-in
 * reads exactly its own count of bytes, never n. 0; -1 bad or n below the count; -2 values
 * null. */
FXGUI_EXPORT int32_t FXGUI_SendRTData(void* h, int32_t n, const float* values);
/* -1 in every plug-in. */
FXGUI_EXPORT int32_t FXGUI_SendRTTap(void* h, int32_t value);

/* Automation (no host calls these). dst and out are caller-owned rows of the sizes above.
 * -2 index < 0; -3 index >= rows; -4 dst or out null, and for SetAutoParameterValue a value
 * that is not finite (ignored); bad. */
FXGUI_EXPORT int32_t FXGUI_GetNbAutoParameter(void* h);
FXGUI_EXPORT int32_t FXGUI_GetAutoParameterDesc(void* h, int32_t index, void* dst);
FXGUI_EXPORT int32_t FXGUI_SetAutoParameterValue(void* h, int32_t index, float value);
FXGUI_EXPORT int32_t FXGUI_GetAutoParameterValue(void* h, int32_t index, float* out);
FXGUI_EXPORT int32_t FXGUI_CommitAutoParameters(void* h);

/* Console remote. GetDesc: -1 index outside the rows, -2 dst null. GetLastTouched: -2 dst
 * null, -3 nothing touched since the last call. SendValue, GetValue, AskForNew: -1 another
 * type or kind (AskForNew: nothing changed), -2 bad handle, -3 not created, -4 out null
 * (GetValue) or a value that is not finite (SendValue: ignored, the parameter stays). */
FXGUI_EXPORT int32_t FXGUI_GenericRemoteGetNumber(void* h);
FXGUI_EXPORT int32_t FXGUI_GenericRemoteGetDesc(void* h, int32_t index, void* dst);
FXGUI_EXPORT int32_t FXGUI_GenericRemoteGetLastTouched(void* h, void* dst);
FXGUI_EXPORT int32_t FXGUI_GenericRemoteSendValue(void* h, int32_t type, int32_t kind, float value);
FXGUI_EXPORT int32_t FXGUI_GenericRemoteGetValue(void* h, int32_t type, int32_t kind, void* out);
FXGUI_EXPORT int32_t FXGUI_GenericRemoteAskForNew(void* h);

/* ---- Pointer types, for hosts that bind the functions by name ---- */
typedef int32_t (*FXGUI_GetPlugInformation_Fn)(int32_t kind, void* out);
typedef int32_t (*FXGUI_Init_Fn)(void* module);
typedef int32_t (*FXGUI_End_Fn)(void);
typedef void* (*FXGUI_Create_Fn)(int32_t channels, FXGUI_HostCallback callback, void* user);
typedef int32_t (*FXGUI_Handle_Fn)(void* h); /* Destroy, Close*View, GetContextSize,
                                                GetNbRTData, GenericRemoteAskForNew */
typedef int32_t (*FXGUI_OpenView_Fn)(void* h, void* parent, int32_t x, int32_t y, int32_t width,
                                     int32_t height);
typedef int32_t (*FXGUI_GetContext_Fn)(void* h, void* dst);
typedef int32_t (*FXGUI_SetContext_Fn)(void* h, const void* src, int32_t size);
typedef int32_t (*FXGUI_ResetContext_Fn)(void* h, int32_t mode);
typedef int32_t (*FXGUI_AskForDSPParam_Fn)(void* h, FXGUI_DSPParamMessage* message);
typedef int32_t (*FXGUI_SendRTData_Fn)(void* h, int32_t n, const float* values);
typedef const char* (*FXGUI_GetLastErrorString_Fn)(void);
typedef int32_t (*FXGUI_LockGUI_Fn)(void* h, int32_t lock);
typedef int32_t (*FXGUI_ProvideInformations_Fn)(void* h, int32_t kind, int32_t on, float* value);
typedef int32_t (*FXGUI_SetSampleRate_Fn)(void* h, int32_t rate);
typedef int32_t (*FXGUI_GenericRemoteSendValue_Fn)(void* h, int32_t type, int32_t kind, float value);
typedef int32_t (*FXGUI_GenericRemoteGetValue_Fn)(void* h, int32_t type, int32_t kind, void* out);

#ifdef __cplusplus
}
#endif

#endif /* PLUGINS_FRAMEWORK_FXGUI_API_H */
