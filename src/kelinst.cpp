#include <cstdio>

int main() {
  std::fputs("kelinst: not built yet\n", stderr);
  return 1;
}
