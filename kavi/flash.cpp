/*
 * Erases, programs, reads back and checks board flash by sending byte sequences and polling for
 * short replies, where 253 means accepted. The DSP functions resend a command when no usable reply
 * comes, and byte writes are confirmed by reading the byte back. The QB8/RK8 functions open a
 * tunnel, clear the protection bits, enable writing before each erase or page, poll the status,
 * then compare a CRC or protect again before closing. No state is kept here between calls, so the
 * order of the sends is what keeps the board in step.
 */
#include "kavi/flash.h"

#include "kavi/frame.h"
#include "kavi/link.h"
#include "kavi/sysdeps.h"

namespace kavi {
namespace {

void Send(std::initializer_list<int> bytes) {
  for (int b : bytes) OutPort(static_cast<std::uint8_t>(b), 7);
}

int ShortReply() { return LecRap(99); }

// Reads until a non-zero reply, at most `reads` times; 0 when none came.
int FirstNonZero(int reads) {
  for (int i = 0; i < reads; ++i) {
    const int r = ShortReply();
    if (r != 0) return r;
  }
  return 0;
}

// ---- tunnel transactions ----

void WriteEnable() { Send({4, 6, 255, 2, 255}); }
void WriteDisable() { Send({4, 4, 255, 2, 255}); }

// The reply must be fetched before 2, 255 goes out, the same pair UpdateFlash_CS_FLASH_QB8(0)
// sends to end a transaction.
int StatusRead() {
  Send({24, 5, 255});
  const int status = Kavi_Reply_Byte();
  Send({2, 255});
  return status;
}

void StatusWrite(int value) { Send({9, 1, value, 255, 2, 255}); }

// Status waits share a budget of reads: the wait fails when its count passes 2000.
constexpr int kStatusWaitLimit = 2000;

// Polls until status bit 1 is set. `count` belongs to the caller, so two waits given the same
// variable share one budget; the 2001st unsuccessful read fails.
bool WaitLatch(int& count) {
  while (!(StatusRead() & 2)) {
    if (++count > kStatusWaitLimit) return false;
  }
  return true;
}

// Busy means bits 0 and 1 are both set: status 3 keeps waiting, while 1 or 2 ends the wait.
bool WaitNotBusy(int& count) {
  while ((StatusRead() & 3) == 3) {
    if (++count > kStatusWaitLimit) return false;
  }
  return true;
}

bool SetProtection(bool protect) {
  int count = 0;
  WriteEnable();
  if (!WaitLatch(count)) return false;
  StatusWrite(protect ? 0x9C : 0);
  // The second wait gets a full budget of its own.
  count = 0;
  if (!WaitNotBusy(count)) return false;
  const int status = StatusRead();
  // Protecting succeeds when at least one bit of 0x9C reads back set; unprotecting needs all of
  // them clear.
  return protect ? (status & 0x9C) != 0 : (status & 0x9C) == 0;
}

bool Verify(std::uint16_t crc) {
  // The CRC travels as bit 15, bits 14..8 shifted left by one, then the low byte: 0xABCD goes out
  // as 1, 0x56, 0xCD.
  Send({12, 3, 0, 0, 32, (crc & 0x8000) ? 1 : 0, (crc >> 7) & 0xFE, crc & 0xFF});
  PauseMs(300);
  const bool equal = Kavi_Reply_Byte() == 253;
  UpdateFlash_CS_FLASH_QB8(0);
  return equal;
}

// On success the tunnel stays open and the caller must close it; on failure it is already closed.
bool OpenUnprotected(std::uint8_t board) {
  UpdateFlash_Fin_ModeProg_QB8();
  if (!UpdateFlash_ModeProg_QB8(board) || !SetProtection(false)) {
    UpdateFlash_Fin_ModeProg_QB8();
    return false;
  }
  UpdateFlash_CS_FLASH_QB8(1);
  UpdateFlash_CS_FLASH_QB8(0);
  return true;
}

}  // namespace

std::uint16_t Image_Crc16(std::uint16_t crc, const std::uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (bytes[i] << 8));
    for (int bit = 0; bit < 8; ++bit) {
      // With crc 0 and byte 1 the register starts at 0x0100, reaches 0x8000 after seven shifts,
      // and the eighth gives 0x8005. Because the result can be passed back in, hashing page by
      // page equals one pass over the image.
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    }
  }
  return crc;
}

