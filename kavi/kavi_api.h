/* The records shared in memory between kavi and its hosts (deskora, firmware).
 *
 * Plain C, one header for both sides. The host owns the Kavi_System_Record: it allocates it
 * zero-filled, fills its pointer table, and hands it to kavi's Init once. kavi keeps the
 * pointer until the process ends and writes recognition results into it. The kind,
 * library and instance records behind the slot tables are allocated by kavi (InitRK8,
 * catalogue) and live until the process ends; hosts read them and call the plug-in entry
 * points stored in them.
 *
 * Threads: every kavi entry point runs on the host's GUI thread; kavi has no thread and
 * busy-waits on the port. None of these records is locked.
 *
 * Counts and logical positions (6 racks x 10 slots, 32 kinds, 8 x 4 instances, 90 table
 * entries) are part of the interface; byte offsets of pointer fields are not.
 */
#ifndef KAVI_KAVI_API_H
#define KAVI_KAVI_API_H

#include <stdint.h>

#include "plugins/framework/fxgui_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Link status ---- */

/* Read with status_kavi, written with status_kavi_put and by the handshake time-out.
 * In OFFLINE and NO_SYSTEM no register transfer takes place. */
typedef enum Kavi_Status {
  KAVI_STATUS_INIT = 0,
  KAVI_STATUS_LOCAL = 1,     /* interface present, no partner link */
  KAVI_STATUS_MASTER = 2,    /* link probe echoed */
  KAVI_STATUS_SLAVE = 3,     /* link probe did not echo */
  KAVI_STATUS_OFFLINE = 4,   /* OFF LINE / PREVIEW: the operator works without hardware */
  KAVI_STATUS_NO_SYSTEM = 5  /* no interface (time-out or set by the host) */
} Kavi_Status;

/* ---- Board types (Slot_Record.board_type) ---- */

typedef enum Board_Type {
  BOARD_EMPTY = 0,
  BOARD_PW8D = 1,   /* analog input */
  BOARD_GN8D = 2,   /* analog output */
  BOARD_QY8 = 3,    /* digital input */
  BOARD_JQ8 = 4,    /* digital output */
  BOARD_KX8D = 5,
  BOARD_QB8 = 6,
  BOARD_RK8 = 7,    /* effects board */
  BOARD_QB8ZR = 8,  /* effects board */
  /* 11 line input, 12 line output and 13 DIO are the host's own channel kinds. */
  BOARD_LINE_INPUT = 11,
  BOARD_LINE_OUTPUT = 12,
  BOARD_DIO = 13,
  BOARD_WT64 = 14,  /* control board, slot 8 */
  BOARD_DSP = 15    /* DSP board, slot 9 */
} Board_Type;

/* Recognition tells a QB8 from a KX8D by the major version its firmware reports: from this
   version on it is a QB8. A QB8 given older firmware is taken for a KX8D from then on. */
enum { KAVI_QB8_FIRST_MAJOR = 3 };

enum {
  KAVI_RACKS = 6,
  KAVI_SLOTS = 10,           /* 0..7 board slots A..H, 8 control board, 9 DSP board */
  KAVI_SLOT_CONTROL = 8,
  KAVI_SLOT_DSP = 9,
  KAVI_KINDS_PER_SLOT = 32,
  KAVI_POSITIONS = 8,
  KAVI_INSERTS = 4,
  KAVI_LIBRARIES = 32,
  KAVI_TABLE_ENTRIES = 90,
  KAVI_PLUG_ARCH_SIZE = 255,
  KAVI_PLUG_INFO_SIZE = 380,
  KAVI_KIND_END_ID = 134     /* catalogue end row */
};

/* ---- Plug-in interface as the hosts call it ----
 * The types are the plug-in interface's own (plugins/framework/fxgui_api.h), so that kavi,
 * its hosts and the plug-ins share one definition of every entry. */
typedef FXGUI_HostCallback Plug_HostCallback;
typedef FXGUI_AskForDSPParam_Fn Plug_AskForDSPParam_Fn;
typedef int32_t (*Plug_ProvideInformations_Fn)(void* handle, int32_t kind, int32_t on,
                                               float* value);
