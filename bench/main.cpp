// numbers_bench: sums the decimal-comma numbers on the first line of
// numbers_large.txt with a compiled parser, and reports the sum, the process time
// of the one parse and the throughput. Command-line arguments are ignored. A report
// that cannot be written (a full disk, a closed pipe) is an error like any other.

#include <cstdio>
#include <new>
#include <string>

#include "engine/error.h"
#include "engine/parser.h"
#include "numbers/command_line.h"
#include "numbers/errors.h"
#include "numbers/number_grammar.h"
#include "numbers/read_line.h"
#include "numbers/report.h"
#include "numbers/timing.h"

namespace {

using namespace numbers_bench;

void run_benchmark() {
  // Compiled before the input is touched, so no grammar work is measured.
  const auto numbers_parser = tabparse::make_parser(report_ok, report_fail, numbers(), kDirect);

  InputFile input = open_input("numbers_large.txt");
  const std::string line = read_first_line(input.get());
  const double seconds = timed([&] { numbers_parser(line); });
  input.reset();

  report_timing(seconds, rate_of(line.size(), seconds));
  write_out();
}

}  // namespace

int main() {
  // Fully buffered: the result line, written inside the measured run, makes no system call.
  static char stdout_buffer[4096];
  std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  numbers_cli::report_broken_pipes();
  try {
    run_benchmark();
  } catch (const tabparse::Error& error) {
    return fatal(error);
  } catch (const std::bad_alloc&) {
    return fatal(OutOfMemory());
  }
  return 0;
}
