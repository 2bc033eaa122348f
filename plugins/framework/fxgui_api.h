#pragma once

/* The effect plug-in interface: the 33 FXGUI_ exports of every plug-in library, the records
 * they fill and the host callback. One header for both sides: the plug-ins (the framework)
 * and their hosts (kavi binds the exports by name, deskora calls them through kavi's
 * records).
 *
 * Threads: every export, and every call of the host callback, happens on the host's GUI
 * thread. A plug-in has no thread of its own.
 *
 * Lifecycle: GetPlugInformation(0) -> Init (once per process) -> GetPlugInformation(1) ->
 * Create per object -> ProvideInformations, Ask..., views, contexts, real-time data ->
 * Destroy. End is never called by a host.
 *
 * Handles: a handle is what Create returned. A handle that is not a live object of this
 * library (null, stale after Destroy, another library's) is answered with the bad-handle
 * code of the export and never touches memory.
 *
 * Results: 0 success, 1 "already open / not open" for the views, negative codes for errors:
 * -1 a bad handle or an object not created (unless the export says otherwise), -2, -3, -4
 * argument errors in argument order. The last error text (GetLastErrorString) is one per
 * library. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *FXGUI_Handle;
typedef uint32_t FXGUI_Window; /* a window of the process-wide window system */

/* ---- Information (GetPlugInformation) ---- */
#define FXGUI_INFO_ARCHITECTURE 0 /* writes the 45-byte architecture identification */
#define FXGUI_INFO_DESCRIPTOR 1   /* writes the 380-byte descriptor */
#define FXGUI_INFO_PICTURE 3      /* writes a 32-bit token of the plug-in's picture */

#define FXGUI_ARCHITECTURE_TEXT "Halvicor/Calvorine Plug-in DLL Architecture "
#define FXGUI_ARCHITECTURE_SIZE 45 /* the 44 characters, then a zero byte */

typedef struct PlugInDescriptor {
  char name[64];         /* product name, zero-padded */
  char description[256]; /* zero-padded */
  char short_name[8];    /* not terminated when 8 characters long; preset file extension */
  uint8_t type_id[16];   /* PlugInTypeId: four little-endian 32-bit words */
  uint8_t version[4];    /* least significant first: 04 02 00 01 is 1.0.2.4 */
  uint32_t channel_format[3];
  uint32_t always_256;
  uint32_t main_width;
  uint32_t main_height;
  uint32_t mini_width; /* 297 */
  uint32_t mini_height; /* 59 */
} PlugInDescriptor;

/* ---- Host callback ---- */
/* Result ignored. `data`: a DSPParamMessage for FXCB_DSPPARAM, the AutoParameterDesc row for
 * the automation codes, null for the mouse codes (index: client x low 16 bits, y high). */
typedef int (*HostCallback)(void *user, int code, int index, void *data);

#define FXCB_DSPPARAM 1
#define FXCB_AUTO_TOUCH 100
#define FXCB_AUTO_VALUE 101
#define FXCB_AUTO_RELEASE 102
#define FXCB_MINI_MOUSE 300 /* 300..305: left down, up, double, right down, up, double */

/* ---- Object flags (ProvideInformations kinds 1..4 set and clear them) ---- */
#define FXOBJ_CREATED 0x1u
#define FXOBJ_POLLED 0x100u
#define FXOBJ_DELTA 0x1000u
#define FXOBJ_MINI_KEYS 0x10000u
#define FXOBJ_MINI_MOUSE 0x20000u

#define FXGUI_PROVIDE_POLLED 1
#define FXGUI_PROVIDE_DELTA 2
#define FXGUI_PROVIDE_MINI_MOUSE 3
#define FXGUI_PROVIDE_MINI_KEYS 4
#define FXGUI_PROVIDE_TEMPO 10 /* the host's tempo, bpm; accepted by the tap delay only */
#define FXGUI_PROVIDE_RELEASE 20 /* meter release factor, clamped to 0..0.999 */

/* ---- DSP parameter block hand-over ---- */
#define FXDSP_KIND_BLOCK 0 /* part A is the whole DSPParamBlock */
#define FXDSP_KIND_DELTA 1 /* part A is a run of DSPDeltaRecords */

/* Filled by the plug-in in memory the caller provides. The pointers point into the object
 * and stay valid until the next call into it. Part B is always empty. */
typedef struct DSPParamMessage {
  uint32_t kinds; /* low 16 bits the kind of part A, high 16 bits of part B */
  const void *data_a;
  int32_t length_a; /* bytes */
  const void *data_b;
  int32_t length_b;
} DSPParamMessage;

/* A DSPDeltaRecord is 6 packed bytes: the uint16 byte offset of a changed 32-bit word
 * (a multiple of 4), then its new value, both little-endian; records ascend by offset. */
#define FXDSP_DELTA_RECORD_SIZE 6

/* ---- Automation ---- */
typedef struct AutoParameterDesc {
  uint32_t id; /* 0x1000 bypass; 0x3000, 0x4000, 0x5000 further parameters */
  char name[64];
  char unit[64];
  float minimum;
  float maximum;
  float default_value;
  float current; /* written just before each FXCB_AUTO_VALUE */
  float one;     /* 1.0 */
  float step;
  uint32_t kind; /* 1 switch, 2 continuous */
  uint32_t zero;
} AutoParameterDesc;

