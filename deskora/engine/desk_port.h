#pragma once
// The control surface's serial port: opening, closing and the byte write path.
//
// COM (system setting 10 + 1) at 115200 baud, 8N1, raw, no flow control; setting 10 =
// 255 means no surface. GUI thread only.
#include <cstdint>

// Closes the port, then, unless setting 10 is 255, opens it again. A port that cannot be
// opened stays closed; nothing is reported (the status bar shows no desk).
void Desk_OpenPort();
// Closes the port when it is open.
void Desk_ClosePort();
// Writes one byte. Only while the surface is connected, except 0xF7 (the connect request)
// which is written whenever the port is open. 1 written, 0 dropped or failed.
int Desk_WriteByte(int value);

// Whether the port is open.
bool Desk_IsPortOpen();
// Connected: a configuration frame answered the connect request (set by the link check).
bool Desk_IsConnected();
void Desk_SetConnected(bool connected);
