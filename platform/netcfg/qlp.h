/* The network configuration library (libpelcorqlp.so): finds the console's networked
 * remote-control boards over UDP, reads and sets their IP configuration and upgrades their
 * firmware. Plain C; texts are zero-terminated, in the platform's 8-bit code page.
 *
 * Lifecycle: QLPSetApplicationCallback first, on the GUI thread (the thread that runs the
 * window system's loop); then any call, from that thread only. Answers arrive through the
 * callback, always on the GUI thread: a receiving thread queues them and wakes the loop.
 * No lock is held while the callback runs, so a handler may call back into the library
 * (even QLPUpgradeDevice).
 *
 * Settings (key "QLP" of the settings store):
 *   "Discovery addresses"  string  IPv4 addresses the discovery goes to, separated by
 *                                  blanks or commas; default "255.255.255.255"
 *   "Port"                 dword   the boards' UDP port; default 40150
 *   "Ping time-out"        dword   milliseconds a ping, or one upgrade block, waits for its
 *                                  answer; default 300 (clamped to 10..5000)
 *
 * Device IDs are 8 bytes; their text form is 16 upper-case hex digits in pairs separated
 * by '-' ("00-50-C2-1A-00-00-00-07"), the form events carry and QLPMacToID reads.
 */
#ifndef PLATFORM_NETCFG_QLP_H
#define PLATFORM_NETCFG_QLP_H

