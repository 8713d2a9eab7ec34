// numbers_gen: writes an input file for numbers_bench and prints the total that
// the benchmark must report for it.
//
//   numbers_gen [--seed N] [--size BYTES] [--shape mixed|digits|short] [--output PATH]

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "numbers/command_line.h"
#include "numbers/numbers_gen.h"

namespace {

// Covers a line that cannot be generated, an output file that cannot be opened or written, and a
// report that does not reach stdout; usage errors return what kUsage.error gives instead.
constexpr int kWriteError = 1;

constexpr numbers_cli::Usage kUsage{
    "numbers_gen",
    "usage: numbers_gen [--seed N] [--size BYTES] [--shape mixed|digits|short] [--output PATH]\n"
    "  writes one line of BYTES bytes (default 16000000) and a line end to PATH\n"
    "  (default numbers_large.txt), and prints the total a run over it gives\n"};

}  // namespace

int main(int argc, char** argv) {
  numbers_cli::report_broken_pipes();
  numbers_gen::Options options;
  std::string output = "numbers_large.txt";

  // Options apply left to right, so a repeated one keeps its last value, and --help counts only if
  // no earlier argument was an error.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      kUsage.print(stdout);
      return numbers_cli::output_written("numbers_gen") ? 0 : kWriteError;
    }
    // Checked before the value is looked for, so an unknown option in last place is reported as
    // unknown, not as missing its value.
    if (option != "--seed" && option != "--size" && option != "--shape" && option != "--output")
      return kUsage.error((option.starts_with("-") ? "unknown option " : "unexpected argument ") + option);
    if (i + 1 >= argc) return kUsage.error("missing value for " + option);
    // Takes the next argument whatever it looks like: `--output --seed` names a file "--seed".
    const std::string_view value = argv[++i];
    std::string why;
    if (option == "--seed") {
      const auto seed = numbers_cli::parse_count<std::uint64_t>(value, why);
      if (!seed) return kUsage.error("--seed needs a number from 0 to 2^64-1: " + why);
      options.seed = *seed;
    } else if (option == "--size") {
      const auto size = numbers_cli::parse_count<std::size_t>(value, why);
      if (!size) return kUsage.error("--size needs a byte count: " + why);
      options.size = *size;
    } else if (option == "--shape") {
      const auto shape = numbers_gen::parse_shape(value);
      if (!shape) return kUsage.error("--shape needs mixed, digits or short, not '" + std::string(value) + "'");
      options.shape = *shape;
    } else {
      if (value.empty()) return kUsage.error("--output needs a path");
      output = value;
    }
  }

  numbers_gen::Line line;
  try {
    line = numbers_gen::generate(options);
  } catch (const std::exception& e) {  // a size beyond what memory holds
    std::fprintf(stderr, "numbers_gen: cannot make a line of %zu bytes: %s\n", options.size, e.what());
    return kWriteError;
  }

  // Opening with "wb" empties an existing file, so this waits until the arguments are valid and
  // the line is in memory; a failure before here leaves the old file as it was.
  std::FILE* file = std::fopen(output.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "numbers_gen: cannot open %s: %s\n", output.c_str(), std::strerror(errno));
    return kWriteError;
  }
  const bool written = std::fwrite(line.text.data(), 1, line.text.size(), file) == line.text.size() &&
                       std::fputc('\n', file) != EOF;
  // Saved now because fclose may overwrite errno before the message is built.
  const int write_errno = errno;
  // fclose comes first in the condition so that the file is closed even after a failed write. It
  // also flushes buffered bytes, so a full disk may show up only here.
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "numbers_gen: cannot write %s: %s\n", output.c_str(),
                 std::strerror(written ? errno : write_errno));
    return kWriteError;
  }

  const std::string_view shape = numbers_gen::shape_name(options.shape);
  std::printf("wrote %s: %zu bytes (a line of %zu and LF), %zu numbers, shape %.*s, seed %llu\n", output.c_str(),
              line.text.size() + 1, line.text.size(), line.count, static_cast<int>(shape.size()), shape.data(),
              static_cast<unsigned long long>(options.seed));
  // 17 significant digits identify a double exactly, while %f rounds to six decimals: 0.1 prints
  // as 0.10000000000000001 (0.100000).
  std::printf("expected total: %.17g (%f)\n", line.total, line.total);
  return numbers_cli::output_written("numbers_gen") ? 0 : kWriteError;
}
