/*
 * Drives the flash update calls at two levels: against SimPort, whose simulated board holds flash
 * contents, a status byte and a log that can be inspected afterwards, and against RecordingPort,
 * which keeps the exact command bytes sent. A PortScope puts the chosen port underneath the kavi
 * calls, so the port is built first and the scope after it. The FlashTest fixture diverts
 * requested pauses into a counter, and the tests outside the fixture that reach a pause must set
 * and clear the hook themselves.
 */
#include "kavi/flash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "kavi/frame.h"
#include "kavi/link.h"
#include "kavi/sysdeps.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/sim_port.h"

namespace kavi {
namespace {

using test::PortScope;
using test::RecordingPort;
using test::SimPort;
using Bytes = std::vector<std::uint8_t>;

// Lives at namespace scope so that the hook lambda can reach it without a capture. SetUp zeroes
// it, so a total belongs to one test.
int paused_ms = 0;

class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paused_ms = 0;
    SetPauseHook([](int ms) { paused_ms += ms; });
  }
  void TearDown() override { SetPauseHook(nullptr); }
};

// Splitting the nine bytes 4 + 5 and passing the first result in as the start value must give the
// same CRC as one call, which lets an image be summed piece by piece.
TEST(ImageCrc, CheckValue) {
  const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Image_Crc16(0xFFFF, text, 9), 0xAEE7);
  // Carried from page to page.
  EXPECT_EQ(Image_Crc16(Image_Crc16(0xFFFF, text, 4), text + 4, 5), 0xAEE7);
}

// Tunnel_PageProgram gets only a pointer, so the page passed in must hold a full 256 bytes.
Bytes PageBytes(const Bytes& page, int address) {
  RecordingPort port;
  PortScope scope(&port);
  Tunnel_PageProgram(address, page.data());
  return port.Commands();
}

TEST(TunnelPage, GroupsOfUpToThreeDataBytes) {
  // Groups are four bytes long: 4 times the number of bytes used, then three places padded with
  // 255. Address 0x12300 with the leading 2 makes four bytes, so 12 announces 2, 0x01, 0x23 and 4
  // announces the remaining 0x00.
  const Bytes head = {12, 2, 0x01, 0x23, 4, 0x00, 255, 255};
  const Bytes tail = {2, 255, 255, 255};

  Bytes ones = head;
  // A data byte of 255 ends its group, so a page of nothing else needs 256 groups of one byte.
  for (int i = 0; i < 256; ++i) ones.insert(ones.end(), {4, 255, 255, 255});
  ones.insert(ones.end(), tail.begin(), tail.end());
  EXPECT_EQ(PageBytes(Bytes(256, 0xFF), 0x12300), ones);

  Bytes zeros = head;
  // 256 = 85 * 3 + 1, which leaves a last group holding a single zero.
  for (int i = 0; i < 85; ++i) zeros.insert(zeros.end(), {12, 0, 0, 0});
  zeros.insert(zeros.end(), {4, 0, 255, 255});
  zeros.insert(zeros.end(), tail.begin(), tail.end());
  EXPECT_EQ(PageBytes(Bytes(256, 0x00), 0x12300), zeros);

  Bytes mixed(256, 7);
  mixed[1] = 255;  // closes the first group after two bytes
  const Bytes sent = PageBytes(mixed, 0x12300);
  // Offset 8 skips the two address groups. The page starts 7, 255, 7, 7, 7, so the first group
  // counts two bytes (8) and the next one three (12).
  EXPECT_EQ(Bytes(sent.begin() + 8, sent.begin() + 16), (Bytes{8, 7, 255, 255, 12, 7, 7, 7}));
}

TEST(TunnelPage, ChipSelect) {
  RecordingPort port;
  PortScope scope(&port);
  SetPauseHook([](int) {});
  UpdateFlash_CS_FLASH_QB8(1);
  EXPECT_EQ(port.Commands(), (Bytes{0, 255}));
  port.transfers.clear();
  UpdateFlash_CS_FLASH_QB8(0);
  EXPECT_EQ(port.Commands(), (Bytes{2, 255}));
  SetPauseHook(nullptr);
}

// A fixed seed gives the same image on each run, as the standard defines the output of mt19937
// exactly.
Bytes RandomImage(unsigned seed) {
  std::mt19937 random(seed);
  Bytes image(kFlashImageSize);
  for (auto& b : image) b = static_cast<std::uint8_t>(random());
  return image;
}