typedef FXGUI_GetPlugInformation_Fn Plug_GetPlugInformation_Fn;
typedef int32_t (*Plug_SetCurrentSampleRate_Fn)(void* handle, int32_t rate);
typedef FXGUI_Init_Fn Plug_Init_Fn;
typedef FXGUI_End_Fn Plug_End_Fn;
typedef FXGUI_Create_Fn Plug_Create_Fn;
typedef FXGUI_OpenView_Fn Plug_OpenView_Fn;
typedef FXGUI_Handle_Fn Plug_Handle_Fn;
typedef FXGUI_SendRTData_Fn Plug_SendRTData_Fn;
typedef FXGUI_GetContext_Fn Plug_GetContext_Fn;
typedef FXGUI_SetContext_Fn Plug_SetContext_Fn;
typedef int32_t (*Plug_GenericRemoteSendValue_Fn)(void* handle, int32_t type, int32_t kind,
                                                  float value);
typedef int32_t (*Plug_GenericRemoteGetValue_Fn)(void* handle, int32_t type, int32_t kind,
                                                 void* out);
typedef FXGUI_ResetContext_Fn Plug_ResetContext_Fn;

/* One plug-in library with its bound entry points. kavi keeps one per library file of the
 * catalogue, and every board kind holds its own copy. */
typedef struct Plug_Library_Record {
  uint8_t architecture[KAVI_PLUG_ARCH_SIZE]; /* information kind 0 */
  void* handle;                              /* library handle; null when the load failed */
  uint8_t information[KAVI_PLUG_INFO_SIZE];  /* information kind 1: name at 0, type id at
                                                328..343, version (LE) at 344 */
  /* the 22 entry points, in their fixed order */
  Plug_AskForDSPParam_Fn AskForAllDSPParam;
  Plug_AskForDSPParam_Fn AskForNewDSPParam;
  Plug_ProvideInformations_Fn ProvideInformations;
  Plug_GetPlugInformation_Fn GetPlugInformation;
  Plug_SetCurrentSampleRate_Fn Config_SetCurrentSampleRate;
  Plug_Init_Fn Init;
  Plug_End_Fn End;
  Plug_Create_Fn Create;
  Plug_OpenView_Fn OpenMainView;
  Plug_OpenView_Fn OpenMiniView;
  Plug_Handle_Fn CloseMainView;
  Plug_Handle_Fn CloseMiniView;
  Plug_Handle_Fn GetNbRTData;
  Plug_SendRTData_Fn SendRTData;
  Plug_Handle_Fn GetContextSize;
  Plug_GetContext_Fn GetContext;
  Plug_SetContext_Fn SetContext;
  Plug_Handle_Fn Destroy;
  Plug_GenericRemoteSendValue_Fn GenericRemoteSendValue;
  Plug_GenericRemoteGetValue_Fn GenericRemoteGetValue;
  Plug_Handle_Fn GenericRemoteAskForNew;
  Plug_ResetContext_Fn ResetContext;
} Plug_Library_Record;

/* A catalogue row, or one kind that an effects board offers. */
typedef struct Plug_Kind_Entry {
  char name[16];
  uint8_t type_key[16];        /* board kinds only */
  int32_t id;
  int32_t version;             /* board kinds: must equal the library's version */
  int32_t board_words[5];      /* kind words as the board reports them; unused by kavi */
  int32_t board_word_24;       /* the 24-bit kind word */
  int32_t board_byte;
  int32_t cpu_cost;            /* 0 for kinds read from a board */
  uint8_t max_instances;
  int32_t resource_base;       /* of the kind's first instance */
  Plug_Library_Record* library; /* the kind's own copy of its library record */
} Plug_Kind_Entry;

/* One plug-in instance on a position and insert of an effects board. */
typedef struct Plug_Instance_Record {
  Plug_Kind_Entry* kind;  /* null = free */
  uint8_t instance;       /* instance number of that kind on the board */
  void* handle;           /* plug-in object; null = not open */
  void* window;           /* the host's window for this instance (set by the host) */
} Plug_Instance_Record;

