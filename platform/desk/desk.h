/* The control surface library: the motorised faders of the surface over a serial port.
 *
 * Lifecycle: desk_open starts a session on a port; the library then reports the surface's
 * fader positions through the callback, from a reading thread of its own, until desk_close.
 * desk_fader_position and desk_nbfad may be called from any thread while a session runs.
 * Calls that open and close sessions are made from one thread.
 *
 * Surface to host: frames ending with 0xFF, known by length and type (the byte before 0xFF):
 * the configuration frame (43 bytes, type 2; bytes 0..19 are the modules of slots 0..19,
 * a non-zero module carries faders 4s..4s+3) and the fader frame (114 bytes, type 1; bytes
 * 0..79 the raw positions). Host to surface: the connection request 0xF7 and the motor frame
 * 0xF8, fader, raw. */
#ifndef DESK_DESK_H
#define DESK_DESK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  DESK_EVENT_FADER = 1, /* value: the fader's raw position 0..255 */
  DESK_FADERS = 80
};

/* Called on the library's reading thread, never after desk_close has returned. `ignored` is
 * always 0. The callback must not call desk_open or desk_close. */
typedef void (*desk_callback)(int32_t type, int32_t ignored, int32_t fader, int32_t value);

/* Faders present by the last configuration frame of the session; 0 before one arrived. */
int32_t desk_nbfad(void);
/* Opens COM `port` (0..9) at the surface's settings, sends the connection request and starts
 * reading. A session already open is closed first. 0 when opened; otherwise non-zero and
 * desk_last_error tells why. */
int32_t desk_open(int32_t port, desk_callback callback);
/* Stops and joins the reading thread, then closes the port. Harmless without a session. */
int32_t desk_close(void);
/* Present and without effect on the surface (nothing calls them); they answer 0. */
int32_t desk_toggle(void);
int32_t desk_light_on(void);
int32_t desk_select(void);
int32_t desk_clignote_voyants(void);
int32_t desk_refresh(void);
int32_t desk_label(void);
/* Sends fader (0..79) to a raw position (0..255), uncalibrated. 0 when sent; -1 when an
 * argument is out of range or no session is open. */
int32_t desk_fader_position(int32_t fader, int32_t position);
/* Why the last desk_open failed; "" after a success. Owned by the library, valid until the
 * next desk_open. */
const char* desk_last_error(void);

typedef int32_t (*desk_nbfad_fn)(void);
typedef int32_t (*desk_open_fn)(int32_t, desk_callback);
typedef int32_t (*desk_close_fn)(void);
typedef int32_t (*desk_plain_fn)(void);
typedef int32_t (*desk_fader_position_fn)(int32_t, int32_t);
typedef const char* (*desk_last_error_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
