#pragma once

// Start-up of the program.

// Whether this is the console's own PC (its marker file exists).
bool Embedded_IsConsolePc();

// Set near the end of the start-up sequence.
bool Startup_IsDone();
