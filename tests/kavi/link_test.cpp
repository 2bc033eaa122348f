/*
 * Drives the parallel-port link through its free functions and checks the bytes, polls and status
 * they produce, mostly on a fake port. PortScope takes a pointer to that port, so each test
 * declares the port first and it outlives the scope. Results are compared as raw_writes, pairs of
 * register and value, or as transfers, pairs of value and address. Status is shared between calls:
 * a time-out sets it to 5, and later transfers are skipped until StatusPut brings the link back.
 */
#include "kavi/link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "platform/ui/message_box_script.h"
#include "tests/kavi/recording_port.h"

namespace kavi {
namespace {

using test::PortScope;
using test::RecordingPort;
using test::StillPort;
using test::Transfer;

TEST(Link, RegisterTransferHandshake) {
  RecordingPort port;
  PortScope scope(&port);
  OutPort(0x5A, 7);
  // data, strobe low with the address's control value, ACK, strobe high, ACK low
  const std::vector<std::pair<int, int>> expected = {{0x378, 0x5A}, {0x37A, 4}, {0x37A, 12}};
  EXPECT_EQ(port.raw_writes, expected);
  // An acknowledge that follows at once costs two polls, one that sees it high and one that sees
  // it low again.
  EXPECT_EQ(port.reads, 2);
  EXPECT_EQ(TimeOutError(), 0);
}

TEST(Link, DspModeCodesFramePlainTraffic) {
  RecordingPort port;
  PortScope scope(&port);
  OutDsp(0x11);
  OutDsp(0x22);
  OutPort(0x33, 7);
  OutPort(0x44, 7);
  // 28 at address 3 opens DSP mode and 29 closes it. Each is sent on a change of mode only, so
  // 0x22 and 0x44 follow without a new code.
  const std::vector<Transfer> expected = {
      {28, 3}, {0x11, 0}, {0x22, 0}, {29, 3}, {0x33, 7}, {0x44, 7}};
  EXPECT_EQ(port.transfers, expected);
}

TEST(Link, LecRapLowNibbleFirst) {
  RecordingPort port;
  PortScope scope(&port);
  // The two nibbles differ, so joining them in the wrong order would give 0x7A. The code goes out
  // once per nibble.
  port.short_read = [](std::uint8_t code) { return code == 99 ? 0xA7 : 0; };
  EXPECT_EQ(LecRap(99), 0xA7);
  EXPECT_EQ(port.transfers, (std::vector<Transfer>{{99, 4}, {99, 4}}));
  // A register value of 3 comes back as 0x30: InPort leaves the nibble in the upper four bits.
  port.reg_read = [](std::uint8_t reg) { return reg == 17 ? 3 : 0; };
  EXPECT_EQ(InPort(17, 3), 0x30);
}

TEST(Link, StatusPutIgnoresUnknownValues) {
  RecordingPort port;
  PortScope scope(&port);
  StatusPut(2);
  StatusPut(6);
  EXPECT_EQ(Status(), 2);
  StatusPut(0x105);  // a byte argument
  EXPECT_EQ(Status(), 5);
}

TEST(Link, OfflineTouchesNoPortButRawWrites) {
  for (int status : {4, 5}) {
    RecordingPort port;
    PortScope scope(&port);
    StatusPut(status);
    OutPort(1, 7);
    OutDsp(2);
    EXPECT_EQ(InPort(17, 3), 0);
    EXPECT_EQ(LecRap(99), 0);
    EXPECT_EQ(port.reads + port.writes, 0);
    // The reset is not held back by the offline status. It writes the data register before the
    // control register, with no handshake.
    RazPortParallele();
    const std::vector<std::pair<int, int>> raw = {{0x378, 0}, {0x37A, 11}};
    EXPECT_EQ(port.raw_writes, raw);
  }
}

TEST(Link, AcknowledgeNeverComesMeansNoSystem) {
  StillPort port(0x00);
  PortScope scope(&port);
  OutPort(1, 7);
  EXPECT_EQ(Status(), 5);
  EXPECT_EQ(TimeOutError(), 1);
  EXPECT_EQ(port.reads, kAckPollLimit + 3);  // 220002 polls for ACK, one for its fall
  const long before = port.reads + port.writes;
  OutPort(2, 7);
  EXPECT_EQ(LecRap(99), 0);
  EXPECT_EQ(port.reads + port.writes, before);
  // The host sets another status: transfers go out again.
  StatusPut(1);
  OutPort(3, 7);
  EXPECT_GT(port.reads + port.writes, before);
}

TEST(Link, StuckAcknowledgeMeansNoSystem) {
  // Here ACK is high from the first poll, so it is the wait for its fall that runs out.
  StillPort port(0x08);
  PortScope scope(&port);
  OutPort(1, 7);
  EXPECT_EQ(Status(), 5);
  EXPECT_EQ(TimeOutError(), 1);
}

// ACK rises on the very last poll the handshake allows.
class LatePort : public PortBackend {
 public:
  void Out(std::uint16_t, std::uint8_t) override {}
  std::uint8_t In(std::uint16_t) override { return ++reads == kAckPollLimit + 2 ? 8 : 0; }
  long reads = 0;
};

TEST(Link, LevelSeenOnTheLastPollIsNoTimeOut) {
  LatePort port;
  PortScope scope(&port);
  // The level read on the last poll counts before the limit does, so poll 220002 still succeeds
  // and the status stays untouched.
  EXPECT_EQ(WaitAck(1), 8);
  EXPECT_EQ(Status(), 0);
  EXPECT_EQ(TimeOutError(), 0);
}

TEST(Link, InitPortSelectsTheBase) {
  RecordingPort port;
  PortScope scope(&port);
  InitPortParallele(1);
  EXPECT_EQ(port.transfers, (std::vector<Transfer>{{29, 3}}));
  EXPECT_EQ(port.raw_writes.front(), (std::pair<int, int>{0x278, 29}));
}

TEST(Link, InitPortOtherSelectDisablesTheLink) {
  RecordingPort port;
  PortScope scope(&port);
  InitPortParallele(2);
  EXPECT_EQ(port.reads + port.writes, 0);
  EXPECT_EQ(InPort(17, 3), 0);
  EXPECT_EQ(BitTrans(), 0);
  // Unlike the offline case above, even the raw writes of the reset are dropped, since no base is
  // selected.
  RazPortParallele();
  EXPECT_EQ(port.reads + port.writes, 0);
  EXPECT_EQ(Status(), 5);  // nothing answers a disabled link
}

TEST(Link, FirmwareTable) {
  RecordingPort port;
  PortScope scope(&port);
  EXPECT_EQ(FirmwareGet(3, 1), 1);
  EXPECT_EQ(FirmwareSet(2, 0, 7), 7);
  EXPECT_EQ(FirmwareGet(2, 0), 7);
  EXPECT_EQ(FirmwareGet(4, 0), 0);
  EXPECT_EQ(FirmwareSet(0, 2, 9), 9);
  EXPECT_EQ(FirmwareGet(0, 1), 1);
}

class ThrowingPort : public PortBackend {
 public:
  void Out(std::uint16_t, std::uint8_t) override { throw std::runtime_error("port fault"); }
  std::uint8_t In(std::uint16_t) override { throw std::runtime_error("port fault"); }
};

TEST(Link, FaultInsideAPortCallIsReported) {
  ThrowingPort port;
  PortScope scope(&port);
  // Empties the list of boxes left by earlier tests, so that the count below belongs to this call.
  plat::ui::TakeShownMessageBoxes();
  RazPortParallele();
  const auto shown = plat::ui::TakeShownMessageBoxes();
  // One box for each of the two writes of the reset: a fault in the first does not stop the
  // second.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "parallel_error");
  EXPECT_EQ(shown[0].caption, "parallel_error");
}

// Runs in a folder with no ../kavi/io32.so.
TEST(Link, MissingIo32IsReportedOnceAndEndsInNoSystem) {
  const auto old = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kavi_noio32_" + std::to_string(::getpid())) / "PROGRAM";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // No PortScope here: the reset makes the link look for its library again, from the new folder.
  ResetLinkForTest();
  plat::ui::TakeShownMessageBoxes();
  OutPort(1, 7);
  OutPort(2, 7);
  // Brings the link back from status 5, so the third OutPort meets the missing library again, yet
  // no second box appears.
  StatusPut(1);
  OutPort(3, 7);
  const auto shown = plat::ui::TakeShownMessageBoxes();
  // Restored before the ASSERT, which leaves the test on failure and would strand later tests in a
  // deleted folder.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir.parent_path());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "io32.dll error");
  EXPECT_EQ(shown[0].caption, "io32.dll error");
  EXPECT_EQ(Status(), 5);
  ResetLinkForTest();
}

}  // namespace
}  // namespace kavi
