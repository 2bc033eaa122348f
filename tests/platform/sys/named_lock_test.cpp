/*
 * Takes named locks and folder locks inside one process, where a second acquire stands for a
 * second program start. An acquire that finds the lock held is no error: it succeeds with an empty
 * lock, and for a named lock it also asks the holder to come forward. Locks last as long as the
 * object that holds them, so inner scopes decide when one is let go. The later tests cover the
 * folder a lock lives in: its mode, its other names and its place under the settings root.
 */
#include "platform/sys/named_lock.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "platform/sys/settings.h"
#include "test_support.h"

namespace {

using plat::sys::NamedLock;

class NamedLockTest : public testing::Test {
 protected:
  // A folder open to others is refused, so the mode is set here and not left to the umask.
  void SetUp() override { ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0); }
  systest::TempFolder dir_;
};

TEST_F(NamedLockTest, SecondInstanceAsksTheFirstToComeForward) {
  auto first = NamedLock::Acquire("PelcorLocatorMutex", dir_.path());
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first->lock);
  std::atomic<int> called{0};
  first->lock->OnComeForward([&] { ++called; });
  // Nobody has asked yet, so there is no request to take.
  EXPECT_FALSE(first->lock->TakeComeForwardRequest());

  auto second = NamedLock::Acquire("PelcorLocatorMutex", dir_.path());
  ASSERT_TRUE(second) << second.error();
  EXPECT_FALSE(second->lock);
  EXPECT_TRUE(second->request_delivered);
  // There is no wait before this check: the callback must have run by the time the second acquire
  // returns.
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(first->lock->TakeComeForwardRequest());
  // Taking a request clears it, so the second take finds nothing.
  EXPECT_FALSE(first->lock->TakeComeForwardRequest());

  // Another name is another lock.
  auto other = NamedLock::Acquire("deskora", dir_.path());
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->lock);
}

TEST_F(NamedLockTest, LockIsFreeAgainOnceLetGo) {
  {
    auto first = NamedLock::Acquire("deskora", dir_.path());
    ASSERT_TRUE(first && first->lock);
  }
  auto again = NamedLock::Acquire("deskora", dir_.path());
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again->lock);
}

TEST_F(NamedLockTest, RefusesBadNamesAndAnOpenFolder) {
  // The name becomes part of a socket's file name, so separators, dot-dot, spaces and an empty
  // name are all refused.
  for (const char* name : {"", "..", "a/b", "a b", "../x"})
    EXPECT_FALSE(NamedLock::Acquire(name, dir_.path())) << name;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  auto open = NamedLock::Acquire("deskora", dir_.path());
  ASSERT_FALSE(open);
  EXPECT_NE(open.error().find("not a private folder"), std::string::npos);
}

// One program per data folder: the folder's own lock, found by every start on it however
// the folder is named, and by none on another folder.
TEST_F(NamedLockTest, AFolderHasOneHolderHoweverItIsNamed) {
  systest::TempFolder other;
  // The link sits in the other folder but leads to the first one, so locking the other folder
  // itself must still succeed.
  std::filesystem::create_directory_symlink(dir_.path(), other / "link");
  {
    auto first = NamedLock::AcquireFolder(dir_.path());
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(first->lock);
    for (const auto& again : {dir_.path(), other / "link", dir_.path() / "." }) {
      auto second = NamedLock::AcquireFolder(again);
      ASSERT_TRUE(second) << second.error();
      EXPECT_FALSE(second->lock) << again;
      // A folder lock only says that the folder is taken; no come-forward request goes with it.
      EXPECT_FALSE(second->request_delivered);
    }
    auto elsewhere = NamedLock::AcquireFolder(other.path());
    ASSERT_TRUE(elsewhere) << elsewhere.error();
    EXPECT_TRUE(elsewhere->lock);
  }
  auto after = NamedLock::AcquireFolder(other / "link");
  ASSERT_TRUE(after) << after.error();
  EXPECT_TRUE(after->lock);
}

TEST_F(NamedLockTest, AReadOnlyFolderIsLockedAndLeftAsItWas) {
  // Without write permission no lock file could be made here, and the folder must still be empty
  // while it is locked.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
  {
    auto lock = NamedLock::AcquireFolder(dir_.path());
    ASSERT_TRUE(lock) << lock.error();
    EXPECT_TRUE(lock->lock);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  }
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0);
  auto missing = NamedLock::AcquireFolder(dir_ / "missing");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("missing"), std::string::npos);
}

// A program's lock is found by every start of the user's programs, whatever runtime folder
// the environment names (a start from a service or a shell without one): it lives with the
// settings, in a private folder made on the way.
TEST_F(NamedLockTest, TheUsersLockDoesNotDependOnTheRuntimeFolder) {
  const std::filesystem::path root = dir_.path() / "config" / "deskora";
  plat::sys::SetSettingsRoot(root);
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  // The text is copied because changing the variable may invalidate what getenv returned. Later
  // the pointer is only tested for null.
  const std::string saved = before ? before : "";
  std::filesystem::create_directory(dir_ / "run");
  ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1), 0);
  {
    auto first = NamedLock::Acquire("PelcorLocatorMutex");
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(first->lock);
    EXPECT_TRUE(std::filesystem::exists(root / "locks" / "PelcorLocatorMutex.sock"));
    struct stat st {};
    ASSERT_EQ(::stat((root / "locks").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "run"));
    // The second start sees no runtime folder at all, while the first had one, and both must meet
    // at the same socket.
    ASSERT_EQ(::unsetenv("XDG_RUNTIME_DIR"), 0);
    auto second = NamedLock::Acquire("PelcorLocatorMutex");
    ASSERT_TRUE(second) << second.error();
    EXPECT_FALSE(second->lock) << "a start without a runtime folder runs beside the first";
    EXPECT_TRUE(second->request_delivered);
  }
  // Letting the lock go removes its socket file too.
  EXPECT_FALSE(std::filesystem::exists(root / "locks" / "PelcorLocatorMutex.sock"));
  if (before) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  // The settings root is shared by the whole process, so the redirection is undone for the tests
  // that follow.
  plat::sys::SetSettingsRoot({});
}

}  // namespace