/* A list of text lines filled by kavi (free plug-in resources: one line per kind). */
enum { KAVI_LIST_LINES = KAVI_KINDS_PER_SLOT, KAVI_LIST_LINE_SIZE = 80 };
typedef struct Kavi_String_List {
  int32_t count;
  char lines[KAVI_LIST_LINES][KAVI_LIST_LINE_SIZE]; /* zero-terminated */
} Kavi_String_List;

/* ---- System record ---- */

typedef struct Slot_Record {
  uint8_t board_type;     /* Board_Type */
  int16_t version[3];     /* major, second, third */
  int32_t memory_size;
  uint8_t kind_count;     /* effects boards, at most 32 */
  float tap_tempo;        /* last tap tempo read from the board */
  Plug_Kind_Entry* kinds[KAVI_KINDS_PER_SLOT];
  Plug_Instance_Record* instances[KAVI_POSITIONS][KAVI_INSERTS];
} Slot_Record;

typedef struct Rack_Header {
  int32_t dsp_mode_a;          /* rack 0, set by the host */
  int32_t dsp_mode_b;          /* rack 0, set by the host */
  uint16_t es_local_mac[3];    /* rack 1: EtherSound registers 248, 249, 250 of the local device */
  uint8_t es_firmware_high;    /* EtherSound firmware number, 0..15 (kavi fills rack 0) */
  uint8_t es_firmware_low;
  uint8_t dsp_selftest;        /* rack 0: DSP self-test result 0..16 */
} Rack_Header;

typedef struct Rack_Record {
  Rack_Header header;
  Slot_Record slots[KAVI_SLOTS];
} Rack_Record;

/* The host's table of bound kavi entry points, by position. kavi itself calls positions
 * KAVI_POS_STATUS_KAVI and KAVI_POS_TAP_TIMING back; every other position is the host's
 * business. Entries are stored as generic function pointers and cast to their own type. */
typedef void (*Kavi_Entry)(void);

