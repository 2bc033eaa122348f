// A library that needs a symbol nobody provides: loading it must fail at once.
extern "C" int sys_test_nowhere(int);

extern "C" __attribute__((visibility("default"))) int sys_test_call_nowhere() {
  return sys_test_nowhere(1);
}
