/*
 * Tests the backends that carry port reads and writes: ppdev over logged system calls, the file
 * lock that keeps a second loader out, the settings parser, and the simulator backend. The ppdev
 * tests need no device, because PpdevBackend makes its system calls through an interface that
 * FakeCalls answers from a FakeLog. The simulator tests load the real library from the DK_DIST
 * tree and write their configuration into a temporary folder named after the process, so that tree
 * has to be in place before they run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/io32/backend.h"

namespace io32 {
namespace {

// ppdev as a table of calls: which device was opened, which ioctl carried which byte.
struct FakeLog {
  std::vector<std::string> opened;
  std::vector<std::pair<unsigned long, int>> ioctls;  // request, byte written (or -1)
  // A request with no entry here is answered with 0.
  std::map<unsigned long, std::uint8_t> answers;
  std::set<std::string> missing;
  std::vector<int> locked;  // descriptors
  PortLock lock = PortLock::Held;
  int closes = 0;
};

class FakeCalls : public PpdevCalls {
 public:
  explicit FakeCalls(FakeLog& log) : log_(log) {}
  int Open(const std::string& path) override {
    log_.opened.push_back(path);
    // The path is logged before the number is made, so the first descriptor is 11, the next 12. A
    // failed open is logged too, which lets tests count attempts.
    return log_.missing.count(path) ? -1 : 10 + static_cast<int>(log_.opened.size());
  }
  int Ioctl(int, unsigned long request, void* arg) override {
    auto* byte = static_cast<unsigned char*>(arg);
    const bool write = request == PPWDATA || request == PPWCONTROL;
    log_.ioctls.emplace_back(request, write ? *byte : -1);
    // Requests without an argument, such as claim and release, pass null and must not be written
    // through.
    if (!write && byte) *byte = log_.answers[request];
    return 0;
  }
  PortLock Lock(int fd) override {
    log_.locked.push_back(fd);
    return log_.lock;
  }
  void Close(int) override { ++log_.closes; }

 private:
  // A reference, because the backend owns and destroys this object while the test goes on reading
  // the log. The log must therefore be declared before the backend: release and close are recorded
  // during its destruction.
  FakeLog& log_;
};

TEST(Ppdev, RegistersOfEachBase) {
  FakeLog log;
  log.answers[PPRSTATUS] = 0x58;
  log.answers[PPRDATA] = 0x21;
  {
    // The inner scope ends the backend before the log is compared, so the releases and closes are
    // in it. Within each base, offset 0 is data, 1 status and 2 control. A port is opened and
    // claimed at its first use, which is why the second PPCLAIM comes only with the write to
    // 0x278.
    PpdevBackend ppdev({{0x378, "/dev/parport0"}, {0x278, "/dev/parport1"}},
                       std::make_unique<FakeCalls>(log));
    ppdev.Out(0x378, 0x12);
    ppdev.Out(0x37A, 0x0B);
    EXPECT_EQ(ppdev.In(0x379), 0x58);
    EXPECT_EQ(ppdev.In(0x378), 0x21);
    ppdev.Out(0x278, 0x34);
    // An address outside the table causes no open and no ioctl, and reading there gives 0.
    ppdev.Out(0x300, 0x99);  // no port there
    EXPECT_EQ(ppdev.In(0x301), 0);
  }
  EXPECT_EQ(log.opened, (std::vector<std::string>{"/dev/parport0", "/dev/parport1"}));
  const std::vector<std::pair<unsigned long, int>> expected = {
      {PPCLAIM, -1},   {PPWDATA, 0x12}, {PPWCONTROL, 0x0B}, {PPRSTATUS, -1},
      {PPRDATA, -1},   {PPCLAIM, -1},   {PPWDATA, 0x34},    {PPRELEASE, -1},
      {PPRELEASE, -1}};
  EXPECT_EQ(log.ioctls, expected);
  EXPECT_EQ(log.closes, 2);
}

// The failed open is remembered: six accesses lead to one attempt, and none of them reaches an
// ioctl.
TEST(Ppdev, PortThatCannotBeOpenedIsTriedOnceAndReadsZero) {
  FakeLog log;
  log.missing.insert("/dev/parport0");
  PpdevBackend ppdev({{0x378, "/dev/parport0"}}, std::make_unique<FakeCalls>(log));
  for (int i = 0; i < 3; ++i) {
    ppdev.Out(0x37A, 4);
    EXPECT_EQ(ppdev.In(0x379), 0);
  }
  EXPECT_EQ(log.opened.size(), 1u);
  EXPECT_TRUE(log.ioctls.empty());
}

// The lock is taken on the descriptor the port then runs on, before the claim: a second
// loader is refused instead of waiting for a claim the first never gives back.
TEST(Ppdev, TheLockIsOnTheDeviceItself) {
  // answer is what the system call reports, lock what the backend should make of it, and locks how
  // often the call is made. With no port or no device there is no descriptor to lock, so the
  // result is Nothing and the count 0.
  const struct {
    const char* name;
    std::uint16_t base;
    bool missing;
    PortLock answer, lock;
    int locks;
  } cases[] = {
      {"free", 0x378, false, PortLock::Held, PortLock::Held, 1},
      {"held by another", 0x378, false, PortLock::Busy, PortLock::Busy, 1},
      {"no port there", 0x3BC, false, PortLock::Held, PortLock::Nothing, 0},
      {"no device", 0x378, true, PortLock::Held, PortLock::Nothing, 0},
  };
  for (const auto& c : cases) {
    FakeLog log;
    log.lock = c.answer;
    if (c.missing) log.missing.insert("/dev/parport0");
    PpdevBackend ppdev({{0x378, "/dev/parport0"}}, std::make_unique<FakeCalls>(log));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ppdev.Lock(c.base), c.lock) << c.name;
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.locked.size(), static_cast<std::size_t>(c.locks)) << c.name;
    EXPECT_TRUE(log.ioctls.empty()) << c.name << ": claimed before the lock";
    // Only a held lock goes on to the port itself.
    if (c.lock != PortLock::Held) continue;
    // A repeated request is answered from what the backend already holds; the counts below show
    // that neither the open nor the lock call is made again.
    EXPECT_EQ(ppdev.Lock(c.base), PortLock::Held) << c.name << ": asked again";
    ppdev.Out(0x378, 1);
    EXPECT_EQ(log.opened.size(), 1u) << c.name << ": the port runs on the locked descriptor";
    EXPECT_EQ(log.locked.size(), 1u) << c.name;
  }
}

// flock on the file itself: a second open of the same file, in whatever process and under
// whatever name, finds it held until the first lets go.
TEST(PortLockTest, ASecondOpenOfTheFileFindsItHeld) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("io32_lock_" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  const int first = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // flock belongs to the open file, not to the process, so two separate opens conflict here just
  // as two processes would. A duplicated descriptor would share the first lock and prove nothing.
  const int second = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(LockOpenFile(first), PortLock::Held);
  EXPECT_EQ(LockOpenFile(second), PortLock::Busy);
  ::close(first);
  EXPECT_EQ(LockOpenFile(second), PortLock::Held);
  ::close(second);
  std::filesystem::remove(file);
}

// Settings start from defaults that lines override: 0x378 is replaced while 0x278 keeps its own
// device. A relative sim path is joined to the folder given. A line that is not understood is
// reported in error without losing the others, error may be null, and an unknown backend name
// falls back to "none".
TEST(Settings, ReadsBackendPortsAndSimPath) {
  std::string error;
  const Settings s = ParseSettings(
      "# interface\nbackend ppdev\nppdev 0x378 /dev/parport2\nsim rack.sim\nwhat\n", "/run/kavi",
      &error);
  EXPECT_EQ(s.backend, "ppdev");
  EXPECT_EQ(s.ppdev.at(0x378), "/dev/parport2");
  EXPECT_EQ(s.ppdev.at(0x278), "/dev/parport1");
  EXPECT_EQ(s.sim, "/run/kavi/rack.sim");
  EXPECT_EQ(s.sim_library, "/run/kavi/io32sim.so");
  EXPECT_NE(error.find("what"), std::string::npos);
  EXPECT_EQ(ParseSettings("", "", nullptr).backend, "none");
  EXPECT_EQ(ParseSettings("backend floppy", "", nullptr).backend, "none");
}

// The sim backend over the simulator library of the run tree.
class SimBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("io32_sim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    settings_.backend = "sim";
    settings_.sim = (folder_ / "rack.sim").string();
    settings_.sim_library = std::string(DK_DIST) + "/kavi/io32sim.so";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // One transfer to the interface: the status nibbles answered, or -1 without ACK.
  static int Transfer(Backend& port, std::uint8_t value, int address) {
    // The value goes on the data register before the control write that presents the address,
    // since the board answers to the two together.
    port.Out(0x378, value);
    // Parallel port hardware inverts the two lowest control lines, hence the ^ 3: address 3 is
    // written as 0.
    port.Out(0x37A, static_cast<std::uint8_t>(address ^ 3));
    // Status bit 3 is the acknowledgement. It is tested before control bit 3 is raised to fetch
    // the answer from the upper four status bits. An answer lies between 0 and 15, so -1 cannot be
    // mistaken for one.
    if (!(port.In(0x379) & 8)) return -1;
    port.Out(0x37A, static_cast<std::uint8_t>((address ^ 3) | 8));
    return port.In(0x379) >> 4;
  }

  std::filesystem::path folder_;
  Settings settings_;
};

TEST_F(SimBackendTest, DrivesTheSimulatedBoard) {
  std::ofstream(settings_.sim) << "wt64 3 2 0x41\n";
  auto backend = MakeBackend(settings_);
  EXPECT_EQ(Transfer(*backend, 17, 3), 3);
  ::testing::internal::CaptureStderr();
  // A refused setting returns false and names the text on stderr, and the backend goes on working:
  // the next setting is accepted.
  EXPECT_FALSE(backend->Control("no such setting"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no such setting"), std::string::npos);
  EXPECT_TRUE(backend->Control("present no"));
  EXPECT_EQ(Transfer(*backend, 17, 3), -1);
}

// Under the simulator the lock is its configuration file's: a second backend on the same
// file (another loader of the same rack) is refused until the first ends.
TEST_F(SimBackendTest, TheLockIsTheSimulatorFile) {
  std::ofstream(settings_.sim) << "wt64 3 2 0x41\n";
  auto first = MakeBackend(settings_);
  auto second = MakeBackend(settings_);
  EXPECT_EQ(first->Lock(0x378), PortLock::Held);
  EXPECT_EQ(first->Lock(0x378), PortLock::Held) << "asked again";
  EXPECT_EQ(second->Lock(0x378), PortLock::Busy);
  // Destroying the backend is what gives the lock up; there is no separate unlock call here.
  first.reset();
  EXPECT_EQ(second->Lock(0x378), PortLock::Held);
  EXPECT_EQ(NoneBackend().Lock(0x378), PortLock::Nothing);
}

// MakeBackend hands back a usable object even when the simulator cannot be had. It prints the
// reason and then acts as if no board were connected: transfers get no acknowledgement and
// settings are refused.
TEST_F(SimBackendTest, WhatCannotBeHadFallsBackToNoBoard) {
  // A text file with a library's name exists but cannot be loaded, unlike io32.so below, which
  // loads but lacks the simulator's entry points.
  std::ofstream(folder_ / "not_a_simulator.so") << "text";
  const struct {
    const char* name;
    std::string library;
    bool sim_file;
    const char* said;
  } cases[] = {
      {"library missing", (folder_ / "io32sim.so").string(), true, "cannot be loaded"},
      {"not a library", (folder_ / "not_a_simulator.so").string(), true, "cannot be loaded"},
      {"library without the entries", std::string(DK_DIST) + "/kavi/io32.so", true,
       "is not a simulator library"},
      {"simulator file missing", settings_.sim_library, false, "cannot read"},
  };
  for (const auto& c : cases) {
    // Each case starts without the simulator file, so one written for an earlier case cannot hide
    // the "cannot read" error of the last.
    std::filesystem::remove(settings_.sim);
    if (c.sim_file) std::ofstream(settings_.sim) << "wt64 3 2 0x41\n";
    Settings s = settings_;
    s.sim_library = c.library;
    ::testing::internal::CaptureStderr();
    auto backend = MakeBackend(s);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("no interface board"), std::string::npos) << c.name;
    EXPECT_EQ(Transfer(*backend, 17, 3), -1) << c.name;
    EXPECT_FALSE(backend->Control("present no")) << c.name;
  }
}

}  // namespace
}  // namespace io32