enum Kavi_Table_Position {
  KAVI_POS_INIT = 0,
  KAVI_POS_RECO = 1,
  KAVI_POS_READ_VUMETER = 2,
  KAVI_POS_SEND_PW = 3,
  KAVI_POS_FREE_CPU_CYCLE_MEASURE = 4,
  KAVI_POS_PLUG_PATCH_KEY_IN = 5,
  KAVI_POS_STATUS_KAVI = 6,
  KAVI_POS_OUT_PORT = 7,
  KAVI_POS_IN_PORT = 8,
  KAVI_POS_OUT_DSP = 9,
  KAVI_POS_STATUS_KAVI_PUT = 10,
  KAVI_POS_TIME_OUT_ERROR_GET = 11,
  KAVI_POS_RAZ_PORT_PARALLELE = 12,
  KAVI_POS_WAIT_ACK = 13,
  KAVI_POS_BIT_TRANS = 14,
  KAVI_POS_TEMPO_MICRO_SECONDE = 15,
  KAVI_POS_LEC_RAP = 16,
  KAVI_POS_KAVI_SEND_CRC = 17,
  KAVI_POS_ES_READ = 18,
  KAVI_POS_FIRMWARE_READ = 19,
  KAVI_POS_FIRMWARE_GET = 20,
  KAVI_POS_ES_WRITE = 21,
  KAVI_POS_FIRMWARE_SET = 22,
  KAVI_POS_REQUETE_INFO_DSP = 23,
  KAVI_POS_INIT_PORT_PARALLELE = 24,
  KAVI_POS_SEND_KX = 25,
  KAVI_POS_SEND_PLUG = 26,
  KAVI_POS_SEND_PLUG_DIFF = 27,
  KAVI_POS_READ_PLUG = 28,
  KAVI_POS_FREQUENCE_SYSTEME = 29,
  KAVI_POS_STATUS_SYNCHRO_WT = 30,
  KAVI_POS_COMMAND_SYNCHRO_DSP = 31,
  KAVI_POS_COMMAND_SYNCHRO_WT = 32,
  KAVI_POS_COMMAND_ES2 = 33,
  KAVI_POS_ES_ROE = 34,
  KAVI_POS_ES_WRITE_MAC_ADRESS = 35,
  KAVI_POS_ES_READ_ID = 36,
  KAVI_POS_ES_WRITE_BROADCAST = 37,
  KAVI_POS_NEX_STATUS_CHANGED = 38,
  KAVI_POS_ES_WRITE_ID = 39,
  KAVI_POS_NEX_STATUS_READ = 40,
  KAVI_POS_NEX_STATUS_RAZ = 41,
  KAVI_POS_ES_SEMAPHORE = 42,
  KAVI_POS_REMOTE_VIRO_NEX = 43,
  KAVI_POS_REMOTE_QB8KX_EQU31_NEX = 44,
  KAVI_POS_REMOTE_KX8D_NEX = 45,
  KAVI_POS_RECO_AVIOM = 46,
  KAVI_POS_MONO_STEREO_AVIOM = 47,
  KAVI_POS_ES_READ_AVIOM = 48,
  KAVI_POS_UPDATE_FLASH_MODE_PROG_QB8 = 49,
  KAVI_POS_UPDATE_FLASH_FIN_MODE_PROG_QB8 = 50,
  KAVI_POS_UPDATE_FLASH_CS_FLASH_QB8 = 51,
  KAVI_POS_UPDATE_FLASH_WRITE_FLASH_QB8 = 52,
  KAVI_POS_UPDATE_FLASH_READ_FLASH_QB8 = 53,
  KAVI_POS_UPDATE_FLASH_TEST_CRC_QB8 = 54,
  KAVI_POS_UPDATE_FLASH_ERASE_FLASH_QB8 = 55,
  KAVI_POS_UPDATE_FLASH_MODE_PROG_DSP = 56,
  KAVI_POS_UPDATE_FLASH_FIN_MODE_PROG_DSP = 57,
  KAVI_POS_UPDATE_FLASH_VERSION_FPGA_DSP = 58,
  KAVI_POS_UPDATE_FLASH_ERASE_FLASH_DSP = 59,
  KAVI_POS_UPDATE_FLASH_WRITE_FLASH_DSP = 60,
  KAVI_POS_UPDATE_FLASH_READ_FLASH_DSP = 61,
  KAVI_POS_VERSION_DLL = 62,
  KAVI_POS_QB8_PATCH_IN_KAVI = 63,
  KAVI_POS_QB8_PATCH_OUT_KAVI = 64,
  KAVI_POS_QB8_GAIN_OUT_KAVI = 65,
  KAVI_POS_QB8_GAIN_IN_KAVI = 66,
  KAVI_POS_PLUG_PATCH_IN = 67,
  KAVI_POS_PLUG_RUN_QB8 = 68,
  /* position 69 holds no entry point */
  KAVI_POS_PATCH_PLUG_DELAY = 70,
  KAVI_POS_PARAM_PLUG_DELAY = 71,
  KAVI_POS_RESSOURCE_PLUG_FREE_QB8 = 72,
  KAVI_POS_QB8_PLUG = 73,
  KAVI_POS_QB8_PLUG_CHECK = 74,
  KAVI_POS_TAP_TIMING_QB8 = 75,
  KAVI_POS_INIT_RK8 = 76,
  KAVI_POS_RECO_RACK_ES = 77,
  KAVI_POS_DSP_SINUS = 78,
  KAVI_POS_DSP_PATCH_OUT_KAVI = 79,
  KAVI_POS_DSP_CONFIG_WRITE_KAVI = 80,
  KAVI_POS_DSP_MESURE_AUDIO = 81,
  KAVI_POS_SEND_GN = 82,
  KAVI_POS_SEND_QY = 83,
  KAVI_POS_DSP_DELAY = 84,
  KAVI_POS_DSP_PROCESS = 85,
  KAVI_POS_DSP_MIX_PROCESS = 86,
  KAVI_POS_DSP_MIX_MIX = 87,
  KAVI_POS_DSP_BALISTIQUE = 88,
  KAVI_POS_QB8_TEST = 89
};

typedef struct Kavi_Pointer_Table {
  Kavi_Entry entry[KAVI_TABLE_ENTRIES];
} Kavi_Pointer_Table;

/* The two entries kavi calls back through the table. */
typedef int32_t (*Kavi_StatusQuery_Fn)(void);
typedef int32_t (*Kavi_TapTiming_Fn)(int32_t rack, int32_t slot, float* out);

