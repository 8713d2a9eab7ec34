// numbers_profile PATH: writes the text that orders the generated parser's tests,
// a line of the mixed shape and its LF, the same bytes as
// `numbers_gen --size 200000 --output PATH`.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers/numbers_gen.h"

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: numbers_profile PATH\n  writes the generated numbers parser's profile text\n";
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "numbers_profile: %s\n%s",
                 argc == 2 ? (std::string("unknown option ") + argv[1]).c_str() : "one PATH", kUsage);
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