// ---- DSP board ----

void UpdateFlash_Fin_ModeProg_DSP() { Send({254, 255}); }

bool UpdateFlash_ModeProg_DSP() {
  Send({254, 255, 254, 170, 85, 3, 255});
  for (int i = 0; i < 20; ++i) {
    if (ShortReply() == 253) return true;
  }
  return false;
}

bool UpdateFlash_Version_FPGA_DSP(std::uint8_t* out) {
  *out = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    Send({192, 255});
    const int version = FirstNonZero(21);
    if (version != 0) {
      *out = static_cast<std::uint8_t>(version);
      // A version that arrives only on the fourth attempt is stored in *out but still reported as
      // false.
      return attempt < 3;
    }
  }
  return false;
}

bool UpdateFlash_ReadFlash_DSP(std::int32_t address, std::uint8_t* out) {
  // A stored 0 sends no non-zero byte, only the terminating 0: it reads back as 0.
  *out = 0;
  // The 20-bit address is split 6+7+7, with 0x40 marking a read: 0x12345 is sent as 0x44, 0x46,
  // 0x45. The write command sends the same address as 0x04, 0x46, 0x45.
  Send({((address >> 14) & 0x3F) | 0x40, (address >> 7) & 0x7F, address & 0x7F, 255});
  *out = static_cast<std::uint8_t>(FirstNonZero(6));
  for (int i = 0; i < 101; ++i) {
    if (ShortReply() == 0) return true;
  }
  return false;
}

bool UpdateFlash_EraseFlash_DSP() {
  for (int attempt = 0; attempt < 8; ++attempt) {
    Send({128, 85, 170, 85, 255});
    for (int read = 0; read < 100001; ++read) {
      const int r = ShortReply();
      if (r != 0) {
        // The first non-zero reply settles the result, and anything but 253 fails without a retry.
        // Only silence, or a reply on the very last read, leads to another attempt.
        if (read < 100000) return r == 253;
        break;
      }
    }
  }
  return false;
}

bool UpdateFlash_WriteFlash_DSP(std::int32_t address, std::uint8_t value) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    Send({(address >> 14) & 0x3F, (address >> 7) & 0x7F, address & 0x7F, value});
    for (int i = 0; i < 21; ++i) {
      if (ShortReply() == 253) break;
    }
    std::uint8_t back = 0;
    // Success rests on the byte read back, not on the 253, which merely ends the wait early. A
    // match on the sixth attempt still returns false.
    if (UpdateFlash_ReadFlash_DSP(address, &back) && back == value) return attempt < 5;
  }
  return false;
}

// ---- QB8/RK8 serial flash ----

bool UpdateFlash_ModeProg_QB8(std::uint8_t board) {
  Send({254, 255, 254, board, 170, 85});
  // Offline the reply byte is 0, so opening fails and the erase, write, read and CRC calls stop
  // here.
  return Kavi_Reply_Byte() == 253;
}

void UpdateFlash_Fin_ModeProg_QB8() {
  Send({254, 255});
  PauseMs(20);
}

void UpdateFlash_CS_FLASH_QB8(std::uint8_t select) {
  Send({select ? 0 : 2, 255});
  PauseMs(20);
}

