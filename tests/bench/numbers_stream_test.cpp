// numbers_stream end to end: the built program reads a file or its standard input
// (a pipe, written while it reads); its standard output, standard error and exit
// status are checked exactly, against what numbers_bench gives for the same line,
// and on a line longer than numbers_bench accepts, in memory that does not grow
// with the line.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

#include "numbers/read_line.h"

#if defined(__SANITIZE_ADDRESS__)
#define NUMBERS_STREAM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUMBERS_STREAM_UNDER_ASAN 1
#endif
#endif

namespace {

#ifdef NUMBERS_STREAM_UNDER_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr auto kPatience = std::chrono::seconds(120);

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;    // exit status, or 128 + signal
  long peak_kib = 0;  // the child's peak resident memory
};

std::string result_line(double total) {
  char text[128];
  std::snprintf(text, sizeof text, "Ok! Result = %f\n", total);
  return text;
}

std::string fatal(const std::string& error) { return "Fatal error: exception " + error + "\n"; }

::testing::AssertionResult is_timing_line(const std::string& text) {
  static const std::regex timing(R"( [0-9]+\.[0-9]{6} s, ([0-9]+\.[0-9]{6}|inf|-?nan) MB/s)");
  if (std::regex_match(text, timing)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not a timing line: '" << text << "'";
}

class NumbersStream : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "numbers_stream_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // numbers_bench's input, which numbers_stream is given too.
  fs::path input() const { return dir_ / "numbers_large.txt"; }

  void write_input(const std::string& bytes) const {
    std::ofstream file(input(), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
  }

  // Runs `program` with `args` in the directory, standard input from `stdin_fd`
  // (closed here), or /dev/null when it is -1.
  Outcome run(const char* program, const std::vector<std::string>& args, int stdin_fd = -1) const {
    const fs::path out_path = dir_ / "stdout", err_path = dir_ / "stderr";
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (stdin_fd < 0) stdin_fd = ::open("/dev/null", O_RDONLY);
    std::vector<const char*> argv{program};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(stdin_fd, STDIN_FILENO);
      ::dup2(out_fd, STDOUT_FILENO);
      ::dup2(err_fd, STDERR_FILENO);
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      ::execv(program, const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(stdin_fd);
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
        ADD_FAILURE() << program << " did not end within " << kPatience.count() << " s";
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

  Outcome stream(const std::vector<std::string>& args, int stdin_fd = -1) const {
    return run(NUMBERS_STREAM_PATH, args, stdin_fd);
  }

  // numbers_stream reading from a pipe what `write` writes into it, from a thread
  // that leaves the pipe open until the program has ended, if `keep_open`.
  template <class Write>
  Outcome stream_from_pipe(Write write, bool keep_open = false) const {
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
    const Outcome o = stream({}, fds[0]);
    ::close(finished[1]);
    writer.join();
    ::close(finished[0]);
    return o;
  }
  // `bytes` through a pipe, in writes of `piece` bytes.
  Outcome stream_from_pipe(const std::string& bytes, std::size_t piece, bool keep_open = false) const {
    return stream_from_pipe(
        [&](int fd) {
          for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) return;  // the reader has gone
          }
        },
        keep_open);
  }

  static std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  static void expect_total(const Outcome& o, double total) {
    const std::string expected = result_line(total);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.substr(0, expected.size()), expected);
    EXPECT_TRUE(is_timing_line(o.out.substr(std::min(expected.size(), o.out.size()))));
  }

  static void expect_fatal(const Outcome& o, const std::string& message) {
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, message);
  }

  fs::path dir_;
};

// numbers_bench's own cases, read from a file, from standard input, and from a
// pipe written one byte at a time, which the program reads in pieces of whatever
// size the pipe holds (line_pieces_test covers every cut of a line exactly).
TEST_F(NumbersStream, PrintsTheTotalThatNumbersBenchPrints) {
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
    const Outcome o = stream(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("usage: numbers_stream [FILE]"), std::string::npos) << o.err;
  }
  const Outcome help = stream({"--help"});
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
  const Outcome made = run(NUMBERS_GEN_PATH, {"--size", std::to_string(length), "--output", input().string()});
  ASSERT_EQ(made.status, 0) << made.err;
  double total = 0;
  const std::size_t at = made.out.find("expected total: ");
  ASSERT_NE(at, std::string::npos) << made.out;
  ASSERT_EQ(std::sscanf(made.out.c_str() + at, "expected total: %lf", &total), 1) << made.out;
  ASSERT_EQ(fs::file_size(input()), length + 1);

  expect_fatal(run(NUMBERS_BENCH_PATH, {}), fatal(R"(Invalid_argument("String.create"))"));
  const Outcome from_file = stream({input().string()});
  expect_total(from_file, total);
  const Outcome from_pipe = stream_from_pipe([this](int fd) {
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
