#pragma once
// Runs a built program in a child process, as a user would from a shell, and
// collects what it wrote, how it ended and its peak memory.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tabparse::testing {

// The sanitizers' allocators hold memory of their own, so figures of memory are
// not the program's under them. The programs are built with the same flags as the
// tests that run them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// Statuses of a child that could not become what was asked of it.
inline constexpr int kCannotDropPrivileges = 125;
inline constexpr int kCannotRunAsNobody = 124;  // the build tree is closed to other users

struct ChildOutcome {
  std::string out;
  std::string err;
  int status = -1;    // exit status, or 128 + signal
  long peak_kib = 0;  // the child's peak resident memory
};

struct ChildOptions {
  std::filesystem::path dir{};  // the working directory; standard output and error are collected there
  int stdin_fd = -1;          // closed here; -1: /dev/null
  int stdout_fd = -1;         // closed here; -1: collected into `out`
  bool as_nobody = false;     // as root, drop to an unprivileged user first: root is refused nothing
  rlim_t address_space_limit = 0;  // when not 0, caps the child's virtual memory
  std::chrono::seconds patience{120};
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs `program` with `args`; a child that outlives the patience is killed, and
// the test fails.
inline ChildOutcome run_program(const std::string& program, const std::vector<std::string>& args,
                                const ChildOptions& options) {
  constexpr uid_t kNobody = 65534;
  const std::filesystem::path out_path = options.dir / "stdout", err_path = options.dir / "stderr";
  const int out_fd = options.stdout_fd >= 0 ? options.stdout_fd
                                            : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int in_fd = options.stdin_fd >= 0 ? options.stdin_fd : ::open("/dev/null", O_RDONLY);
  EXPECT_GE(out_fd, 0);
  EXPECT_GE(err_fd, 0);
  std::vector<const char*> argv{program.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_fd, STDIN_FILENO);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever the test ignores
    if (::chdir(options.dir.c_str()) != 0) ::_exit(126);
    if (options.address_space_limit != 0) {
      const rlimit limit{options.address_space_limit, options.address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    if (options.as_nobody && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(kCannotDropPrivileges);
      if (::access(program.c_str(), X_OK) != 0) ::_exit(kCannotRunAsNobody);
    }
    ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  ::close(in_fd);
  ::close(out_fd);
  ::close(err_fd);
  ChildOutcome outcome;
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + options.patience;
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      ADD_FAILURE() << program << " did not end within " << options.patience.count() << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.peak_kib = usage.ru_maxrss;
  if (options.stdout_fd < 0) outcome.out = slurp(out_path);
  outcome.err = slurp(err_path);
  return outcome;
}

// A fresh directory for the programs a test runs, removed with everything in it
// when the test ends. Searchable by anyone, so that a run as an unprivileged user
// meets the permissions of the files in it.
class ProgramDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tabparse_program_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    namespace fs = std::filesystem;
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  ChildOutcome run(const std::string& program, const std::vector<std::string>& args, ChildOptions options = {}) const {
    options.dir = dir_;
    return run_program(program, args, options);
  }

  std::filesystem::path dir_;
};

}  // namespace tabparse::testing
