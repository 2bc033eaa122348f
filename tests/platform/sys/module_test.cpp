/*
 * Follows module ids, which are tied to the address of a static object, through registration,
 * lookup and removal.
 */
#include "platform/sys/module.h"

#include <gtest/gtest.h>

namespace {

TEST(Module, TheTestProgramKnowsItself) {
  const auto id = plat::sys::ThisModule();
  ASSERT_TRUE(id.valid());
  EXPECT_EQ(plat::sys::ModuleName(id), "platform_sys_tests");
  EXPECT_NE(plat::sys::ModulePath(id).find("platform_sys_tests"), std::string::npos);
}

TEST(Module, UnknownAnchorHasNoModule) {
  static const char stranger = 0;
  // This address was never registered, so the lookup has to give an invalid id.
  EXPECT_FALSE(plat::sys::ModuleOf(&stranger).valid());
  EXPECT_EQ(plat::sys::ModuleName(plat::sys::ModuleId{}), "");
}

TEST(Module, UnregisteredIdIsNeverGivenAgain) {
  static const char anchor = 0;
  const auto first = plat::sys::RegisterModule("probe", &anchor);
  ASSERT_TRUE(first.valid());
  EXPECT_EQ(plat::sys::RegisterModule("probe", &anchor), first);
  plat::sys::UnregisterModule(&anchor);
  EXPECT_FALSE(plat::sys::ModuleOf(&anchor).valid());
  // The name outlives the registration, so an id still held elsewhere can be named. The same
  // anchor then gets a new id, so an old id cannot come to mean another module.
  EXPECT_EQ(plat::sys::ModuleName(first), "probe");
  const auto second = plat::sys::RegisterModule("probe again", &anchor);
  EXPECT_NE(second, first);
  EXPECT_EQ(plat::sys::ModuleOf(&anchor), second);
  plat::sys::UnregisterModule(&anchor);
}

}  // namespace
