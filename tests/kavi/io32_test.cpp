#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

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
  std::map<unsigned long, std::uint8_t> answers;
  std::set<std::string> missing;
  int closes = 0;
};

class FakeCalls : public PpdevCalls {
 public:
  explicit FakeCalls(FakeLog& log) : log_(log) {}
  int Open(const std::string& path) override {
    log_.opened.push_back(path);
    return log_.missing.count(path) ? -1 : 10 + static_cast<int>(log_.opened.size());
  }
  int Ioctl(int, unsigned long request, void* arg) override {
    auto* byte = static_cast<unsigned char*>(arg);
    const bool write = request == PPWDATA || request == PPWCONTROL;
    log_.ioctls.emplace_back(request, write ? *byte : -1);
    if (!write && byte) *byte = log_.answers[request];
    return 0;
  }
  void Close(int) override { ++log_.closes; }

 private:
  FakeLog& log_;
};

TEST(Ppdev, RegistersOfEachBase) {
  FakeLog log;
  log.answers[PPRSTATUS] = 0x58;
  log.answers[PPRDATA] = 0x21;
  {
    PpdevBackend ppdev({{0x378, "/dev/parport0"}, {0x278, "/dev/parport1"}},
                       std::make_unique<FakeCalls>(log));
    ppdev.Out(0x378, 0x12);
    ppdev.Out(0x37A, 0x0B);
    EXPECT_EQ(ppdev.In(0x379), 0x58);
    EXPECT_EQ(ppdev.In(0x378), 0x21);
    ppdev.Out(0x278, 0x34);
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

TEST(Settings, ReadsBackendPortsAndSimPath) {
  std::string error;
  const Settings s = ParseSettings(
      "# interface\nbackend ppdev\nppdev 0x378 /dev/parport2\nsim rack.sim\nwhat\n", "/run/kavi",
      &error);
  EXPECT_EQ(s.backend, "ppdev");
  EXPECT_EQ(s.ppdev.at(0x378), "/dev/parport2");
  EXPECT_EQ(s.ppdev.at(0x278), "/dev/parport1");
  EXPECT_EQ(s.sim, "/run/kavi/rack.sim");
  EXPECT_NE(error.find("what"), std::string::npos);
  EXPECT_EQ(ParseSettings("", "", nullptr).backend, "none");
  EXPECT_EQ(ParseSettings("backend floppy", "", nullptr).backend, "none");
}

TEST(Settings, UnreadableSimulatorFallsBackToNoBoard) {
  Settings s;
  s.backend = "sim";
  s.sim = "/nonexistent/rack.sim";
  auto backend = MakeBackend(s);
  backend->Out(0x37A, 4);
  EXPECT_EQ(backend->In(0x379), 0);
  EXPECT_FALSE(backend->Control("present no"));
}

}  // namespace
}  // namespace io32