#ifdef __cplusplus
extern "C" {
#endif

#define QLP_ID_TEXT_SIZE 24 /* 23 characters and the terminator */
#define QLP_IP_TEXT_SIZE 16 /* "255.255.255.255" and the terminator */

/* Event types of the callback. */
enum {
  QLP_EVENT_LOG = 0,       /* QLPLogEvent: a line for the log (debug traces) */
  QLP_EVENT_DEVICE = 1,    /* QLPDeviceEvent: a board announced itself */
  QLP_EVENT_IP_CONFIG = 2, /* QLPIPConfigEvent: the answer to QLPGetIP */
  QLP_EVENT_IP_SET = 3,    /* QLPIPSetEvent: the acknowledgement of QLPSetIP */
  QLP_EVENT_PROGRESS = 4,  /* QLPProgressEvent: upgrade progress, inside QLPUpgradeDevice */
  QLP_EVENT_PING = 5,      /* QLPPingEvent: the answer to QLPPingDeviceLater */
  QLP_EVENT_UPGRADE_END = 6 /* QLPUpgradeEndEvent: the end of QLPUpgradeDeviceLater */
};

/* The largest upgrade file the library sends (16 MiB); an empty file is not sent either. */
#define QLP_MAX_UPGRADE_FILE (16u * 1024u * 1024u)

/* Every pointer of an event is valid only during the callback. */
typedef struct QLPLogEvent {
  const char* text;
} QLPLogEvent;

typedef struct QLPDeviceEvent {
  const char* id;             /* ID text */
  const char* interface_name; /* the PC's network interface the announcement came in on */
  const char* ip;             /* dotted quad */
  const char* name;
  const char* type;           /* the board's type, or its upgrade state ("FPGA is Upgrading") */
} QLPDeviceEvent;

typedef struct QLPIPConfigEvent {
  const char* id;
  const char* interface_name;
  const char* ip;
  const char* subnet;
  const char* gateway;
  unsigned char dhcp; /* 1: the board takes its address from DHCP */
} QLPIPConfigEvent;

typedef struct QLPIPSetEvent {
  const char* id;
  const char* ip;
} QLPIPSetEvent;

enum { QLP_PROGRESS_START = 0, QLP_PROGRESS_STEP = 1 };
typedef struct QLPProgressEvent {
  int kind;   /* QLP_PROGRESS_START: number = the steps to come; QLP_PROGRESS_STEP: the step done */
  int number;
} QLPProgressEvent;

typedef struct QLPPingEvent {
  const char* ip;
  int reachable; /* 1: the board answered within the ping time-out */
} QLPPingEvent;

typedef struct QLPUpgradeEndEvent {
  int result; /* as QLPUpgradeDevice returns */
} QLPUpgradeEndEvent;

/* `event` points to the record of `type`. */
typedef void (*QLPCallback)(int type, const void* event);

/* Registers the one callback (null: none; queued events are dropped). With debug 1 every
 * datagram sent is logged (QLP_EVENT_LOG) with its destination, and so is every datagram
 * dropped as malformed. */
void QLPSetApplicationCallback(QLPCallback callback, int debug);

/* Sends one discovery request to each configured address; every board answers with
 * QLP_EVENT_DEVICE. 1 when a request went out, 0 when none could be sent. */
int QLPDiscover(void);

/* 1 when a board answers a UDP echo at `ip` within the ping time-out, else 0. 0.0.0.0 and
 * anything that is not a dotted quad give 0 at once. */
int QLPPingDevice(const char* ip);

/* The same ping without waiting: the library's own thread sends it, and the answer comes as
 * QLP_EVENT_PING. Pings asked for while others wait go out together, so many boards that
 * do not answer cost one time-out. 1 when the ping was started; 0 at once (and no event)
 * for 0.0.0.0 or anything that is not a dotted quad. */
int QLPPingDeviceLater(const char* ip);

/* Reads an ID text into 8 bytes. 1 done, 0 when the text is not an ID (id is then zeroed). */
int QLPMacToID(const char* id_text, unsigned char id[8]);

/* Asks the board (known from its last announcement) for its IP configuration; the answer
 * comes as QLP_EVENT_IP_CONFIG. 1 when the request went out, 0 for an unknown board. */
int QLPGetIP(const unsigned char id[8]);

/* Sets the board's IP configuration; the acknowledgement comes as QLP_EVENT_IP_SET. Empty
 * subnet or gateway texts mean 0.0.0.0. 1 when the request went out, 0 for an unknown
 * board or an address that is not a dotted quad. */
int QLPSetIP(const unsigned char id[8], const char* ip, const char* subnet, const char* gateway,
             unsigned char dhcp);

/* Proposes a free configuration on the PC interface `interface_name`: the first address of
 * its subnet that is not the PC's, not announced by a board, not answering a ping and not
 * answering an ICMP echo (any other device, a router), with the interface's subnet mask
 * and gateway 0.0.0.0. 1 when one was found (the three buffers then hold dotted quads);
 * 2 when one was found but the system lets this process send no ICMP echo, so that only
 * boards were checked; else 0. */
int QLPChooseIPAddress(const char* interface_name, char ip[16], char subnet[16], char gateway[16]);

/* Sends the file to the board at `ip` in blocks, each acknowledged, and blocks until the
 * board answers. Progress comes meanwhile as QLP_EVENT_PROGRESS, called on this thread
 * from inside the call; other events stay queued until the loop runs again.
 * 0 done; 1 failed, worth a retry (no answer, or the board asks for one); 2 refused (by
 * the board, or a file that cannot be read, is empty or larger than QLP_MAX_UPGRADE_FILE),
 * before anything was sent for a file refused. */
int QLPUpgradeDevice(const char* file_name, const char* ip);

/* The same sending without holding the caller: the library's own thread sends the file
 * (read whole first), progress comes as QLP_EVENT_PROGRESS (a few a second at most) and the
 * result as QLP_EVENT_UPGRADE_END, both through the loop. 1 when the sending was started;
 * 0 at once, and no event, while another sending runs, or for an address or a file that
 * QLPUpgradeDevice refuses before sending. A sending still running when the library goes
 * away is given up: the board never gets the end of the file, and keeps its firmware. */
int QLPUpgradeDeviceLater(const char* file_name, const char* ip);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_NETCFG_QLP_H */