typedef struct Kavi_System_Record {
  void* library;            /* the host's handle of the loaded kavi library */
  int32_t dsp_address;      /* board address of the DSP-board queries; Reco sets 64 */
  Rack_Record racks[KAVI_RACKS]; /* 0 local rack; 1 partner rack; 2..5 further racks */
  Kavi_Pointer_Table table; /* the host's bound kavi entry points */
} Kavi_System_Record;

/* ---- Exported entry points of kavi: link (status, port, frames) ----
 * Results are 32-bit integers unless said. Bytes are passed as 32-bit values. */
typedef int32_t (*Kavi_status_kavi_Fn)(void);
typedef void (*Kavi_status_kavi_put_Fn)(int32_t status);
typedef void (*Kavi_OutPort_Fn)(int32_t value, int32_t address);
typedef int32_t (*Kavi_InPort_Fn)(int32_t value, int32_t address);
typedef void (*Kavi_OutDsp_Fn)(int32_t value);
typedef int32_t (*Kavi_LecRap_Fn)(int32_t code);
typedef int32_t (*Kavi_waitACK_Fn)(int32_t level);
typedef int32_t (*Kavi_bit_trans_Fn)(void);
typedef int32_t (*Kavi_Tempo_Micro_Seconde_Fn)(int32_t reads);
typedef int32_t (*Kavi_TimeOutErrorGet_Fn)(void);
typedef void (*Kavi_RazPortParallele_Fn)(void);
typedef void (*Kavi_Init_Port_Parallele_Fn)(int32_t select);
typedef int32_t (*Kavi_FirmwareGet_Fn)(int32_t group, int32_t index);
typedef int32_t (*Kavi_FirmwareSet_Fn)(int32_t group, int32_t index, int32_t value);
/* Offline (status 4/5) this returns 0, "done": callers test the status first. */
typedef int32_t (*Kavi_kavi_send_CRC_Fn)(int32_t length, const uint8_t* bytes);
typedef int32_t (*Kavi_RequeteInfoDSP_Fn)(int32_t kind, int32_t* out, int32_t start,
                                          int32_t count);
/* The text belongs to kavi and lives until the process ends. */
typedef const char* (*Kavi_VersionDLL_Fn)(void);

/* ---- recognition and synchronisation ---- */
typedef void (*Kavi_Init_Fn)(Kavi_System_Record* record);
typedef int32_t (*Kavi_Reco_Fn)(void);
typedef void (*Kavi_InitRK8_Fn)(int32_t rack, int32_t slot);
typedef int32_t (*Kavi_Command_Synchro_WT_Fn)(int32_t source);
typedef int32_t (*Kavi_Status_Synchro_WT_Fn)(void);
typedef double (*Kavi_FrequenceSysteme_Fn)(void);
typedef int32_t (*Kavi_Command_Synchro_DSP_Fn)(int32_t value);

/* ---- board flash update ----
 * Results are 1 (ok) or 0. The DSP calls expect the caller to enter and leave programming
 * mode around them; every QB8/RK8 call opens and closes the board's flash tunnel itself. */
typedef void (*Kavi_Progress_Fn)(void* user, int32_t percent);
typedef void (*Kavi_UpdateFlash_Fin_ModeProg_DSP_Fn)(void);
typedef int32_t (*Kavi_UpdateFlash_ModeProg_DSP_Fn)(void);
/* out: the FPGA version, 0 when no DSP board answers */
typedef int32_t (*Kavi_UpdateFlash_Version_FPGA_DSP_Fn)(uint8_t* out);
/* address: 20 bits; out: the byte (a stored 0 reads back as 0) */
typedef int32_t (*Kavi_UpdateFlash_ReadFlash_DSP_Fn)(int32_t address, uint8_t* out);
typedef int32_t (*Kavi_UpdateFlash_EraseFlash_DSP_Fn)(void);
typedef int32_t (*Kavi_UpdateFlash_WriteFlash_DSP_Fn)(int32_t address, int32_t value);
/* board: the board's slot address on the interface (slot x 8) */
typedef int32_t (*Kavi_UpdateFlash_ModeProg_QB8_Fn)(int32_t board);
typedef void (*Kavi_UpdateFlash_Fin_ModeProg_QB8_Fn)(void);
typedef void (*Kavi_UpdateFlash_CS_FLASH_QB8_Fn)(int32_t select);
typedef int32_t (*Kavi_UpdateFlash_EraseFlash_QB8_Fn)(int32_t board);
/* image: 524288 bytes, length must say so; progress (may be null) is called with user and
 * page x 100 / 2048 before each page, on the caller's thread */
