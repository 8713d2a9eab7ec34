// numbers_profile PATH: writes the text that orders the generated parser's tests,
// a line of the mixed shape and its LF, the same bytes as
// `numbers_gen --size 200000 --output PATH`.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "numbers/numbers_gen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: numbers_profile PATH\n");
    return 2;
  }
  const std::string line = numbers_gen::generate_line({.size = 200'000}) + '\n';
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "numbers_profile: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "numbers_profile: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  return 0;
}
