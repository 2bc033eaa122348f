/*
 * Checks the loading of shared libraries under Windows-style names: how a name leads to a file,
 * how symbols are found, what errors say and how long a handle is good. The libraries come from a
 * test tree and export small functions that report their name, their module or a counter. Since
 * the fixture moves into beta's folder, relative paths start there and must keep their "../".
 * Libraries and their counters belong to the whole process, so one test's calls may be felt in
 * another.
 */
#include "platform/sys/dynlib.h"

#include <gtest/gtest.h>

#include "platform/sys/module.h"
#include "test_support.h"

namespace {

using plat::sys::Library;

// The tests stand in one library's folder and reach the others by the system's names.
class DynlibTest : public testing::Test {
 protected:
  systest::ScopedSettings settings_;
  systest::ScopedCurrentFolder here_{std::filesystem::path(SYS_TEST_TREE) / "beta"};
};

using NameFn = const char* (*)();
using BumpFn = int (*)();

TEST_F(DynlibTest, OpensBySystemNameAndCalls) {
  auto lib = Library::Open("../alpha/alpha.dll");
  ASSERT_TRUE(lib) << lib.error();
  // The path reported is that of the file really opened, with its .so ending, still relative as
  // given.
  EXPECT_EQ(lib->path(), "../alpha/alpha.so");
  auto name = lib->FindFunction<NameFn>("sys_test_name");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name(), "alpha");
}

TEST_F(DynlibTest, ResolvesNamesWithoutRegardToCase) {
  // Backslashes, folder and file name all differ from the disk here, so each part of the path has
  // to be matched.
  auto lib = Library::Open("..\\ALPHA\\Alpha.DLL");
  ASSERT_TRUE(lib) << lib.error();
  EXPECT_STREQ(lib->FindFunction<NameFn>("sys_test_name")(), "alpha");
}

TEST_F(DynlibTest, BareNameIsTakenFromTheCurrentFolder) {
  // Resolves only because here_ made beta's folder the current one.
  auto lib = Library::Open("beta.dll");
  ASSERT_TRUE(lib) << lib.error();
  EXPECT_STREQ(lib->FindFunction<NameFn>("sys_test_name")(), "beta");
}

TEST_F(DynlibTest, MissingSymbolIsNamed) {
  auto lib = Library::Open("../alpha/alpha.dll");
  ASSERT_TRUE(lib);
  // Lookup explains a failure in words, while Find below answers the same case with null.
  auto missing = lib->Lookup("Reco");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("\"Reco\" missing in"), std::string::npos) << missing.error();
  EXPECT_NE(missing.error().find("alpha.so"), std::string::npos);
  // Symbols of the libraries it depends on are not its own.
  EXPECT_EQ(lib->Find("malloc"), nullptr);
  EXPECT_EQ(lib->Find("_ZN4plat3sys12RegisterModuleEPKcPKv"), nullptr);
}

TEST_F(DynlibTest, MissingLibraryAndMissingDependencyAreNamed) {
  auto missing = Library::Open("../kavi/kavi.dll");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("\"../kavi/kavi.dll\""), std::string::npos) << missing.error();
  // The error carries both the name asked for and the file it was turned into.
  EXPECT_NE(missing.error().find("../kavi/kavi.so"), std::string::npos);

  // The missing symbol must come up in Open itself, not at the first call that needs it.
  auto unresolved = Library::Open("../gamma/unresolved.dll");
  ASSERT_FALSE(unresolved);
  EXPECT_NE(unresolved.error().find("sys_test_nowhere"), std::string::npos) << unresolved.error();
}

TEST_F(DynlibTest, SameSymbolNameEachLibraryKeepsItsOwn) {
  auto alpha = Library::Open("../alpha/alpha.dll");
  auto beta = Library::Open("../beta/beta.dll");
  ASSERT_TRUE(alpha && beta);
  auto bump_a = alpha->FindFunction<BumpFn>("sys_test_bump");
  auto bump_b = beta->FindFunction<BumpFn>("sys_test_bump");
  ASSERT_TRUE(bump_a && bump_b);
  EXPECT_NE(reinterpret_cast<void*>(bump_a), reinterpret_cast<void*>(bump_b));
  // Alpha may have been counted up before, so its values are taken relative to a0. The calls give
  // a0, a0 + 1 and a0 + 2.
  const int a0 = bump_a();
  bump_a();
  EXPECT_EQ(bump_a(), a0 + 2);
  // An absolute value: beta's counter must be untouched so far, and alpha's three calls must not
  // have moved it.
  EXPECT_EQ(bump_b(), 1);
  // Here the library calls its own function from inside. With equal names the loader could bind
  // that call to the other library; 2 after 1, and a0 + 3 for alpha, show that it did not.
  EXPECT_EQ(beta->FindFunction<BumpFn>("sys_test_bump_inside")(), 2);
  EXPECT_EQ(alpha->FindFunction<BumpFn>("sys_test_bump_inside")(), a0 + 3);
  EXPECT_STREQ(alpha->FindFunction<NameFn>("sys_test_name")(), "alpha");
  EXPECT_STREQ(beta->FindFunction<NameFn>("sys_test_name")(), "beta");
}

TEST_F(DynlibTest, CodeInsideALibraryKnowsItsModule) {
  auto alpha = Library::Open("../alpha/alpha.dll");
  ASSERT_TRUE(alpha);
  EXPECT_STREQ(alpha->FindFunction<NameFn>("sys_test_module")(), "alpha");
  // Code outside the libraries belongs to the test program's own module.
  EXPECT_EQ(plat::sys::ModuleName(plat::sys::ThisModule()), "platform_sys_tests");
}

TEST_F(DynlibTest, ReloadedLibraryRegistersAgain) {
  {
    // The block ends this handle's life before the second Open; with both alive at once,
    // registering anew would not be put to the test.
    auto alpha = Library::Open("../alpha/alpha.dll");
    ASSERT_TRUE(alpha);
    EXPECT_STREQ(alpha->FindFunction<NameFn>("sys_test_module")(), "alpha");
  }
  auto again = Library::Open("../alpha/alpha.dll");
  ASSERT_TRUE(again);
  EXPECT_STREQ(again->FindFunction<NameFn>("sys_test_module")(), "alpha");
}

TEST_F(DynlibTest, MovedLibraryStaysLoadedOnce) {
  auto lib = Library::Open("../alpha/alpha.dll");
  ASSERT_TRUE(lib);
  Library moved = std::move(*lib);
  // A moved-from Library is empty but may still be asked: Find then gives null.
  EXPECT_FALSE(lib->loaded());
  EXPECT_TRUE(moved.loaded());
  EXPECT_NE(moved.Find("sys_test_bump"), nullptr);
  EXPECT_EQ(lib->Find("sys_test_bump"), nullptr);
}

}  // namespace
