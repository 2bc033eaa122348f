#include "deskora/model/lock.h"

#include <strings.h>
#include <sys/random.h>

#include <cstring>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/selection.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/system_info.h"
#include "deskora/model/operator.h"
#include "platform/sys/random.h"

using namespace lockstate;

namespace {

LockState g_lock;

// ---- SHA-256 (FIPS 180-4), for the password check ----

class Sha256 {
 public:
  void Update(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    length_ += n;
    while (n > 0) {
      const size_t take = std::min(n, sizeof block_ - used_);
      std::memcpy(block_ + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
      if (used_ == sizeof block_) {
        Compress();
        used_ = 0;
      }
    }
  }

  std::array<uint8_t, 32> Finish() {
    const uint64_t bits = length_ * 8;
    const uint8_t pad = 0x80;
    Update(&pad, 1);
    const uint8_t zero = 0;
    while (used_ != 56) Update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(len, 8);
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
    return out;
  }

 private:
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

  void Compress() {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = (uint32_t{block_[4 * i]} << 24) | (uint32_t{block_[4 * i + 1]} << 16) |
             (uint32_t{block_[4 * i + 2]} << 8) | block_[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d;
    h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
  }

  uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t used_ = 0;
  uint64_t length_ = 0;
};

// Iterated so that trying every short password against a stolen file takes a while.
constexpr int kHashRounds = 4096;

std::array<uint8_t, 32> PasswordHash(const uint8_t* salt, const std::string& text) {
  Sha256 first;
  first.Update(salt, kSaltSize);
  first.Update(text.data(), text.size());
  std::array<uint8_t, 32> h = first.Finish();
  for (int i = 1; i < kHashRounds; ++i) {
    Sha256 next;
    next.Update(h.data(), h.size());
    next.Update(salt, kSaltSize);
    next.Update(text.data(), text.size());
    h = next.Finish();
  }
  return h;
}

uint8_t* Field() { return g_lock.bytes.data() + kPassword; }

void StoreHashedPassword(const std::string& text) {
  uint8_t salt[kSaltSize];
  if (getrandom(salt, sizeof salt, 0) != static_cast<ssize_t>(sizeof salt)) {
    for (uint8_t& b : salt) b = static_cast<uint8_t>(plat::sys::RandomNumber());
  }
  const auto h = PasswordHash(salt, text);
  uint8_t* f = Field();
  f[0] = kHashedMarker;
  std::memcpy(f + kSaltAt, salt, kSaltSize);
  std::memcpy(f + kHashAt, h.data(), kHashSize);
}

// The clear text of an older file's field (up to 19 characters).
std::string ClearTextPassword() {
  const char* p = reinterpret_cast<const char*>(Field());
  return std::string(p, strnlen(p, kFieldSize - 1));
}

std::string StartFileName() {
  const char* p = reinterpret_cast<const char*>(g_lock.bytes.data() + kStartFile);
  return std::string(p, strnlen(p, kFieldSize));
}

std::string LockPath(int root) { return Files_BuildPath(root, kDataFolderArg, "LOCK", "CFG"); }

}  // namespace

LockState& Lock_State() { return g_lock; }

int Lock_GetFlag(int n) { return n >= 0 && n <= 2 ? g_lock.bytes[kFlags + n] : 0; }

int Lock_AnyActive() { return Lock_GetFlag(0) != 0 || Lock_GetFlag(1) != 0 || Lock_GetFlag(2) != 0 ? 1 : 0; }

int Lock_IsCurrentShowLocked() {
  if (Lock_GetFlag(2) != 0) return 1;
  if (Lock_GetFlag(1) == 0) return 0;
  const std::string show = State_GetName(StateKey::ShowName, 0);
  return strcasecmp(StartFileName().c_str(), show.c_str()) == 0 ? 1 : 0;
}

int Lock_IsSelectionLocked() {
  // Without a processing channel the selection reads 400.
  const int channel = Sel_GetProcChannel();
  return Lock_GetFlag(0) != 0 && channel >= 0 && channel < 400 ? 1 : 0;
}

int Lock_CheckFile(const std::string& show) {
  if (Lock_GetFlag(1) != 0 && strcasecmp(show.c_str(), StartFileName().c_str()) == 0) {
    Operator_Ok("File " + show + " is locked", 1);
    return 0;
  }
  return 1;
}

int Lock_CheckPassword(const std::string& text) {
  const uint8_t* f = Field();
  if (f[0] != kHashedMarker) return text == ClearTextPassword() ? 1 : 0;
  const auto h = PasswordHash(f + kSaltAt, text);
  uint8_t diff = 0;
  for (int i = 0; i < kHashSize; ++i) diff |= static_cast<uint8_t>(h[i] ^ f[kHashAt + i]);
  return diff == 0 ? 1 : 0;
}

void Lock_Set(int outputs_locked, int start_file, int no_modify, const std::string& password) {
  StoreHashedPassword(password);
  g_lock.bytes[kFlags + 0] = static_cast<uint8_t>(outputs_locked);
  PageBuf_Copy(Sel_GetPage(), PageBuf_LockCopy());
  g_lock.bytes[kFlags + 1] = static_cast<uint8_t>(start_file);
  uint8_t* name = g_lock.bytes.data() + kStartFile;
  std::memset(name, 0, kFieldSize);
  if (start_file != 0) {
    const std::string show = State_GetName(StateKey::ShowName, 0);
    std::memcpy(name, show.data(), std::min<size_t>(show.size(), kFieldSize - 1));
  }
  g_lock.bytes[kFlags + 2] = static_cast<uint8_t>(no_modify);
  Lock_Save(kRootProgram);
}

void Lock_Clear() { g_lock = LockState{}; }

int Lock_Save(int root) {
  const std::string path = LockPath(root);
  int ok = 0;
  if (!path.empty() && Disk_HasFreeSpace(root, 1) != 0) {
    std::vector<uint8_t> payload(kFilePayload);
    std::memcpy(payload.data(), g_lock.bytes.data(), kSize);
    PageBuf_Allocate();
    PageBuf_Export(payload.data() + kSize, PageBuf_LockCopy());
    ok = SumFile_Write(path, payload.data(), payload.size());
  }
  if (ok == 0) Operator_Ok("Error saving lock file", 3);
  return ok;
}

void Lock_Load(int root) {
  std::vector<uint8_t> payload(kFilePayload);
  const std::string path = LockPath(root);
  if (!path.empty() && SumFile_Read(path, payload.data(), payload.size()) == 1) {
    std::memcpy(g_lock.bytes.data(), payload.data(), kSize);
    g_lock.bytes[kStartFile + kFieldSize - 1] = 0;
    PageBuf_Import(payload.data() + kSize, PageBuf_LockCopy());
    if (Field()[0] != kHashedMarker && Field()[0] != 0) {
      // An older file with the password in clear: keep only its hash from now on.
      StoreHashedPassword(ClearTextPassword());
      Lock_Save(kRootProgram);
    }
    return;
  }
  Lock_Clear();
  PageBuf_Allocate();
  PageInit_ResetPage(PageBuf_LockCopy(), "LOCK");
  Lock_Save(kRootProgram);
}
