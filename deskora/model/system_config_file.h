#pragma once

// The system configuration file: SYSTEM.CFG in the data folder, the 736-byte system
// configuration as a checksummed file (layout in system_config.h). Read once at start-up;
// a missing or damaged file marks the first start.

#include <cstdint>

// The defaults of a new machine (some depend on whether this is the console's own PC).
void SysCfg_Defaults();

// Clears the 20 saved core configurations.
void SysCfg_Clear();

// 1 when the file was written.
int SysCfg_Save(int root);

// 1 when the file was read; 0 on the first start (missing or damaged file), after which
// the defaults are in force and written. A damaged file is kept as SYSTEM.BAD. Settings
// read are brought into their ranges. The fader calibration is loaded in both cases.
int SysCfg_Load(int root);

// The 20-byte copy-options record n (0 the overram screen, 1 the paste screen); null for
// any other n.
std::uint8_t* SysCfg_GetRecord(int n);

// Sets the first 19 flags of a copy-options record to value.
void CopyOptions_Fill(std::uint8_t* record, int value);
