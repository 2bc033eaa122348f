#include "platform/sys/named_lock.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>

#include "test_support.h"

namespace {

using plat::sys::NamedLock;

class NamedLockTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0); }
  systest::TempFolder dir_;
};

TEST_F(NamedLockTest, SecondInstanceAsksTheFirstToComeForward) {
  auto first = NamedLock::Acquire("PelcorLocatorMutex", dir_.path());
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first->lock);
  std::atomic<int> called{0};
  first->lock->OnComeForward([&] { ++called; });
  EXPECT_FALSE(first->lock->TakeComeForwardRequest());

  auto second = NamedLock::Acquire("PelcorLocatorMutex", dir_.path());
  ASSERT_TRUE(second) << second.error();
  EXPECT_FALSE(second->lock);
  EXPECT_TRUE(second->request_delivered);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(first->lock->TakeComeForwardRequest());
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
  for (const char* name : {"", "..", "a/b", "a b", "../x"})
    EXPECT_FALSE(NamedLock::Acquire(name, dir_.path())) << name;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  auto open = NamedLock::Acquire("deskora", dir_.path());
  ASSERT_FALSE(open);
  EXPECT_NE(open.error().find("not a private folder"), std::string::npos);
}

}  // namespace
