/*
 * Makes a failed write to standard output visible to the program.
 */
#include "numbers/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace numbers_cli {

void report_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

bool output_written(std::string_view program) {
  // ferror also catches a write that failed before this flush.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  // Saved before fprintf can change errno.
  const int error = errno;
  std::fprintf(stderr, "%.*s: cannot write the output: %s\n", static_cast<int>(program.size()), program.data(),
               std::strerror(error));
  return false;
}

}  // namespace numbers_cli
