/* io32's simulator seam: the library "io32sim.so" beside io32.so, which io32 loads only when
 * io32.cfg names the sim backend. The product never needs it; a run tree that wants the
 * simulated interface board carries it.
 *
 * Plain C; the calls come from io32 only, on whatever thread calls io32 (io32 makes no
 * calls of its own). Lifecycle: Io32Sim_Open once, then any number of Out, In and Control,
 * then Io32Sim_Close once.
 *
 *   Io32Sim_Open(config, error, error_size)
 *       Reads the simulator's configuration file `config` (a path) and builds the board.
 *       Returns the board, or null with a text saying why in `error` (always zero
 *       terminated, at most error_size bytes; `error` may be null when error_size is 0).
 *   Io32Sim_Out(board, port, value), Io32Sim_In(board, port)
 *       One port write or read, as io32's PortOut and PortIn.
 *   Io32Sim_Control(board, lines, error, error_size)
 *       Applies configuration lines at run time: 0 done, -1 a bad line (said in `error`).
 *   Io32Sim_Dump(board, out, size)
 *       The text of what the simulated DSP board holds, into `out` (zero terminated, at
 *       most `size` bytes; `out` may be null when size is 0). Returns the whole text's
 *       length.
 *   Io32Sim_Close(board)
 *       Frees the board; null is allowed.
 * `config`, `lines` and `error` belong to the caller and are not kept after the call.
 */
#ifndef PLATFORM_IO32_IO32_SIM_H
#define PLATFORM_IO32_IO32_SIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Io32Sim_Board Io32Sim_Board;

typedef Io32Sim_Board* (*Io32Sim_Open_Fn)(const char* config, char* error, int32_t error_size);
typedef void (*Io32Sim_Out_Fn)(Io32Sim_Board* board, uint16_t port, uint8_t value);
typedef uint8_t (*Io32Sim_In_Fn)(Io32Sim_Board* board, uint16_t port);
typedef int32_t (*Io32Sim_Control_Fn)(Io32Sim_Board* board, const char* lines, char* error,
                                      int32_t error_size);
typedef int32_t (*Io32Sim_Dump_Fn)(Io32Sim_Board* board, char* out, int32_t size);
typedef void (*Io32Sim_Close_Fn)(Io32Sim_Board* board);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_IO32_IO32_SIM_H */