void Tunnel_PageProgram(std::int32_t address, const std::uint8_t* page) {
  Send({12, 2, (address >> 16) & 0xFF, (address >> 8) & 0xFF});
  Send({4, address & 0xFF, 255, 255});
  int i = 0;
  while (i < kFlashPageSize) {
    int group[3];
    int n = 0;
    while (n < 3 && i < kFlashPageSize) {
      group[n] = page[i++];
      // Each group takes four bytes on the wire: the data count times 4, then three bytes padded
      // with 255. Data 1, 255, 2, 3, 4 becomes 8, 1, 255, 255 and then 12, 2, 3, 4, the count
      // telling a real 255 from padding.
      if (group[n++] == 255) break;
    }
    OutPort(static_cast<std::uint8_t>(n * 4), 7);
    for (int k = 0; k < 3; ++k) OutPort(static_cast<std::uint8_t>(k < n ? group[k] : 255), 7);
  }
  Send({2, 255, 255, 255});
}

bool UpdateFlash_EraseFlash_QB8(std::uint8_t board) {
  if (!OpenUnprotected(board)) return false;
  int count = 0;
  WriteEnable();
  if (!WaitLatch(count)) {
    WriteDisable();
    UpdateFlash_Fin_ModeProg_QB8();
    return false;
  }
  Send({5, 199, 255, 2, 255});
  PauseMs(6000);
  // This wait continues on the count left by WaitLatch, and protection is restored only once the
  // chip is no longer busy.
  const bool erased = WaitNotBusy(count) && SetProtection(true);
  UpdateFlash_Fin_ModeProg_QB8();
  return erased;
}

bool UpdateFlash_WriteFlash_QB8(std::uint8_t board, const std::uint8_t* image, std::int32_t length,
                                Kavi_Progress_Fn progress, void* user) {
  if (!image || length != kFlashImageSize) return false;
  if (!OpenUnprotected(board)) return false;
  std::uint16_t crc = 0xFFFF;
  for (int page = 0; page < kFlashPages; ++page) {
    // Page 1024 reports 50 and the last page, 2047, reports 99; 100 is not reported.
    if (progress) progress(user, page * 100 / kFlashPages);
    const std::uint8_t* bytes = image + page * kFlashPageSize;
    crc = Image_Crc16(crc, bytes, kFlashPageSize);
    StatusRead();
    WriteEnable();
    int count = 0;
    if (!WaitLatch(count)) {
      UpdateFlash_Fin_ModeProg_QB8();
      return false;
    }
    Tunnel_PageProgram(page * kFlashPageSize, bytes);
    PauseMs(5);
    count = 0;
    if (!WaitNotBusy(count)) {
      UpdateFlash_Fin_ModeProg_QB8();
      return false;
    }
  }
  // Protection is switched on only after the board's CRC matches the one gathered page by page.
  const bool written = Verify(crc) && SetProtection(true);
  UpdateFlash_Fin_ModeProg_QB8();
  return written;
}

bool UpdateFlash_ReadFlash_QB8(std::uint8_t board, std::uint8_t* out) {
  if (!UpdateFlash_ModeProg_QB8(board)) {
    UpdateFlash_Fin_ModeProg_QB8();
    return false;
  }
  UpdateFlash_CS_FLASH_QB8(0);
  for (int i = 0; i < 256; ++i) {
    const int a = 0x7FFF00 + i;
    Send({12, 3, (a >> 16) & 0xFF, (a >> 8) & 0xFF, 24, a & 0xFF, 0, 255});
    out[i] = static_cast<std::uint8_t>(Kavi_Reply_Byte());
    // Each byte is its own transaction, closed before the next address is sent.
    Send({2, 255});
  }
  UpdateFlash_Fin_ModeProg_QB8();
  return true;
}

bool UpdateFlash_TestCRC_QB8(std::uint8_t board, const std::uint8_t* data, std::int32_t length) {
  if (!data || length < 0) return false;
  if (!UpdateFlash_ModeProg_QB8(board)) {
    UpdateFlash_Fin_ModeProg_QB8();
    return false;
  }
  const bool equal = Verify(Image_Crc16(0xFFFF, data, length));
  UpdateFlash_Fin_ModeProg_QB8();
  return equal;
}

}  // namespace kavi