typedef int32_t (*Kavi_UpdateFlash_WriteFlash_QB8_Fn)(int32_t board, const uint8_t* image,
                                                      int32_t length, Kavi_Progress_Fn progress,
                                                      void* user);
/* out: 256 bytes from flash addresses 0x7FFF00..0x7FFFFF; 1 read, 0 the tunnel did not open */
typedef int32_t (*Kavi_UpdateFlash_ReadFlash_QB8_Fn)(int32_t board, uint8_t* out, int32_t ignored);
/* 1 when the board's CRC of its 512 KiB image area equals the CRC of data */
typedef int32_t (*Kavi_UpdateFlash_TestCRC_QB8_Fn)(int32_t board, const uint8_t* data,
                                                   int32_t length);

/* ---- DSP commands and converter-board settings ----
 * The arguments marked "unused" are ignored; results are 0 unless said. Offline (status
 * 4/5) nothing is sent. */
typedef int32_t (*Kavi_DSP_sinus_Fn)(int32_t unused1, int32_t unused2, int32_t on);
typedef int32_t (*Kavi_DSP_Balistique_Fn)(int32_t unused1, int32_t unused2, float attack,
                                          float hold, float release);
typedef int32_t (*Kavi_DSP_PatchOutKavi_Fn)(int32_t unused1, int32_t unused2, int32_t output,
                                            int32_t source, int32_t offset, float level);
typedef int32_t (*Kavi_DSP_ConfigWriteKavi_Fn)(int32_t unused, int32_t board, int32_t value1,
                                               int32_t value2);
typedef int32_t (*Kavi_DSP_Delay_Fn)(int32_t unused1, int32_t unused2, int32_t channel,
                                     int32_t delay1, int32_t delay2);
/* record: the channel's processing record (at least 53 bytes) */
typedef int32_t (*Kavi_DSP_Process_Fn)(int32_t unused1, int32_t unused2, int32_t channel,
                                       const uint8_t* record);
typedef int32_t (*Kavi_DSP_MixProcess_Fn)(int32_t unused1, int32_t unused2, int32_t block,
                                          int32_t unused3, const float* levels, int32_t count);
typedef int32_t (*Kavi_DSP_MixMix_Fn)(int32_t unused1, int32_t unused2, int32_t block,
                                      const float* levels, int32_t count);
/* out1, out2: levels in dB at points 468 and 469 (either may be null; with both, out2 is
 * the difference) */
typedef int32_t (*Kavi_DSP_MesureAudio_Fn)(int32_t unused, int32_t slot, int32_t point,
                                           float* out1, float* out2);
typedef int32_t (*Kavi_SendPW_Fn)(int32_t partner, int32_t board, int32_t channel, float gain,
                                  int32_t link);
typedef int32_t (*Kavi_SendGN_Fn)(int32_t partner, int32_t board, int32_t channel, int32_t value,
                                  int32_t unused);
typedef int32_t (*Kavi_SendQY_Fn)(int32_t unused, int32_t board, int32_t channel, float gain,
                                  int32_t settings);
/* record: the crossover record (at least 16 bytes); result: the confirmed command's reply */
typedef int32_t (*Kavi_SendKX_Fn)(int32_t unused, int32_t board, int32_t channel,
                                  const uint8_t* record);

/* ---- effects boards: plug-in parameter blocks, patches, placement ----
 * Every command checks that the slot holds an effects board (type 7 or 8) first and
 * otherwise answers -1 (PlugRunQB8: 0) without sending anything. */
typedef int32_t (*Kavi_SendPlug_Fn)(int32_t rack, int32_t slot, int32_t kind, int32_t instance,
                                    const uint8_t* a, int32_t a_length, const uint8_t* b,
                                    int32_t b_length);
/* the blocks are arrays of 6-byte delta records (offset u16, then 4 bytes), offsets a
 * multiple of 4; at most 512 records per block */
