/*
 * Loads two modules by path and runs their copies of the control library beside the test program's
 * own copy in one process. ClashModule turns a library file into six function pointers; the test
 * starts the three copies, creates one button per module on the shared host window, and checks
 * that class names match while button values and options stay separate.
 */
#include "fixture.h"
#include "platform/sys/dynlib.h"

namespace fwtest {
namespace {

struct ClashModule {
  plat::sys::Library lib;
  int (*init)() = nullptr;
  void (*end)() = nullptr;
  unsigned (*create_button)(unsigned, unsigned, int, int) = nullptr;
  float (*value)(unsigned) = nullptr;
  void (*set_console)(int) = nullptr;
  int (*get_console)() = nullptr;

  // When the open fails, the pointers keep their null defaults, so ok() is false and the test
  // stops before calling through them.
  explicit ClashModule(const char* path) {
    auto opened = plat::sys::Library::Open(path);
    if (!opened) {
      ADD_FAILURE() << opened.error();
      return;
    }
    lib = std::move(opened).value();
    init = lib.FindFunction<int (*)()>("Clash_Init");
    end = lib.FindFunction<void (*)()>("Clash_End");
    create_button = lib.FindFunction<unsigned (*)(unsigned, unsigned, int, int)>("Clash_CreateButton");
    value = lib.FindFunction<float (*)(unsigned)>("Clash_Value");
    set_console = lib.FindFunction<void (*)(int)>("Clash_SetConsoleMode");
    get_console = lib.FindFunction<int (*)()>("Clash_GetConsoleMode");
  }
  bool ok() const { return init && end && create_button && value && set_console && get_console; }
};

using ClassNames = ControlLibrary;

TEST_F(ClassNames, TwoModulesRegisterTheSameClassesEachWithItsOwnState) {
  Host();
  ClashModule a(CLASH_A), b(CLASH_B);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  // Only the interface is exported, nothing of the library.
  EXPECT_EQ(a.lib.Find("ZR2CTL_Init"), nullptr);
  Start();  // this program's own copy too
  ASSERT_EQ(a.init(), 1);
  ASSERT_EQ(b.init(), 1);
  const unsigned ba = a.create_button(host_, 1, 10, 10);
  const unsigned bb = b.create_button(host_, 2, 40, 10);
  ASSERT_NE(ba, ui::kNoWindow);
  ASSERT_NE(bb, ui::kNoWindow);
  EXPECT_EQ(ui::GetClassName(ba), ui::GetClassName(bb));
  // Clicking a's button must leave b's at 0 and send the host a single command, with id 1.
  Click(ba);
  EXPECT_EQ(a.value(ba), 1.0f);
  EXPECT_EQ(b.value(bb), 0.0f);
  EXPECT_EQ(g_commands, (std::vector<Note>{{1, 1.0f, 0}}));
  // Options are per module.
  a.set_console(1);
  EXPECT_EQ(a.get_console(), 1);
  EXPECT_EQ(b.get_console(), 0);
  // Called directly, this reads the test program's copy.
  EXPECT_EQ(ZR2CTL_GetConsoleMode(), 0);
  ui::DestroyWindow(ba);
  ui::DestroyWindow(bb);
  a.end();
  b.end();
  EXPECT_TRUE(ZR2CTL_IsActive());
}

}  // namespace
}  // namespace fwtest
