#pragma once
// The operator lock: three flags, the password and the start-file name, with a frozen copy
// of the outputs page (page buffer PageBuf_LockCopy), kept across restarts in LOCK.CFG.
//
// LockState (43 bytes, saved as they are):
//    0   1  "Outputs locked"
//    1   1  "Always start on this unmodified file"
//    2   1  "Cannot modify file or page"
//    3  20  password check: a mark, an 8-byte salt and the first 11 bytes of the hash:
//             0x02  PBKDF2-HMAC-SHA256 of the password with the salt (kPbkdf2Rounds)
//             0x01  older files: SHA-256 of salt and password, then 4,095 times of the
//                   previous hash, salt and password; verified, and stored again in the
//                   0x02 form once the password has been checked
//           Any other first byte is the clear text of an older file (zero-terminated;
//           empty = no password); it is hashed when the file is read.
//   23  20  start-file show name, zero-terminated (set while flag 1 is on)
//
// LOCK.CFG, in the data folder, is a checksummed file whose payload is the 43 bytes of the
// lock state followed by the whole lock-copy page record (135,882 bytes).
#include <array>
#include <cstdint>
#include <string>

namespace lockstate {
constexpr int kFlags = 0;
constexpr int kPassword = 3;
constexpr int kStartFile = 23;
constexpr int kSize = 43;
static_assert(kPassword == kFlags + 3 && kStartFile == kPassword + 20 && kSize == kStartFile + 20);

// The password check inside its 20 bytes.
constexpr int kFieldSize = 20;
// No typed password starts with a control character.
constexpr uint8_t kMarkPbkdf2 = 0x02;
constexpr uint8_t kMarkSha256Rounds = 0x01;
constexpr int kPbkdf2Rounds = 600000;
constexpr int kSha256Rounds = 4096;
constexpr int kSaltAt = 1;
constexpr int kSaltSize = 8;
constexpr int kHashAt = kSaltAt + kSaltSize;
constexpr int kHashSize = kFieldSize - kHashAt;
static_assert(kHashSize == 11);

constexpr int kFilePayload = kSize + 135839;
static_assert(kFilePayload == 135882);
}  // namespace lockstate

struct LockState {
  std::array<uint8_t, lockstate::kSize> bytes{};
};
static_assert(sizeof(LockState) == 43);

// The one lock state of the program, unlocked at start.
LockState& Lock_State();

// Flag n for n up to 2, else 0.
int Lock_GetFlag(int n);
// 1 when any of the three flags is set.
int Lock_AnyActive();
// 1 when flag 2 is set, or flag 1 is set and the current show's name equals the start-file
// name (names compare without regard to case).
int Lock_IsCurrentShowLocked();
// 1 when "Outputs locked" is set and the selection is a processing channel.
int Lock_IsSelectionLocked();
// 0 after "File <name> is locked" when the start-file lock holds and the name is the start
// file's (without regard to case); else 1.
int Lock_CheckFile(const std::string& show);

// 1 when the text is the lock's password (an empty password matches only an empty text).
// A password kept in an older form is then kept in the current one (written at the next
// save).
int Lock_CheckPassword(const std::string& text);

// Stores the password (hashed) and the three flags, copies the current page into the lock
// copy, takes the current show as the start file while flag 1 is on, and saves LOCK.CFG.
void Lock_Set(int outputs_locked, int start_file, int no_modify, const std::string& password);
// Flags 0, no password, no start-file name.
void Lock_Clear();

// Writes LOCK.CFG under the root's data folder; 1 written. A disk with too little room or a
// failed write shows "Error saving lock file" and answers 0 (the previous file stays).
int Lock_Save(int root);
// Reads LOCK.CFG. A missing or damaged file gives an unlocked state and a default lock page
// named "LOCK", saved at once; a damaged (or unreadable) one is first kept as LOCK.BAD and
// the operator is told that the lock is lost (when it cannot be kept aside, it is left as
// it is and nothing is saved). An older file with the password in clear is saved hashed.
void Lock_Load(int root);
