// The benchmark program end to end: the built numbers_bench runs in a fresh
// directory on a prepared numbers_large.txt; its standard output, standard error,
// exit status and peak memory are checked exactly.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/numbers_gen.h"
#include "numbers/read_line.h"

// The program is built with the same flags as this test.
#if defined(__SANITIZE_ADDRESS__)
#define NUMBERS_BENCH_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUMBERS_BENCH_UNDER_ASAN 1
#endif
#endif

namespace {

#ifdef NUMBERS_BENCH_UNDER_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr uid_t kNobody = 65534;
constexpr int kCannotDropPrivileges = 125;
constexpr int kCannotRunAsNobody = 124;  // the build tree is closed to other users
constexpr auto kPatience = std::chrono::seconds(60);

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;     // exit status, or 128 + signal
  long peak_kib = 0;   // the child's peak resident memory
};

std::string result_line(double total) {
  char text[128];
  std::snprintf(text, sizeof text, "Ok! Result = %f\n", total);
  return text;
}

std::string fatal(const std::string& error) { return "Fatal error: exception " + error + "\n"; }

const std::string kTooLong = fatal(R"(Invalid_argument("String.create"))");

// Everything after the result line: a blank, seconds, the rate, and no line end.
::testing::AssertionResult is_timing_line(const std::string& text) {
  static const std::regex timing(R"( [0-9]+\.[0-9]{6} s, ([0-9]+\.[0-9]{6}|inf|-?nan) MB/s)");
  if (std::regex_match(text, timing)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not a timing line: '" << text << "'";
}

class NumbersBenchProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "numbers_bench_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Searchable by anyone, so that a run as an unprivileged user meets the file's own permissions.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path input() const { return dir_ / "numbers_large.txt"; }

  void write_input(const std::string& bytes) const {
    std::ofstream file(input(), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
  }

  // Runs the program in the directory, with arguments it must ignore. As root,
  // `as_nobody` drops to an unprivileged user first, since root is refused nothing.
  // `address_space_limit`, when not 0, caps the program's virtual memory.
  Outcome run(bool as_nobody = false, rlim_t address_space_limit = 0) const {
    const fs::path out_path = dir_ / "stdout", err_path = dir_ / "stderr";
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(out_fd, 0);
    EXPECT_GE(err_fd, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out_fd, STDOUT_FILENO);
      ::dup2(err_fd, STDERR_FILENO);
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      if (address_space_limit != 0) {
        const rlimit limit{address_space_limit, address_space_limit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
      }
      if (as_nobody && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
          ::_exit(kCannotDropPrivileges);
        if (::access(NUMBERS_BENCH_PATH, X_OK) != 0) ::_exit(kCannotRunAsNobody);
      }
      const char* argv[] = {NUMBERS_BENCH_PATH, "--seed", "1", "ignored.txt", nullptr};
      ::execv(NUMBERS_BENCH_PATH, const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::close(out_fd);
    ::close(err_fd);
    Outcome outcome;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        ADD_FAILURE() << "numbers_bench did not end within " << kPatience.count() << " s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.peak_kib = usage.ru_maxrss;
    outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    return outcome;
  }

  static std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  void expect_total(const Outcome& o, double total) const {
    const std::string expected = result_line(total);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.substr(0, expected.size()), expected);
    EXPECT_TRUE(is_timing_line(o.out.substr(std::min(expected.size(), o.out.size()))));
  }

  void expect_fatal(const Outcome& o, const std::string& message) const {
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, message);
  }

  fs::path dir_;
};

TEST_F(NumbersBenchProgram, PrintsTheFirstLinesTotalThenTheTiming) {
  struct Case {
    const char* what;
    std::string bytes;
    double total;
  };
  const std::vector<Case> cases = {
      {"a line and LF", "12,5 34\n", 12.5},
      {"worked example", "-12,5 3,25\n", -9.25},
      {"CR LF, then a line never read", "1,5 2,25\r\n3,0\n", 3.75},
      {"no line end", "1,5", 1.5},
      {"first byte LF: an empty line", "\n1,5\n", 0.0},
      {"CR LF alone", "\r\n", 0.0},
      {"CR inside the line ends the run", "1,5\r2,5\n", 1.5},
      {"CR before CR LF stays and ends the run", "1,5 2,5\r\r\n", 4.0},
      {"CR at the end of a file without LF", "1,5\r", 1.5},
      {"NUL ends the run", "1,5 2,5\0 9,0\n"s, 4.0},
      {"bytes 128..255 end the run", "1,5 \x80\xff 9,0\n", 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_input(c.bytes);
    expect_total(run(), c.total);
  }
}

TEST_F(NumbersBenchProgram, RatePrintsZeroOrNanForAnEmptyLine) {
  write_input("\n");
  const Outcome o = run();
  expect_total(o, 0.0);
  EXPECT_TRUE(o.out.ends_with(" s, 0.000000 MB/s") || o.out.ends_with("nan MB/s")) << o.out;
}

TEST_F(NumbersBenchProgram, MissingFile) {
  expect_fatal(run(), fatal(R"(Sys_error("numbers_large.txt: No such file or directory"))"));
}

TEST_F(NumbersBenchProgram, EmptyFile) {
  write_input("");
  expect_fatal(run(), fatal("End_of_file"));
}

// Opening a directory for reading succeeds here; the first read fails.
TEST_F(NumbersBenchProgram, DirectoryFailsOnRead) {
  fs::create_directory(input());
  expect_fatal(run(), fatal(R"(Sys_error("Is a directory"))"));
}

TEST_F(NumbersBenchProgram, UnreadableFile) {
  write_input("1,5\n");
  fs::permissions(input(), fs::perms::none);
  const Outcome o = run(/*as_nobody=*/true);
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
  const Outcome o = run();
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
  expect_total(run(), longest().total);
}

TEST_F(LongLines, OneByteMoreIsTooLong) {
  // The reader's own tests cover every byte pattern at the limit; here, the two kinds.
  for (const char* extra : {"7\n", "\r"}) {
    SCOPED_TRACE("extra bytes '"s + extra + "'");
    write_input(longest().text + extra);
    expect_fatal(run(), kTooLong);
  }
}

// The line's memory is reserved once: a 16 MB line costs the program about 16 MB
// more than an empty one, not twice that.
TEST_F(LongLines, PeakMemoryIsTheLineAndLittleMore) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the address sanitizer's allocator holds memory of its own";
  write_input("\n");
  const long empty_kib = run().peak_kib;
  write_input(longest().text + "\n");
  const long full_kib = run().peak_kib;
  EXPECT_LT(full_kib - empty_kib, static_cast<long>((numbers_bench::kMaxLineLength + (8u << 20)) / 1024));
}

// A line that memory cannot hold ends the program like any other error.
TEST_F(LongLines, LineBeyondMemoryIsAnError) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
  write_input(longest().text + "\n");
  expect_fatal(run(/*as_nobody=*/false, /*address_space_limit=*/rlim_t{12} << 20), fatal("Out_of_memory"));
}

TEST_F(LongLines, HugeFileWithoutLineEndFailsInBoundedMemory) {
  {
    std::ofstream create(input());
  }
  fs::resize_file(input(), std::uintmax_t{64} << 20);  // sparse: 64 MB of NUL, made at once
  const Outcome o = run();
  expect_fatal(o, kTooLong);
  EXPECT_LT(o.peak_kib, kBoundKib);
}

TEST_F(LongLines, EndlessDeviceFailsInBoundedMemory) {
  fs::create_symlink("/dev/zero", input());
  const Outcome o = run();
  expect_fatal(o, kTooLong);
  EXPECT_LT(o.peak_kib, kBoundKib);
}

}  // namespace
