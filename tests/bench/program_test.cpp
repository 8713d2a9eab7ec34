// The benchmark program end to end: the built numbers_bench runs in a fresh
// directory on a prepared numbers_large.txt; its standard output, standard error,
// exit status and peak memory are checked exactly.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/numbers_gen.h"
#include "numbers/read_line.h"
#include "tests/support/child_process.h"
#include "tests/support/numbers_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace tabparse::testing;

const std::string kTooLong = fatal(R"(Invalid_argument("String.create"))");

class NumbersBenchProgram : public NumbersProgram {
 protected:
  // Runs the program in the directory, with arguments it must ignore.
  ChildOutcome run_bench(ChildOptions options = {}) const {
    options.patience = std::chrono::seconds(60);
    return run(NUMBERS_BENCH_PATH, {"--seed", "1", "ignored.txt"}, options);
  }
};

TEST_F(NumbersBenchProgram, PrintsTheFirstLinesTotalThenTheTiming) {
  for (const LineCase& c : line_cases()) {
    SCOPED_TRACE(c.what);
    write_input(c.bytes);
    expect_total(run_bench(), c.total);
  }
}

TEST_F(NumbersBenchProgram, RatePrintsZeroOrNanForAnEmptyLine) {
  write_input("\n");
  const ChildOutcome o = run_bench();
  expect_total(o, 0.0);
  EXPECT_TRUE(o.out.ends_with(" s, 0.000000 MB/s") || o.out.ends_with("nan MB/s")) << o.out;
}

TEST_F(NumbersBenchProgram, MissingFile) {
  expect_fatal(run_bench(), fatal(R"(Sys_error("numbers_large.txt: No such file or directory"))"));
}

TEST_F(NumbersBenchProgram, EmptyFile) {
  write_input("");
  expect_fatal(run_bench(), fatal("End_of_file"));
}

// Opening a directory for reading succeeds here; the first read fails.
TEST_F(NumbersBenchProgram, DirectoryFailsOnRead) {
  fs::create_directory(input());
  expect_fatal(run_bench(), fatal(R"(Sys_error("Is a directory"))"));
}

TEST_F(NumbersBenchProgram, UnreadableFile) {
  write_input("1,5\n");
  fs::permissions(input(), fs::perms::none);
  const ChildOutcome o = run_bench({.as_nobody = true});
  if (o.status == kCannotDropPrivileges) GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
  if (o.status == kCannotRunAsNobody)
    GTEST_SKIP() << "the unprivileged user cannot reach " NUMBERS_BENCH_PATH " (a checkout closed to other users)";
  expect_fatal(o, fatal(R"(Sys_error("numbers_large.txt: Permission denied"))"));
}

// The same bytes a writer delivers through a pipe that it keeps open: the program
// reads its line and does not wait for the end of the pipe.
TEST_F(NumbersBenchProgram, NamedPipeDeliversALine) {
  ASSERT_EQ(::mkfifo(input().c_str(), 0644), 0);
  const int writer = ::open(input().c_str(), O_RDWR);  // Linux: does not wait for a reader
  ASSERT_GE(writer, 0);
  const std::string bytes = "1,5 2,25\r\n3,0\n";
  ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const ChildOutcome o = run_bench();
  ::close(writer);
  expect_total(o, 3.75);
}

// The large inputs share one generated line of exactly the longest length.
class LongLines : public NumbersBenchProgram {
 protected:
  static const numbers_gen::Line& longest() {
    static const numbers_gen::Line line = numbers_gen::generate({.size = numbers_bench::kMaxLineLength});
    return line;
  }
  // A bound on memory that no bounded reader comes near, and an unbounded one passes.
  static constexpr long kBoundKib = static_cast<long>((numbers_bench::kMaxLineLength + (64u << 20)) / 1024);
};

// Ended by CR LF, the file holds one byte more than the limit, yet the line does not.
TEST_F(LongLines, LongestLineIsRead) {
  write_input(longest().text + "\r\n");
  expect_total(run_bench(), longest().total);
}

TEST_F(LongLines, OneByteMoreIsTooLong) {
  // The reader's own tests cover every byte pattern at the limit; here, the two kinds.
  for (const char* extra : {"7\n", "\r"}) {
    SCOPED_TRACE("extra bytes '"s + extra + "'");
    write_input(longest().text + extra);
    expect_fatal(run_bench(), kTooLong);
  }
}

// The line's memory is reserved once: a 16 MB line costs the program about 16 MB
// more than an empty one, not twice that.
TEST_F(LongLines, PeakMemoryIsTheLineAndLittleMore) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the address sanitizer's allocator holds memory of its own";
  write_input("\n");
  const long empty_kib = run_bench().peak_kib;
  write_input(longest().text + "\n");
  const long full_kib = run_bench().peak_kib;
  EXPECT_LT(full_kib - empty_kib, static_cast<long>((numbers_bench::kMaxLineLength + (8u << 20)) / 1024));
}

// A line that memory cannot hold ends the program like any other error.
TEST_F(LongLines, LineBeyondMemoryIsAnError) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
  write_input(longest().text + "\n");
  expect_fatal(run_bench({.address_space_limit = rlim_t{12} << 20}), fatal("Out_of_memory"));
}

TEST_F(LongLines, HugeFileWithoutLineEndFailsInBoundedMemory) {
  {
    std::ofstream create(input());
  }
  fs::resize_file(input(), std::uintmax_t{64} << 20);  // sparse: 64 MB of NUL, made at once
  const ChildOutcome o = run_bench();
  expect_fatal(o, kTooLong);
  if (!kUnderAddressSanitizer) {  // its allocator holds memory of its own
    EXPECT_LT(o.peak_kib, kBoundKib);
  }
}

TEST_F(LongLines, EndlessDeviceFailsInBoundedMemory) {
  fs::create_symlink("/dev/zero", input());
  const ChildOutcome o = run_bench();
  expect_fatal(o, kTooLong);
  if (!kUnderAddressSanitizer) {  // its allocator holds memory of its own
    EXPECT_LT(o.peak_kib, kBoundKib);
  }
}

}  // namespace