// The id is eight times the slot, as with 24 for "board 0.3" in ReadTheTail.
constexpr std::uint8_t kBoard = 16;  // slot 2

TEST_F(FlashTest, WriteVerifyAndProtectAnImage) {
  SimPort sim("board 0.2 QB8 memory 9 version 3.1\nflash busy_reads 2");
  PortScope scope(&sim);
  StatusPut(1);
  const Bytes image = RandomImage(7);
  std::vector<int> progress;
  // Captures nothing, so it converts to a plain function pointer; the vector travels through the
  // user argument instead.
  auto record = [](void* user, std::int32_t percent) {
    static_cast<std::vector<int>*>(user)->push_back(percent);
  };
  ASSERT_TRUE(UpdateFlash_WriteFlash_QB8(kBoard, image.data(), kFlashImageSize, record, &progress));
  const auto& memory = sim.board.spi_flash(kBoard);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
  EXPECT_EQ(sim.board.spi_status(kBoard) & 0x9C, 0x9C);  // protected again
  // The values match call * 100 / 2048 in whole numbers: call 1024 gives 50 and the last, 2047,
  // gives 99, so 100 is not reported.
  ASSERT_EQ(progress.size(), 2048u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress[1024], 50);
  EXPECT_EQ(progress.back(), 99);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(paused_ms, 2048 * 5 + 300);

  EXPECT_TRUE(UpdateFlash_TestCRC_QB8(kBoard, image.data(), kFlashImageSize));
  Bytes other = image;
  // One flipped bit is enough, since a CRC detects every single-bit difference.
  other[1000] ^= 1;
  EXPECT_FALSE(UpdateFlash_TestCRC_QB8(kBoard, other.data(), kFlashImageSize));

  // Protected: a chip erase without unprotecting would do nothing; the erase call unprotects.
  ASSERT_TRUE(UpdateFlash_EraseFlash_QB8(kBoard));
  // The reference taken before the erase still points at the live flash, so the new contents show
  // without fetching it again.
  EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + kFlashImageSize,
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(sim.board.spi_status(kBoard) & 0x9C, 0x9C);
}

TEST_F(FlashTest, ImageOfAnotherLengthIsRefused) {
  SimPort sim("board 0.2 QB8");
  PortScope scope(&sim);
  const Bytes image(1000, 0);
  EXPECT_FALSE(UpdateFlash_WriteFlash_QB8(kBoard, image.data(), 1000, nullptr, nullptr));
  EXPECT_TRUE(sim.board.commands().empty());
}

TEST_F(FlashTest, WriteEnableThatNeverLatchesClosesTheTunnel) {
  SimPort sim("board 0.2 QB8\nfault no_write_enable");
  PortScope scope(&sim);
  const Bytes image = RandomImage(1);
  EXPECT_FALSE(UpdateFlash_WriteFlash_QB8(kBoard, image.data(), kFlashImageSize, nullptr, nullptr));
  EXPECT_FALSE(UpdateFlash_EraseFlash_QB8(kBoard));
  // Erase ran last, so the final log entry shows that its failure path closed the tunnel too.
  EXPECT_EQ(sim.board.log().back(), "flash tunnel closed");
  // The link works on after it.
  sim.board.Apply("dsp sync_reply 77");
  // The 77 comes from the simulated DSP, so getting it back shows that bytes reach the DSP again
  // and not the flash.
  const std::uint8_t sync[3] = {0xF6, 0x41, 1};
  EXPECT_EQ(Kavi_Send_CRC(3, sync), 77);
}

TEST_F(FlashTest, NoBoardBehindTheTunnel) {
  SimPort sim("board 0.2 KX8D memory 2");
  PortScope scope(&sim);
  // The image has the accepted length, so the write fails for want of the board and not for its
  // size.
  const Bytes image(kFlashImageSize, 1);
  Bytes out(256, 9);
  EXPECT_FALSE(UpdateFlash_ModeProg_QB8(kBoard));
  EXPECT_FALSE(UpdateFlash_WriteFlash_QB8(kBoard, image.data(), kFlashImageSize, nullptr, nullptr));
  EXPECT_FALSE(UpdateFlash_EraseFlash_QB8(kBoard));
  EXPECT_FALSE(UpdateFlash_TestCRC_QB8(kBoard, image.data(), kFlashImageSize));
  EXPECT_FALSE(UpdateFlash_ReadFlash_QB8(kBoard, out.data()));
}

