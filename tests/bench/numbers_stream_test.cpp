// numbers_stream end to end: the built program reads a file or its standard input
// (a pipe, written while it reads); its standard output, standard error and exit
// status are checked exactly, against what numbers_bench gives for the same line,
// and on a line longer than numbers_bench accepts, in memory that does not grow
// with the line.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/read_line.h"
#include "tests/support/child_process.h"
#include "tests/support/numbers_program.h"

namespace {

namespace fs = std::filesystem;
using namespace tabparse::testing;

class NumbersStream : public NumbersProgram {
 protected:
  // numbers_stream with `args`, standard input from `stdin_fd` (closed here), or
  // /dev/null when it is -1.
  ChildOutcome stream(const std::vector<std::string>& args, int stdin_fd = -1) const {
    return run(NUMBERS_STREAM_PATH, args, {.stdin_fd = stdin_fd});
  }

  // numbers_stream reading from a pipe what `write` writes into it, from a thread
  // that leaves the pipe open until the program has ended, if `keep_open`.
  template <class Write>
  ChildOutcome stream_from_pipe(Write write, bool keep_open = false) const {
    // Close on exec: a program that held the write end itself would never see the pipe's end.
    int fds[2];
    int finished[2];  // closed once the program has ended
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(finished, O_CLOEXEC), 0);
    ::signal(SIGPIPE, SIG_IGN);  // a program that stops reading early makes writes fail instead
    std::thread writer([&, write_end = fds[1]] {
      write(write_end);
      char wait = 0;
      if (keep_open) static_cast<void>(::read(finished[0], &wait, 1));
      ::close(write_end);
    });
    const ChildOutcome o = stream({}, fds[0]);
    ::close(finished[1]);
    writer.join();
    ::close(finished[0]);
    return o;
  }
  // `bytes` through a pipe, in writes of `piece` bytes.
  ChildOutcome stream_from_pipe(const std::string& bytes, std::size_t piece, bool keep_open = false) const {
    return stream_from_pipe(
        [&](int fd) {
          for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) return;  // the reader has gone
          }
        },
        keep_open);
  }
};

// numbers_bench's own cases, read from a file, from standard input, and from a
// pipe written one byte at a time, which the program reads in pieces of whatever
// size the pipe holds (line_pieces_test covers every cut of a line exactly).
TEST_F(NumbersStream, PrintsTheTotalThatNumbersBenchPrints) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.what);
    write_input(c.bytes);
    expect_total(run(NUMBERS_BENCH_PATH, {}), c.total);
    expect_total(stream({input().string()}), c.total);
    expect_total(stream({"-"}, ::open(input().c_str(), O_RDONLY)), c.total);
    expect_total(stream_from_pipe(c.bytes, 1), c.total);
  }
}

// The writer keeps the pipe open after the line: the program sums the line it has
// and does not wait for the rest.
TEST_F(NumbersStream, DoesNotWaitForThePipeToClose) {
  expect_total(stream_from_pipe("1,5 2,25\n", 3, /*keep_open=*/true), 3.75);
  expect_total(stream_from_pipe("1,5 x", 5, /*keep_open=*/true), 1.5);
}

TEST_F(NumbersStream, ErrorsAreNumbersBenchs) {
  expect_fatal(stream({"numbers_large.txt"}), fatal(R"(Sys_error("numbers_large.txt: No such file or directory"))"));
  write_input("");
  expect_fatal(stream({"numbers_large.txt"}), fatal("End_of_file"));
  expect_fatal(stream({}), fatal("End_of_file"));  // standard input at its end at once
  fs::remove(input());
  fs::create_directory(input());
  expect_fatal(stream({"numbers_large.txt"}), fatal(R"(Sys_error("Is a directory"))"));
}

TEST_F(NumbersStream, UsageErrorsPrintTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a", "b"}, {"--size"}, {"-x"}, {""}}) {
    const ChildOutcome o = stream(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("usage: numbers_stream [FILE]"), std::string::npos) << o.err;
  }
  const ChildOutcome help = stream({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: numbers_stream [FILE]", 0), 0u) << help.out;
}

// A line longer than numbers_bench accepts: its total, from a file and from a
// pipe, in memory far below the line's length. The line is made by numbers_gen in
// a process of its own, and copied into the pipe in small pieces, so that this
// process stays small: a child's peak memory counts this process's from before
// the child started the program.
TEST_F(NumbersStream, LineLongerThanNumbersBenchAccepts) {
  const std::size_t length = numbers_bench::kMaxLineLength + 4096;
  const ChildOutcome made = run(NUMBERS_GEN_PATH, {"--size", std::to_string(length), "--output", input().string()});
  ASSERT_EQ(made.status, 0) << made.err;
  double total = 0;
  const std::size_t at = made.out.find("expected total: ");
  ASSERT_NE(at, std::string::npos) << made.out;
  ASSERT_EQ(std::sscanf(made.out.c_str() + at, "expected total: %lf", &total), 1) << made.out;
  ASSERT_EQ(fs::file_size(input()), length + 1);

  expect_fatal(run(NUMBERS_BENCH_PATH, {}), fatal(R"(Invalid_argument("String.create"))"));
  const ChildOutcome from_file = stream({input().string()});
  expect_total(from_file, total);
  const ChildOutcome from_pipe = stream_from_pipe([this](int fd) {
    const int file = ::open(input().c_str(), O_RDONLY);
    char buffer[50'000];
    for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;)
      if (::write(fd, buffer, static_cast<std::size_t>(n)) != n) break;
    ::close(file);
  });
  expect_total(from_pipe, total);

  RecordProperty("peak_kib_from_file", static_cast<int>(from_file.peak_kib));
  RecordProperty("peak_kib_from_pipe", static_cast<int>(from_pipe.peak_kib));
  if (kUnderAddressSanitizer) return;  // its allocator holds memory of its own
  constexpr long kBoundKib = 8 * 1024;  // half the line
  EXPECT_LT(from_file.peak_kib, kBoundKib);
  EXPECT_LT(from_pipe.peak_kib, kBoundKib);
}

}  // namespace
