/* io32: byte output and input on I/O ports, the stand-in for the port-access library that
 * kavi loads from "../kavi/io32.dll" (here "../kavi/io32.so").
 *
 * C ABI, any thread, no initialisation call: the first port call reads the configuration
 * file "io32.cfg" beside the library and picks a backend:
 *   backend none            no interface board: writes are dropped, reads give 0 (so
 *                           kavi's handshake times out into NO SYSTEM); the default
 *   backend ppdev           a real parallel port through Linux's /dev/parportN
 *   backend sim             the simulated interface board, from io32sim.so beside
 *                           io32.so (io32_sim.h); loaded only for this backend
 *   ppdev 0x378 /dev/parport0   port base to device (defaults: 0x378 parport0,
 *                               0x278 parport1); base = data, +1 status, +2 control
 *   sim PATH                the simulator's configuration (relative to io32.cfg's folder)
 * A port, simulator library or simulator file that cannot be had is reported once on stderr
 * and then behaves as none.
 */
#ifndef PLATFORM_IO32_IO32_H
#define PLATFORM_IO32_IO32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*Io32_PortOut_Fn)(uint16_t port, uint8_t value);
typedef uint8_t (*Io32_PortIn_Fn)(uint16_t port);

/* Simulator only: applies configuration lines at run time (presence, partner, faults).
 * 0 done, -1 not the sim backend or a bad line. */
typedef int32_t (*Io32_SimControl_Fn)(const char* lines);

/* Simulator only: the text of what the simulated DSP board holds, into `out` (zero
 * terminated, at most `size` bytes). The length of the whole text, or -1 when not the sim
 * backend. */
typedef int32_t (*Io32_SimDump_Fn)(char* out, int32_t size);

/* Takes the lock of the port at `base` (0x378: LPT1) for this process, until it ends or
 * unloads io32: an advisory exclusive lock (flock) on what the port maps to, the ppdev
 * device or, under the sim backend, the simulator's configuration file. One process holds
 * a rack at a time whoever started it and with whatever settings, since every opener of
 * the device meets the same lock. Never waits; any thread.
 * 1 held (also when this process held it already), 0 another process holds it, -1 nothing
 * to lock (backend none, no port at `base`, a device or file that cannot be opened: the
 * reason on stderr). */
typedef int32_t (*Io32_LockPort_Fn)(uint16_t base);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_IO32_IO32_H */