typedef Kavi_SendPlug_Fn Kavi_SendPlugDiff_Fn;
/* out: count bytes (count 1..1024) */
typedef int32_t (*Kavi_ReadPlug_Fn)(int32_t rack, int32_t slot, int32_t kind, int32_t instance,
                                    uint8_t* out, int32_t count);
typedef int32_t (*Kavi_PlugRunQB8_Fn)(int32_t rack, int32_t slot, int32_t count,
                                      const uint8_t* kinds, const uint8_t* instances);
typedef int32_t (*Kavi_PlugPatchIn_Fn)(int32_t rack, int32_t slot, int32_t kind,
                                       int32_t instance, int32_t input, int32_t source_kind,
                                       int32_t source_instance, int32_t source_channel);
typedef int32_t (*Kavi_PlugPatchKeyIn_Fn)(int32_t rack, int32_t slot, int32_t position,
                                          int32_t insert, int32_t key_rack,
                                          int32_t key_position, int32_t key_insert);
typedef int32_t (*Kavi_PatchPlugDelay_Fn)(int32_t rack, int32_t slot, int32_t position,
                                          int32_t source_kind, int32_t source_instance,
                                          int32_t source_channel);
typedef int32_t (*Kavi_ParamPlugDelay_Fn)(int32_t rack, int32_t slot, int32_t channel,
                                          int32_t delay);
typedef int32_t (*Kavi_QB8PatchInKavi_Fn)(int32_t rack, int32_t slot, int32_t input,
                                          int32_t source);
typedef int32_t (*Kavi_QB8PatchOutKavi_Fn)(int32_t rack, int32_t slot, int32_t output,
                                           int32_t interface_channel, int32_t source_kind,
                                           int32_t source_instance, int32_t source_channel);
typedef int32_t (*Kavi_QB8Gain_Fn)(int32_t rack, int32_t slot, int32_t channel, float db);
typedef int32_t (*Kavi_RessourcePlugFreeQB8_Fn)(int32_t rack, int32_t slot,
                                                Kavi_String_List* list);
/* 0 placed or nothing to do, -1 not an effects board or budget unreadable, -2 budget full */
typedef int32_t (*Kavi_QB8plug_Fn)(int32_t rack, int32_t slot, int32_t position,
                                   int32_t insert, const char* name, int32_t stereo);
typedef int32_t (*Kavi_QB8plugCheck_Fn)(int32_t rack, int32_t slot);
typedef Kavi_TapTiming_Fn Kavi_TAPTimingQB8_Fn;
/* out1, out2: free CPU in percent */
typedef int32_t (*Kavi_FreeCPUCycle_Measure_Fn)(int32_t rack, int32_t slot, int32_t* out1,
                                                int32_t* out2);
typedef int32_t (*Kavi_QB8test_Fn)(int32_t rack, int32_t slot);
/* Puts the link status to INIT, then reads `count` link meters into out: codes 0 (-90 dB
 * and below) to 180 (full scale); count returned */
typedef int32_t (*Kavi_ReadVumeter_Fn)(int32_t* out, int32_t count);

/* ---- EtherSound register access ----
 * Registers are 16-bit. Every call sends one request and waits for its reply. The by-id
 * calls (Es_ReadId, Es_WriteId, Es_Roe) need the semaphore taken with Es_Semaphore(1) and
 * fail (-1) without sending anything while it is not held; Es_WriteBroadcast and
 * Es_WriteMacAdress are sent in any case, and the network carries them for the holder only.
 * Host GUI thread only: kavi keeps one pending request, so calls must never interleave. */
typedef int32_t (*Kavi_Es_Read_Fn)(int32_t reg);                       /* value or -1 */
typedef int32_t (*Kavi_Es_Write_Fn)(int32_t reg, int32_t value);       /* 0 or -1 */
/* direction 1 read, 2 write of 2^b registers (b 0..8) from reg on; the caller's array holds
 * 2^b words. 1 success, 0 failure (a read then holds the words that did arrive). */
typedef int32_t (*Kavi_CommandES2_Fn)(int32_t direction, int32_t reg, int32_t b,
                                      uint16_t* values);
