// numbers_stream: sums the decimal-comma numbers on the first line of a file, or of
// standard input, as numbers_bench does, but reads the line in pieces of a fixed
// size and feeds each to the parser as it arrives: the line may be of any length,
// and memory stays the same whatever it is.
//
//   numbers_stream [FILE]     (no FILE, or -: standard input)
//
// Prints what numbers_bench prints: the result line, written by the parser's
// continuation, then the seconds of process time that reading and parsing the line
// took and the rate over the bytes of the line read. Errors are numbers_bench's,
// with its message and exit status 2: a file that cannot be opened, an empty input,
// a read that fails, a report that cannot be written. Usage errors print a usage
// line and exit with status 2.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/error.h"
#include "engine/parser.h"
#include "numbers/command_line.h"
#include "numbers/errors.h"
#include "numbers/line_pieces.h"
#include "numbers/number_grammar.h"
#include "numbers/read_line.h"
#include "numbers/report.h"
#include "numbers/timing.h"

namespace {

using namespace numbers_bench;

constexpr std::size_t kPieceSize = 64 * 1024;

constexpr numbers_cli::Usage kUsage{
    "numbers_stream",
    "usage: numbers_stream [FILE]\n"
    "  sums the numbers on the first line of FILE, or of standard input when FILE is - or absent\n"};

// Up to `size` bytes from `fd`, as many as it has now: a pipe's line is summed
// while its writer keeps it open. 0 at the end of the input.
std::size_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw SysError(std::strerror(errno));
  }
}

// Reads the first line of `fd` piece by piece into one run of the parser, which
// reports the total, and stops reading once the line or the run has ended.
// Returns the bytes of the line read.
template <class Parser>
std::size_t sum_first_line(const Parser& parser, int fd) {
  static char buffer[kPieceSize];
  numbers_stream::FirstLinePieces line;
  std::size_t line_bytes = 0;
  bool any_byte = false;
  auto run = parser.start();
  // Feeds one part of the line; false once the run has ended, inside it.
  auto feed = [&](std::string_view part) {
    line_bytes += part.size();
    return !run.feed(part).has_value();
  };
  for (;;) {
    const std::size_t n = read_some(fd, buffer, sizeof buffer);
    if (n == 0) {
      if (!any_byte) throw EndOfFile();
      if (feed(line.end())) run.finish();
      return line_bytes;
    }
    any_byte = true;
    const numbers_stream::LinePart part = line.next({buffer, n});
    if (!feed(part.held) || !feed(part.bytes)) return line_bytes;
    if (part.line_ended) {
      run.finish();
      return line_bytes;
    }
  }
}

void stream(const char* name) {
  // Compiled before the input is touched, so no grammar work is measured.
  const auto parser = tabparse::make_parser(report_ok, report_fail, numbers(), kDirect);
  InputFile input;
  int fd = STDIN_FILENO;
  if (name != nullptr) {
    input = open_input(name);
    fd = ::fileno(input.get());
  }
  std::size_t line_bytes = 0;
  const double seconds = timed([&] { line_bytes = sum_first_line(parser, fd); });
  report_timing(seconds, rate_of(line_bytes, seconds));
  write_out();
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = nullptr;
  if (argc > 2) return kUsage.error("one FILE at most");
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h") {
      kUsage.print(stdout);
      return numbers_cli::output_written("numbers_stream") ? 0 : 1;
    }
    if (argument.empty()) return kUsage.error("an empty FILE name");
    if (argument.starts_with('-') && argument != "-") return kUsage.error("unknown option " + std::string(argument));
    if (argument != "-") name = argv[1];
  }
  // Fully buffered, as numbers_bench's: the result line makes no system call.
  static char stdout_buffer[4096];
  std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  numbers_cli::report_broken_pipes();
  try {
    stream(name);
  } catch (const tabparse::Error& error) {
    return fatal(error);
  } catch (const std::bad_alloc&) {
    return fatal(OutOfMemory());
  }
  return 0;
}
