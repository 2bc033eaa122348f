/*
 * Runs both ends of a local socket in one process, over a real socket file in the temporary
 * folder. One test passes a request and its reply between a server thread and the main thread; the
 * other only connects, so nothing drains the listener's queue. The process id in each path keeps
 * parallel runs apart.
 */
#include "sim/sim_socket.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A run tree in a deep build folder puts its socket files past what a socket address holds.
TEST(SimSocket, APathLongerThanASocketAddressIsServedAndAsked) {
  // The two long folder names alone give 120 characters, past the 108 checked below wherever the
  // temporary folder is.
  const fs::path folder = fs::temp_directory_path() / ("sim_socket_" + std::to_string(::getpid())) /
                          std::string(60, 'd') / std::string(60, 'e');
  fs::create_directories(folder);
  const std::string path = (folder / "surface.sock").string();
  ASSERT_GT(path.size(), 108u);
  std::string error;
  const int listener = sim::ListenLocal(path, &error);
  ASSERT_GE(listener, 0) << error;
  EXPECT_TRUE(fs::is_socket(path));
  std::thread server([&] {
    for (int i = 0; i < 500 && !sim::ServeOne(listener, [](const std::string& l) { return "got " + l; }); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  std::string reply;
  EXPECT_TRUE(sim::AskLocal(path, "dump", reply, &error)) << error;
  // The thread still uses the listener, so it has to end before CloseLocal.
  server.join();
  EXPECT_EQ(reply, "got dump");
  sim::CloseLocal(listener);
  EXPECT_LT(sim::ConnectLocal((folder / "none.sock").string(), &error), 0);
  EXPECT_NE(error.find("none.sock"), std::string::npos);
  fs::remove_all(fs::temp_directory_path() / ("sim_socket_" + std::to_string(::getpid())));
}

// A device that serves nobody lets its queue fill; asking it then fails instead of waiting for
// ever.
TEST(SimSocket, AskingADeviceWhoseQueueIsFullFails) {
  const fs::path path = fs::temp_directory_path() / ("sim_socket_full_" + std::to_string(::getpid()) + ".sock");
  std::string error;
  const int listener = sim::ListenLocal(path.string(), &error);
  ASSERT_GE(listener, 0) << error;
  std::vector<int> waiting;
  // Held descriptors keep their places in the queue. The cap is tested first, so with 64 held the
  // loop ends without another connect.
  for (int fd; waiting.size() < 64 && (fd = sim::ConnectLocal(path.string(), &error)) >= 0;) waiting.push_back(fd);
  EXPECT_LT(waiting.size(), 64u);
  EXPECT_NE(error.find(path.string()), std::string::npos);
  for (int fd : waiting) sim::CloseLocal(fd);
  sim::CloseLocal(listener);
  fs::remove(path);
}

}  // namespace
