/*
 * Checks files that carry a 32-bit byte sum after their payload, written and read either in one
 * call or as a stream of pieces. A read recomputes the sum and refuses a file that does not match,
 * with a message if the file is damaged and silently if it is missing. Failed writes are provoked
 * with injected faults and with a real size limit, and afterwards the previous file must still
 * read back. A stream gives its verdict when it is closed, so callers have to look at that answer.
 */
#include "deskora/model/sum_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numeric>
#include <random>

#include "data_folder_fixture.h"

namespace {

using fileio::WriteFault;

// A fixed seed gives the same bytes on each run, so a failure can be repeated; different seeds
// keep old and new payloads apart.
std::vector<std::uint8_t> Payload(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> bytes(n);
  std::mt19937 rng(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

std::uint32_t NaiveSum(const std::vector<std::uint8_t>& bytes) {
  // The type of the start value sets the type of the running total, here 32-bit unsigned like the
  // stored sum.
  return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
}

TEST(ByteSum, AddsEveryByteAsUnsigned) {
  // 97 + 98 + 99 = 294.
  EXPECT_EQ(SumFile_ByteSum("abc", 3), 294u);
  EXPECT_EQ(SumFile_ByteSum("", 0), 0u);
  // Every length around the 8-byte steps and the lane fold, against the plain sum.
  for (std::size_t n : {1u, 7u, 8u, 9u, 1015u, 1016u, 1017u, 2033u, 243821u}) {
    // A byte of 0xFF would count as -1 if it were read as signed. The longest run gives 255 *
    // 243821 = 62174355, which still fits in 32 bits.
    std::vector<std::uint8_t> ff(n, 0xFF);
    EXPECT_EQ(SumFile_ByteSum(ff.data(), n), 255u * n) << n;
    auto random = Payload(n, static_cast<unsigned>(n));
    EXPECT_EQ(SumFile_ByteSum(random.data(), n), NaiveSum(random)) << n;
  }
}

// The summed files are written inside a save.
class SumFileTest : public DataFolderTest {
 protected:
  // As a member it is open before the test body starts and ends after TearDown, so it covers the
  // writes of the whole test.
  const fileio::Operation op_{fileio::Op::Save};
};

TEST_F(SumFileTest, RoundTripWritesPayloadThenLittleEndianSum) {
  auto payload = Payload(736, 1);
  ASSERT_EQ(SumFile_Write("SYSTEM.CFG", payload.data(), payload.size()), 1);

  auto disk = ReadAll("SYSTEM.CFG");
  ASSERT_EQ(disk.size(), 740u);
  std::uint32_t sum = NaiveSum(payload);
  // The lowest byte of the sum comes first. 736 bytes add up to at most 187680, so the highest
  // byte, at 739, is 0, and a reversed order would normally fail here.
  EXPECT_EQ(disk[736], sum & 0xFF);
  EXPECT_EQ(disk[739], sum >> 24);

  std::vector<std::uint8_t> back(736);
  EXPECT_EQ(SumFile_Read("SYSTEM.CFG", back.data(), back.size()), 1);
  EXPECT_EQ(back, payload);
  EXPECT_TRUE(ShownTexts().empty());
}

// A damaged file is reported with its path and leaves the caller's buffer as it was.
TEST_F(SumFileTest, DamagedFilesAreRefusedAndTheBufferKept) {
  auto payload = Payload(100, 2);
  ASSERT_EQ(SumFile_Write("X.CFG", payload.data(), payload.size()), 1);
  const auto good = ReadAll("X.CFG");

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto flipped = good;
  flipped[40] ^= 0x01;
  auto bad_sum = good;
  // The sum fills bytes 100 to 103, so this flip in its third byte puts it off by 0x80 << 16 =
  // 8388608.
  bad_sum[102] ^= 0x80;
  // Exactly n bytes whose payload sums to 0: the missing sum is not taken as 0.
  std::vector<std::uint8_t> zero_payload(100, 0);
  const std::vector<Case> cases = {
      {"one flipped payload byte", flipped},
      {"a flipped sum byte", bad_sum},
      {"no sum at all", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
      {"two of the four sum bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 102)},
      {"payload of zeros without its sum", zero_payload},
      {"an empty file", {}},
  };
  for (const auto& c : cases) {
    WriteAll("X.CFG", c.bytes);
    // The 0xAA filling must survive, so the sum has to be checked before anything is copied to the
    // caller.
    std::vector<std::uint8_t> buffer(100, 0xAA);
    EXPECT_EQ(SumFile_Read("X.CFG", buffer.data(), buffer.size()), 0) << c.what;
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(100, 0xAA)) << c.what;
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\nX.CFG"}) << c.what;
  }
}

TEST_F(SumFileTest, MissingFileOrFolderFailsSilently) {
  std::vector<std::uint8_t> buffer(10, 7);
  EXPECT_EQ(SumFile_Read("NOPE.CFG", buffer.data(), buffer.size()), 0);
  std::filesystem::create_directory("DIR.CFG");
  // A folder under the file's name is treated like a missing file: the answer is 0 and no message
  // is shown.
  EXPECT_EQ(SumFile_Read("DIR.CFG", buffer.data(), buffer.size()), 0);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(10, 7));
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(SumFileTest, BytesPastTheSumAreIgnored) {
  auto payload = Payload(50, 3);
  ASSERT_EQ(SumFile_Write("L.CFG", payload.data(), payload.size()), 1);
  auto longer = ReadAll("L.CFG");
  // The reader takes 50 payload bytes and the next 4 as the sum, so these five, at 54 to 58, play
  // no part.
  longer.insert(longer.end(), {1, 2, 3, 4, 5});
  WriteAll("L.CFG", longer);
  std::vector<std::uint8_t> back(50);
  EXPECT_EQ(SumFile_Read("L.CFG", back.data(), back.size()), 1);
  EXPECT_EQ(back, payload);
}

// Whatever goes wrong while writing, the answer is 0, the previous file reads back whole
// and no temporary is left in the folder.
TEST_F(SumFileTest, FailedWritesKeepThePreviousFile) {
  auto old_payload = Payload(5000, 4);
  ASSERT_EQ(SumFile_Write("S.CFG", old_payload.data(), old_payload.size()), 1);
  auto new_payload = Payload(5000, 5);

  struct Case {
    const char* what;
    // Which write from now on fails: 1 is the payload and 2 is the sum after it.
    int nth;
    WriteFault fault;
  };
  const Case cases[] = {
      {"payload stored in part, then the disk is full", 1, WriteFault::Short},
      {"no space for the payload", 1, WriteFault::NoSpace},
      {"no space for the sum", 2, WriteFault::NoSpace},
      {"the flush to the device fails", 1, WriteFault::FlushFails},
  };
  for (const auto& c : cases) {
    fileio::InjectWriteFault(c.nth, c.fault);
    EXPECT_EQ(SumFile_Write("S.CFG", new_payload.data(), new_payload.size()), 0) << c.what;
    std::vector<std::uint8_t> back(5000);
    EXPECT_EQ(SumFile_Read("S.CFG", back.data(), back.size()), 1) << c.what;
    EXPECT_EQ(back, old_payload) << c.what;
    // The folder holds S.CFG alone, so the temporary of the failed write was removed.
    EXPECT_EQ(Entries("."), std::vector<std::string>{"S.CFG"}) << c.what;
  }
  EXPECT_EQ(SumFile_Write("NOFOLDER/S.CFG", new_payload.data(), new_payload.size()), 0);
}

// The same with a real limit on the file size, in a child so the limit stays there.
TEST_F(SumFileTest, FileSizeLimitKeepsThePreviousFile) {
  auto old_payload = Payload(243821, 6);
  ASSERT_EQ(SumFile_Write("BIG.CFG", old_payload.data(), old_payload.size()), 1);
  auto new_payload = Payload(243821, 7);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which runs no destructors or exit handlers, so it does not
  // tear down the folder the parent still uses.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 100000 bytes returns an error instead of killing the
    // child, so SumFile_Write gets to handle it.
    rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(SumFile_Write("BIG.CFG", new_payload.data(), new_payload.size()));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The exit status is the answer of SumFile_Write, so 0 means here that the write failed as
  // expected.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::uint8_t> back(243821);
  EXPECT_EQ(SumFile_Read("BIG.CFG", back.data(), back.size()), 1);
  EXPECT_EQ(back, old_payload);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"BIG.CFG"});
}

TEST_F(SumFileTest, StreamWritesPiecesWithOneSum) {
  auto a = Payload(10, 8), b = Payload(300, 9);
  SumStream_OpenWrite("ST.CFG");
  SumStream_Write(a.data(), a.size());
  SumStream_Write(b.data(), b.size());
  ASSERT_EQ(SumStream_CloseWrite(), 1);

  // The pieces leave no borders in the file: 10 and 300 bytes read back as one payload of 310 with
  // a single sum.
  auto whole = a;
  whole.insert(whole.end(), b.begin(), b.end());
  std::vector<std::uint8_t> back(310);
  EXPECT_EQ(SumFile_Read("ST.CFG", back.data(), back.size()), 1);
  EXPECT_EQ(back, whole);

  std::vector<std::uint8_t> ra(10), rb(300);
  SumStream_OpenRead("ST.CFG");
  SumStream_Read(ra.data(), ra.size());
  SumStream_Read(rb.data(), rb.size());
  // The sum is compared at the close, after the pieces were handed out, so they must not be relied
  // on before this answers 1.
  EXPECT_EQ(SumStream_CloseRead(), 1);
  EXPECT_EQ(ra, a);
  EXPECT_EQ(rb, b);
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(SumFileTest, StreamReadReportsMismatchShortAndMissing) {
  auto a = Payload(64, 10);
  ASSERT_EQ(SumFile_Write("ST.CFG", a.data(), a.size()), 1);
  auto disk = ReadAll("ST.CFG");

  disk[3] ^= 0x10;
  WriteAll("ST.CFG", disk);
  std::vector<std::uint8_t> piece(64);
  SumStream_OpenRead("ST.CFG");
  SumStream_Read(piece.data(), piece.size());
  EXPECT_EQ(SumStream_CloseRead(), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\nST.CFG"});

  // Asking for more than the file holds.
  disk[3] ^= 0x10;
  WriteAll("ST.CFG", disk);
  // The file has 68 bytes with its sum, so a piece of 100 cannot be filled.
  std::vector<std::uint8_t> big(100);
  SumStream_OpenRead("ST.CFG");
  SumStream_Read(big.data(), big.size());
  EXPECT_EQ(SumStream_CloseRead(), 0);
  EXPECT_EQ(ShownTexts().size(), 1u);

  std::vector<std::uint8_t> untouched(8, 0x55);
  SumStream_OpenRead("MISSING.CFG");
  // Reading after a failed open is allowed and leaves the buffer alone; the close then reports the
  // failure.
  SumStream_Read(untouched.data(), untouched.size());
  EXPECT_EQ(SumStream_CloseRead(), 0);
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(8, 0x55));
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(SumFileTest, StreamWriteFailureKeepsThePreviousFile) {
  auto old_payload = Payload(20, 11);
  ASSERT_EQ(SumFile_Write("ST.CFG", old_payload.data(), old_payload.size()), 1);
  auto a = Payload(20, 12);
  SumStream_OpenWrite("ST.CFG");
  // Set after the open, so the first write it counts is the piece below.
  fileio::InjectWriteFault(1, WriteFault::NoSpace);
  SumStream_Write(a.data(), a.size());
  EXPECT_EQ(SumStream_CloseWrite(), 0);
  std::vector<std::uint8_t> back(20);
  EXPECT_EQ(SumFile_Read("ST.CFG", back.data(), back.size()), 1);
  EXPECT_EQ(back, old_payload);

  SumStream_OpenWrite("NOFOLDER/ST.CFG");
  SumStream_Write(a.data(), a.size());
  EXPECT_EQ(SumStream_CloseWrite(), 0);
}

}  // namespace
