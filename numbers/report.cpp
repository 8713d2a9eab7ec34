/*
 * Prints through stdio's buffer, so a failed write may surface only when write_out flushes; fatal
 * turns an error into a message and an exit status.
 */
#include "numbers/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "numbers/errors.h"
#include "numbers/number_grammar.h"

namespace numbers_bench {

void report_ok() { std::printf("Ok! Result = %f\n", total); }

void report_fail() { std::printf("fail!\n"); }

double rate_of(std::size_t bytes, double seconds) { return (static_cast<double>(bytes) / seconds) / 1048576.0; }

void report_timing(double seconds, double rate) { std::printf(" %f s, %f MB/s", seconds, rate); }

void write_out() {
  // ferror also catches an earlier write's failure, which flushing an emptied buffer would not
  // report.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) throw SysError(std::strerror(errno));
}

int fatal(const tabparse::Error& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "Fatal error: exception %s\n", error.what());  // stderr is unbuffered
  return kFatalStatus;
}

}  // namespace numbers_bench
