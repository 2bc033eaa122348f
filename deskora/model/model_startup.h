#pragma once

// Start and end of the show model.

// Registers Model_Shutdown for the end of the process, initialises the MIDI-mute entries,
// reads the last show's name and allocates the page buffers.
void Model_Startup();

// Writes the last show's name and frees the page buffers.
void Model_Shutdown();

// Shows "Memory Allocation Error" and ends the process with exit code 1.
[[noreturn]] void Fatal_OutOfMemory();
