#include <cstdio>

int main() {
  std::puts("deskora: the program's start-up is not built yet.");
  return 0;
}
