// A library for the dynamic-library tests: every copy exports the same names.
#include <string>

#include "platform/sys/module.h"

namespace {
int counter = 0;
}

extern "C" __attribute__((visibility("default"))) int sys_test_bump() { return ++counter; }

// Calls the exported name from inside: it must reach this library's own copy even when
// another loaded library exports the same name.
extern "C" __attribute__((visibility("default"))) int sys_test_bump_inside() {
  return sys_test_bump();
}

extern "C" __attribute__((visibility("default"))) const char* sys_test_name() {
  return SYS_TEST_LIB_NAME;
}

// The module the registry gives to code inside this library.
extern "C" __attribute__((visibility("default"))) const char* sys_test_module() {
  static std::string name;
  name = plat::sys::ModuleName(plat::sys::ThisModule());
  return name.c_str();
}