/* ---- Console remote ---- */
typedef struct GenericRemoteDesc {
  uint32_t index; /* the row's index, written by the exports */
  char name[64];
  char unit[8];
  char short_name[8];
  uint32_t type; /* 1 continuous (stepped), 2 switch or key */
  uint32_t kind; /* the parameter's number within its type */
  uint8_t zero[64];
} GenericRemoteDesc;

typedef struct GenericRemoteValue {
  char text[64]; /* at most 31 characters */
  float position; /* 0..1 */
  uint32_t zero;
} GenericRemoteValue;

/* ---- The exports, as a host binds them ---- */
typedef int (*FXGUI_GetPlugInformation_t)(int kind, void *out);
typedef const char *(*FXGUI_GetLastErrorString_t)(void);
typedef int (*FXGUI_Init_t)(void *module);
typedef int (*FXGUI_End_t)(void);
typedef FXGUI_Handle (*FXGUI_Create_t)(int channels, HostCallback callback, void *user);
typedef int (*FXGUI_Destroy_t)(FXGUI_Handle h);
typedef int (*FXGUI_OpenView_t)(FXGUI_Handle h, FXGUI_Window parent, int x, int y, int width, int height);
typedef int (*FXGUI_CloseView_t)(FXGUI_Handle h);
typedef int (*FXGUI_LockGUI_t)(FXGUI_Handle h, int lock);
typedef int (*FXGUI_ProvideInformations_t)(FXGUI_Handle h, int kind, int on, float *value);
typedef int (*FXGUI_Config_SetCurrentSampleRate_t)(FXGUI_Handle h, int rate);
typedef int (*FXGUI_GetContextSize_t)(FXGUI_Handle h);
typedef int (*FXGUI_GetContext_t)(FXGUI_Handle h, void *dst);
typedef int (*FXGUI_SetContext_t)(FXGUI_Handle h, const void *src, int size);
typedef int (*FXGUI_ResetContext_t)(FXGUI_Handle h, int mode);
typedef int (*FXGUI_AskForDSPParam_t)(FXGUI_Handle h, DSPParamMessage *msg);
typedef int (*FXGUI_GetNbAutoParameter_t)(FXGUI_Handle h);
typedef int (*FXGUI_GetAutoParameterDesc_t)(FXGUI_Handle h, int index, AutoParameterDesc *dst);
typedef int (*FXGUI_SetAutoParameterValue_t)(FXGUI_Handle h, int index, float value);
typedef int (*FXGUI_GetAutoParameterValue_t)(FXGUI_Handle h, int index, float *out);
typedef int (*FXGUI_CommitAutoParameters_t)(FXGUI_Handle h);
typedef int (*FXGUI_GenericRemoteGetNumber_t)(FXGUI_Handle h);
typedef int (*FXGUI_GenericRemoteGetDesc_t)(FXGUI_Handle h, int index, GenericRemoteDesc *dst);
typedef int (*FXGUI_GenericRemoteGetLastTouched_t)(FXGUI_Handle h, GenericRemoteDesc *dst);
typedef int (*FXGUI_GenericRemoteSendValue_t)(FXGUI_Handle h, int type, int kind, float value);
typedef int (*FXGUI_GenericRemoteGetValue_t)(FXGUI_Handle h, int type, int kind, GenericRemoteValue *out);
typedef int (*FXGUI_GenericRemoteAskForNew_t)(FXGUI_Handle h);
/* The real-time count is in bytes: 4 per value. SendRTData refuses a count below the
 * plug-in's own and reads exactly that many bytes of values. */
typedef int (*FXGUI_GetNbRTData_t)(FXGUI_Handle h);
typedef int (*FXGUI_SendRTData_t)(FXGUI_Handle h, int n, const float *values);
typedef int (*FXGUI_SendRTTap_t)(FXGUI_Handle h, uint32_t value);

#ifdef __cplusplus
}  /* extern "C" */

static_assert(sizeof(PlugInDescriptor) == 380);
static_assert(offsetof(PlugInDescriptor, short_name) == 320);
static_assert(offsetof(PlugInDescriptor, type_id) == 328);
static_assert(offsetof(PlugInDescriptor, version) == 344);
static_assert(offsetof(PlugInDescriptor, always_256) == 360);
static_assert(offsetof(PlugInDescriptor, mini_height) == 376);
static_assert(sizeof(AutoParameterDesc) == 164);
static_assert(offsetof(AutoParameterDesc, minimum) == 132);
static_assert(offsetof(AutoParameterDesc, kind) == 156);
static_assert(sizeof(GenericRemoteDesc) == 156);
static_assert(offsetof(GenericRemoteDesc, type) == 84);
static_assert(offsetof(GenericRemoteDesc, zero) == 92);
static_assert(sizeof(GenericRemoteValue) == 72);
static_assert(offsetof(GenericRemoteValue, position) == 64);
#endif