TEST_F(FlashTest, ReadTheTail) {
  SimPort sim("board 0.3 QB8");
  PortScope scope(&sim);
  auto& memory = sim.board.spi_flash(24);
  // i ^ 0x5A differs for each i, so a shifted or swapped byte would show. The 256 bytes end at
  // 0x7FFFFF.
  for (int i = 0; i < 256; ++i) memory[0x7FFF00 + i] = static_cast<std::uint8_t>(i ^ 0x5A);
  Bytes out(256);
  ASSERT_TRUE(UpdateFlash_ReadFlash_QB8(24, out.data()));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(out[i], i ^ 0x5A) << i;
}

TEST_F(FlashTest, DspBootLoaderRoundTrip) {
  SimPort sim("flash fpga_version 0x31 erase_reads 5000");
  PortScope scope(&sim);
  ASSERT_TRUE(UpdateFlash_ModeProg_DSP());
  std::uint8_t version = 0;
  EXPECT_TRUE(UpdateFlash_Version_FPGA_DSP(&version));
  EXPECT_EQ(version, 0x31);
  ASSERT_TRUE(UpdateFlash_EraseFlash_DSP());
  Bytes data(256);
  // 37 is odd, so i * 37 modulo 256 takes each value once before the first two bytes are set.
  for (int i = 0; i < 256; ++i) data[i] = static_cast<std::uint8_t>(i * 37);
  data[0] = 0x00;
  data[1] = 0xFF;
  const int base = 0xFFF00;
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(UpdateFlash_WriteFlash_DSP(base + i, data[i])) << i;
  for (int i = 0; i < 256; ++i) {
    std::uint8_t back = 0xAA;
    ASSERT_TRUE(UpdateFlash_ReadFlash_DSP(base + i, &back)) << i;
    EXPECT_EQ(back, data[i]) << i;
  }
  EXPECT_EQ(sim.board.dsp_flash()[0xFFF00], 0x00);
  EXPECT_EQ(sim.board.dsp_flash()[0xFFFFF], data[255]);
  UpdateFlash_Fin_ModeProg_DSP();
  EXPECT_EQ(sim.board.log().back(), "boot loader left");
}

TEST_F(FlashTest, ProgrammingWithoutEraseOnlyClearsBits) {
  SimPort sim("");
  PortScope scope(&sim);
  ASSERT_TRUE(UpdateFlash_ModeProg_DSP());
  ASSERT_TRUE(UpdateFlash_WriteFlash_DSP(5, 0x0F));
  // Programming can only turn ones into zeros: 0x0F & 0xF0 is 0x00, which never matches the 0xF0
  // asked for.
  EXPECT_FALSE(UpdateFlash_WriteFlash_DSP(5, 0xF0));  // reads back 0x00, six times
  std::uint8_t back = 0xAA;
  EXPECT_TRUE(UpdateFlash_ReadFlash_DSP(5, &back));
  EXPECT_EQ(back, 0x00);
}

TEST_F(FlashTest, SilentDspBoard) {
  SimPort sim("dsp absent");
  PortScope scope(&sim);
  EXPECT_FALSE(UpdateFlash_ModeProg_DSP());
  // Starts nonzero so that the 0 found later proves the failed call wrote it.
  std::uint8_t version = 0xAA;
  EXPECT_FALSE(UpdateFlash_Version_FPGA_DSP(&version));
  EXPECT_EQ(version, 0);
  EXPECT_FALSE(UpdateFlash_EraseFlash_DSP());
}

TEST_F(FlashTest, DspBootLoaderBytes) {
  RecordingPort port;
  PortScope scope(&port);
  port.short_read = [](std::uint8_t code) { return code == 99 ? 253 : 0; };
  EXPECT_TRUE(UpdateFlash_ModeProg_DSP());
  EXPECT_EQ(port.Commands(), (Bytes{254, 255, 254, 170, 85, 3, 255}));
  port.transfers.clear();
  std::uint8_t out = 0;
  UpdateFlash_ReadFlash_DSP(0xFFFFE, &out);
  // The address goes out in seven-bit pieces, highest first: 0xFFFFE splits into 0x3F, 0x7F and
  // 0x7E, with 0x40 added to the first for a read.
  EXPECT_EQ(port.Commands(), (Bytes{0x3F | 0x40, 0x7F, 0x7E, 255}));
  port.transfers.clear();
  UpdateFlash_EraseFlash_DSP();
  EXPECT_EQ(port.Commands(), (Bytes{128, 85, 170, 85, 255}));
}

}  // namespace
}  // namespace kavi
