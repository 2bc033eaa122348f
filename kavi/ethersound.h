#pragma once

// EtherSound register access through the interface board: what recognition calls of it.

namespace kavi {

// Register of the local device: value, or -1 (EtherSound absent or no valid reply).
int Es_Read(int reg);
// 0, or -1.
int Es_Write(int reg, int value);

}  // namespace kavi
