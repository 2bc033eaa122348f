#pragma once
// Local socket files between the simulated devices and simctl: one request line, one reply
// read to the end. Nothing leaves the machine.
#include <string>

namespace sim {

// A listening socket on `path` (an old file there is replaced); -1 and the reason on failure.
int ListenLocal(const std::string& path, std::string* error);
// Accepts one client, reads its line and answers with `answer(line)`. Non-blocking accept:
// false when nobody was waiting.
template <class F>
bool ServeOne(int listener, F answer);
// Sends `line` to the device at `path`; the reply, or nothing and the reason.
bool AskLocal(const std::string& path, const std::string& line, std::string& reply, std::string* error);

// The pieces of ServeOne.
int AcceptLocal(int listener);
std::string ReadLine(int fd);
void WriteAll(int fd, const std::string& text);
void CloseLocal(int fd);

template <class F>
bool ServeOne(int listener, F answer) {
  const int fd = AcceptLocal(listener);
  if (fd < 0) return false;
  WriteAll(fd, answer(ReadLine(fd)));
  CloseLocal(fd);
  return true;
}

}  // namespace sim