typedef int32_t (*Kavi_Es_Semaphore_Fn)(int32_t take); /* the semaphore flag afterwards */
typedef int32_t (*Kavi_Es_ReadId_Fn)(int32_t id, int32_t reg);
typedef int32_t (*Kavi_Es_WriteId_Fn)(int32_t id, int32_t reg, int32_t value);
typedef int32_t (*Kavi_Es_WriteBroadcast_Fn)(int32_t reg, int32_t value);
/* 1 a device not yet marked holds key in reg (its MAC words and id are then in local
 * registers 227..229 and 231/232), 0 none, -1 semaphore not held. */
typedef int32_t (*Kavi_Es_Roe_Fn)(int32_t reg, int32_t ignored, int32_t key);
/* Writes reg of the device with that MAC address: 0 or -1. */
typedef int32_t (*Kavi_Es_WriteMacAdress_Fn)(int32_t mac1, int32_t mac2, int32_t mac3,
                                             int32_t reg, int32_t value);
typedef int32_t (*Kavi_FirmwareRead_Fn)(void);                /* register 252 or -1 */
typedef int32_t (*Kavi_Es_Read_AVIOM_Fn)(int32_t reg);
typedef int32_t (*Kavi_Reco_AVIOM_Fn)(void);                  /* 1 an AVIOM interface answers */
typedef int32_t (*Kavi_MonoStereo_AVIOM_Fn)(const uint8_t* flags); /* 16 flags; 1 success */

/* ---- Remote rack modules (NEX boards) ----
 * Results of the module commands: 0 accepted, 1 accepted with a status change, 2 error,
 * 3 answer check word wrong, 4 other sequence number, 5 nothing sent, 6 board busy,
 * 7 EtherSound exchange failed (also without the semaphore). Arrays belong to the caller
 * and are read during the call only. */

/* One module of a rack description, from its data words w0..w7 (the last word of a module
 * is the first of the next: its high byte here, its low byte as the next module's kind). */
typedef struct Nex_Rack_Module {
  uint8_t kind;      /* low byte of w0 */
  int32_t w1_high, w1_low;
  int32_t w2_high, w2_low;
  int32_t w3_high, w3_low;
  uint8_t w4_high;
  int32_t w4_low;
  int32_t w5_high, w5_low;
  int32_t w6_high, w6_low;
  int32_t w7_high;
} Nex_Rack_Module;

enum { NEX_RACK_MODULES = 4 };

/* The rack description that reco_RackES returns; kavi owns it and the next call overwrites
 * it. Module m comes from the answer's data words 3 + 7m .. 10 + 7m. */
typedef struct Nex_Rack_Description {
  int32_t header_1;  /* low byte of data word 2 */
  int32_t header_2;  /* high byte of data word 3 */
  Nex_Rack_Module modules[NEX_RACK_MODULES];
} Nex_Rack_Description;

typedef int32_t (*Kavi_RemoteVIRO_NEX_Fn)(int32_t id, int32_t ignored, int32_t first,
                                          int32_t count, const uint8_t* levels,
                                          const uint8_t* flags_a, const uint8_t* flags_b);
/* settings 25 bytes, band_a and band_b 6 bytes each. */
typedef int32_t (*Kavi_RemoteKX8D_NEX_Fn)(int32_t id, int32_t ignored, int32_t address,
                                          int32_t ignored2, int32_t c, int32_t flag, int32_t d,
                                          const uint8_t* settings, const uint8_t* band_a,
                                          const uint8_t* band_b);
/* bands: 31 values. */
typedef int32_t (*Kavi_RemoteQB8KX_Equ31_NEX_Fn)(int32_t id, int32_t ignored, int32_t address,
                                                 const uint8_t* bands);
typedef int32_t (*Kavi_Nex_Status_Read_Fn)(int32_t id);    /* 1 the board answers correctly */
typedef int32_t (*Kavi_Nex_Status_Changed_Fn)(int32_t id); /* 1 a status change to report */
typedef int32_t (*Kavi_Nex_Status_Raz_Fn)(int32_t id);     /* 1 the reset was accepted */
typedef const Nex_Rack_Description* (*Kavi_reco_RackES_Fn)(int32_t id, int32_t ignored);

#ifdef __cplusplus
}
#endif

#endif /* KAVI_KAVI_API_H */
