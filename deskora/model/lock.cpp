#include "deskora/model/lock.h"

#include <nettle/pbkdf2.h>
#include <nettle/sha2.h>
#include <strings.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/damaged_files.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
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

using PasswordCheck = std::array<uint8_t, kHashSize>;

PasswordCheck Pbkdf2Check(const uint8_t* salt, const std::string& text) {
  PasswordCheck out{};
  pbkdf2_hmac_sha256(text.size(), reinterpret_cast<const uint8_t*>(text.data()), kPbkdf2Rounds, kSaltSize, salt,
                     out.size(), out.data());
  return out;
}

// The form older files keep: read, never written.
PasswordCheck Sha256RoundsCheck(const uint8_t* salt, const std::string& text) {
  const auto* typed = reinterpret_cast<const uint8_t*>(text.data());
  std::array<uint8_t, SHA256_DIGEST_SIZE> h{};
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, kSaltSize, salt);
  sha256_update(&ctx, text.size(), typed);
  sha256_digest(&ctx, h.size(), h.data());
  for (int i = 1; i < kSha256Rounds; ++i) {
    sha256_update(&ctx, h.size(), h.data());
    sha256_update(&ctx, kSaltSize, salt);
    sha256_update(&ctx, text.size(), typed);
    sha256_digest(&ctx, h.size(), h.data());
  }
  PasswordCheck out{};
  std::memcpy(out.data(), h.data(), out.size());
  return out;
}

bool SameCheck(const PasswordCheck& a, const uint8_t* b) {
  uint8_t diff = 0;
  for (int i = 0; i < kHashSize; ++i) diff |= static_cast<uint8_t>(a[static_cast<size_t>(i)] ^ b[i]);
  return diff == 0;
}

uint8_t* Field() { return g_lock.bytes.data() + kPassword; }

void StoreHashedPassword(const std::string& text) {
  uint8_t salt[kSaltSize];
  if (getrandom(salt, sizeof salt, 0) != static_cast<ssize_t>(sizeof salt)) {
    for (uint8_t& b : salt) b = static_cast<uint8_t>(plat::sys::RandomNumber());
  }
  const PasswordCheck h = Pbkdf2Check(salt, text);
  uint8_t* f = Field();
  f[0] = kMarkPbkdf2;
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
  if (f[0] == kMarkPbkdf2) return SameCheck(Pbkdf2Check(f + kSaltAt, text), f + kHashAt) ? 1 : 0;
  const bool same = f[0] == kMarkSha256Rounds ? SameCheck(Sha256RoundsCheck(f + kSaltAt, text), f + kHashAt)
                                               : text == ClearTextPassword();
  if (!same) return 0;
  // The typed password is known now: the next save keeps it in the current form only.
  if (f[0] != 0) StoreHashedPassword(text);
  return 1;
}

void Lock_Set(int outputs_locked, int start_file, int no_modify, const std::string& password) {
  // UNLOCK: the page played gets its own outputs back.
  if (outputs_locked == 0 && Lock_GetFlag(0) != 0) {
    PageBuf_GiveBackOwnOutputs();
    Hardware_Port().request_full_refresh();
  }
  StoreHashedPassword(password);
  g_lock.bytes[kFlags + 0] = static_cast<uint8_t>(outputs_locked);
  // The outputs as recalled: a fade's values are no page's.
  PageBuf_Copy(Xfade_StoredBuffer(Sel_GetPage()), PageBuf_LockCopy());
  g_lock.bytes[kFlags + 1] = static_cast<uint8_t>(start_file);
  uint8_t* name = g_lock.bytes.data() + kStartFile;
  std::memset(name, 0, kFieldSize);
  if (start_file != 0) {
    const std::string show = State_GetName(StateKey::ShowName, 0);
    std::memcpy(name, show.data(), std::min<size_t>(show.size(), kFieldSize - 1));
  }
  g_lock.bytes[kFlags + 2] = static_cast<uint8_t>(no_modify);
  Lock_Save(kRootProgram);
  // The show's files read damaged while it was locked go aside before its saves can reach
  // them.
  DamagedFile_KeepNoted();
}

void Lock_Clear() { g_lock = LockState{}; }

int Lock_Save(int root) {
  fileio::Operation op(fileio::Op::Lock);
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
  fileio::Operation op(fileio::Op::Lock);
  std::vector<uint8_t> payload(kFilePayload);
  const std::string path = LockPath(root);
  if (!path.empty() && SumFile_Read(path, payload.data(), payload.size()) == 1) {
    std::memcpy(g_lock.bytes.data(), payload.data(), kSize);
    g_lock.bytes[kStartFile + kFieldSize - 1] = 0;
    PageBuf_Import(payload.data() + kSize, PageBuf_LockCopy());
    if (Field()[0] != kMarkPbkdf2 && Field()[0] != kMarkSha256Rounds && Field()[0] != 0) {
      // An older file with the password in clear: keep only its hash from now on.
      StoreHashedPassword(ClearTextPassword());
      Lock_Save(kRootProgram);
    }
    return;
  }
  // A file that is there but unreadable held a lock that is lost now: the operator is told
  // once, and the file is kept aside, never over one kept before; an unlocked file takes its
  // place, as for the other kept files. One that cannot be moved aside is never written
  // over: each start says it again.
  const bool unreadable = !path.empty() && fileio::Exists(path);
  std::string kept;
  if (unreadable) kept = Files_KeepAside(root, "LOCK", "CFG");
  Lock_Clear();
  PageBuf_Allocate();
  PageInit_ResetPage(PageBuf_LockCopy(), "LOCK");
  if (unreadable) {
    const std::string where = kept.empty() ? "left as it is" : "kept as " + kept;
    Operator_Notice("LOCK.CFG cannot be read: it is " + where + ". The console is not locked: set the lock again", 0);
    if (kept.empty()) return;
  }
  Lock_Save(kRootProgram);
}
