// Every program's command line, run as a user runs it: --help, an unknown option,
// a count that is negative or too large, and a result that cannot be written (a
// full disk, a closed pipe), which must end in an error and never in success.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/numbers_program.h"

namespace {

using namespace tabparse::testing;

struct Program {
  std::string name;
  std::string path;
};

const std::vector<Program>& programs() {
  static const std::vector<Program> all = {
      {"numbers_gen", NUMBERS_GEN_PATH},     {"numbers_stream", NUMBERS_STREAM_PATH},
      {"numbers_dot", NUMBERS_DOT_PATH},     {"grammar_probe", GRAMMAR_PROBE_PATH},
      {"numbers_peers", NUMBERS_PEERS_PATH}, {"numbers_profile", NUMBERS_PROFILE_PATH},
#ifdef COUNT_DRIVER_PATH
      {"count_driver", COUNT_DRIVER_PATH},
#endif
  };
  return all;
}

std::string path_of(const std::string& name) {
  if (name == "numbers_bench") return NUMBERS_BENCH_PATH;
  for (const Program& p : programs())
    if (p.name == name) return p.path;
  ADD_FAILURE() << "no program " << name;
  return name;
}

// Within a short time and a small memory: a count taken for what it is not would
// exceed either.
class CommandLines : public NumbersProgram {
 protected:
  ChildOutcome run_briefly(const std::string& name, const std::vector<std::string>& args,
                           ChildOptions options = {}) const {
    options.patience = std::chrono::seconds(30);
    if (!kUnderAddressSanitizer) options.address_space_limit = rlim_t{1} << 30;
    return run(path_of(name), args, options);
  }
};

TEST_F(CommandLines, HelpPrintsTheUsageAndSucceeds) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    const ChildOutcome o = run_briefly(p.name, {"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.rfind("usage: " + p.name, 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(CommandLines, AnUnknownOptionIsNamed) {
  for (const Program& p : programs()) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"}, {"-x"}}) {
      SCOPED_TRACE(p.name + " " + args[0]);
      const ChildOutcome o = run_briefly(p.name, args);
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err.rfind(p.name + ": unknown option " + args[0] + "\n", 0), 0u) << o.err;
    }
  }
  // Where a value would follow: the option is still unknown, not missing its value.
  const ChildOutcome o = run_briefly("numbers_gen", {"--size", "10", "--bogus"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err.rfind("numbers_gen: unknown option --bogus\n", 0), 0u) << o.err;
}

TEST_F(CommandLines, CountsRefuseNegativesAndOverflow) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"grammar_probe", {"keywords", "-3"}, "'-3' is negative"},
      {"grammar_probe", {"list", "18446744073709551616"}, "'18446744073709551616' is too large"},
      {"grammar_probe", {"nested", "0"}, "'0' is too small (at least 1)"},
      {"grammar_probe", {"keywords", "12x"}, "'12x' is not a whole number"},
      {"numbers_gen", {"--size", "-3"}, "'-3' is negative"},
      {"numbers_gen", {"--size", "99999999999999999999"}, "'99999999999999999999' is too large"},
      {"numbers_gen", {"--seed", "-1"}, "'-1' is negative"},
      {"numbers_peers", {"--rounds", "-3", "a", "b", "1"}, "'-3' is negative"},
      {"numbers_peers", {"--rounds", "4294967297", "a", "b", "1"}, "'4294967297' is too large"},
#ifdef COUNT_DRIVER_PATH
      {"count_driver", {"engine", "mixed", "-5"}, "'-5' is negative"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.back());
    const ChildOutcome o = run_briefly(c.program, c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
}

// A full disk (/dev/full) and a pipe whose reader has gone: the program says so on
// standard error and ends with its error status.
TEST_F(CommandLines, AResultThatCannotBeWrittenIsAnError) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string full;    // standard error on a full disk ...
    std::string closed;  // ... and on a closed pipe
    int status;
  };
  const Case cases[] = {
      {"numbers_bench", {}, fatal(R"(Sys_error("No space left on device"))"), fatal(R"(Sys_error("Broken pipe"))"), 2},
      {"numbers_stream",
       {"numbers_large.txt"},
       fatal(R"(Sys_error("No space left on device"))"),
       fatal(R"(Sys_error("Broken pipe"))"),
       2},
      {"numbers_gen",
       {"--size", "100", "--output", "made.txt"},
       "numbers_gen: cannot write the output: No space left on device\n",
       "numbers_gen: cannot write the output: Broken pipe\n",
       1},
      {"numbers_dot",
       {},
       "numbers_dot: cannot write the output: No space left on device\n",
       "numbers_dot: cannot write the output: Broken pipe\n",
       1},
  };
  write_input("1,5 2,25\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const ChildOutcome full = run_briefly(c.program, c.args, {.stdout_fd = ::open("/dev/full", O_WRONLY)});
    EXPECT_EQ(full.status, c.status);
    EXPECT_EQ(full.err, c.full);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const ChildOutcome closed = run_briefly(c.program, c.args, {.stdout_fd = fds[1]});
    EXPECT_EQ(closed.status, c.status);
    EXPECT_EQ(closed.err, c.closed);
  }
}

}  // namespace
