#include <cstdio>

int main() {
  std::fputs("kelpack: not built yet\n", stderr);
  return 1;
}
