#pragma once
// Local socket files between the simulated devices and simctl: one request line, one reply
// read to the end. Nothing leaves the machine.
#include <functional>
#include <string>

namespace sim {

// A listening socket on `path` (an old file there is replaced); -1 and the reason on failure.
int ListenLocal(const std::string& path, std::string* error);
// Accepts one client, reads its line and answers with `answer(line)`. Non-blocking accept:
// false when nobody was waiting.
template <class F>
bool ServeOne(int listener, F answer);
// A connected socket to `path`; -1 and the reason on failure.
int ConnectLocal(const std::string& path, std::string* error);
// Sends `line` to the device at `path`; the reply, or nothing and the reason.
bool AskLocal(const std::string& path, const std::string& line, std::string& reply, std::string* error);

// The life of a simulated device run as a program: `link` becomes a symbolic link to its
// pseudo-terminal `device`, control lines on the socket file `socket_path` are answered by
// `command`; `wait`(listener) waits a little for work and `pump` serves the device, after
// every wait and every answered line, until SIGTERM or SIGINT; both files are then removed. Answers the program's exit code; `name` prefixes its
// messages.
int RunPeer(const char* name, const std::string& device, const std::string& link, const std::string& socket_path,
            const std::function<std::string(const std::string&)>& command, const std::function<void()>& pump,
            const std::function<void(int)>& wait);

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
