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
  EXPECT_FALSE(plat::sys::ModuleOf(&stranger).valid());
  EXPECT_EQ(plat::sys::ModuleName(plat::sys::ModuleId{}), "");
}

}  // namespace
