#pragma once

// Start and end of the show model.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// Registers Model_Shutdown for the end of the process, initialises the MIDI-mute entries,
// reads the last show's name, brings back every show a save stopped part way left without
// its folder or show file (and removes the copies such saves left), and allocates the page
// buffers.
void Model_Startup();

// Writes the last show's name and frees the page buffers.
void Model_Shutdown();

// Shows "Memory Allocation Error" and ends the process with exit code 1.
[[noreturn]] void Fatal_OutOfMemory();

// Whether a large allocation of the model may go ahead; false only under the test hook.
bool Model_AllocationAllowed(std::size_t bytes);
// Test seam: answers Model_AllocationAllowed for the model's large allocations (page
// records, effect blocks, show and staging records); false acts as exhausted memory. Null
// removes it.
void Model_SetAllocationHookForTests(bool (*hook)(std::size_t bytes));

// A value-initialised T of the model's large records; exhausted memory ends the program
// through Fatal_OutOfMemory.
template <class T>
std::unique_ptr<T> Model_New() {
  T* made = Model_AllocationAllowed(sizeof(T)) ? new (std::nothrow) T() : nullptr;
  if (made == nullptr) Fatal_OutOfMemory();
  return std::unique_ptr<T>(made);
}

// n bytes, uninitialised, on the same terms.
inline std::unique_ptr<std::uint8_t[]> Model_NewBytes(std::size_t n) {
  std::uint8_t* made = Model_AllocationAllowed(n) ? new (std::nothrow) std::uint8_t[n] : nullptr;
  if (made == nullptr) Fatal_OutOfMemory();
  return std::unique_ptr<std::uint8_t[]>(made);
}
