#pragma once
// The control surface's serial port: opening, closing and the byte paths.
//
// COM (system setting 10 + 1) at 115200 baud, 8N1, raw, no flow control; setting 10 =
// 255 means no surface. The surface is present while CTS is on. GUI thread only.
#include <cstddef>
#include <cstdint>

// Forgets the fader numbering and marks every key and touch up, closes the port, then,
// unless setting 10 is 255, opens it again. A port that cannot be opened is tried again
// about once a second by the link check; nothing is reported (the status bar shows no desk).
void Desk_OpenPort();
// Closes the port when it is open.
void Desk_ClosePort();
// Writes one byte. Only while the surface is connected, except 0xF7 (the connect request)
// which is written whenever the port is open. 1 written, 0 dropped or failed.
int Desk_WriteByte(int value);
// Writes a whole frame in one call, only while the surface is connected. 1 written whole,
// 0 dropped or failed.
int Desk_WriteBytes(const std::uint8_t* bytes, std::size_t size);
// Reads what is waiting, up to max bytes; 0 when nothing is or the port is closed.
std::size_t Desk_ReadPortBytes(std::uint8_t* buffer, std::size_t max);
// The CTS line (false with the port closed). Asked once a pass by the link check: a port
// that is not open (missing at the start, hung up when the surface was unplugged, closed
// after a read or write failed) is opened again here about once a second until the surface
// is back; its new connection then sends it everything again.
bool Desk_PortCts();
void Desk_SetRts(bool on);

// Whether the port is open.
bool Desk_IsPortOpen();
// Connected: a configuration frame answered the connect request (set by the parser).
bool Desk_IsConnected();
void Desk_SetConnected(bool connected);
