// numbers_peers' command line: it times nothing unless every form gives the total it
// was told, prints a table per line, and refuses bad arguments with a usage error.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/peers/peers.h"
#include "numbers/numbers_gen.h"
#include "tests/support/child_process.h"

namespace {

using tabparse::testing::ChildOutcome;

// Seventeen significant digits bring any double back unchanged when the text is read again, so the
// program can compare the total it is told exactly. The longest such text, with sign, point and
// exponent, has 24 characters and fits the buffer.
std::string all_digits(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

class PeersProgram : public tabparse::testing::ProgramDirectory {
 protected:
  void SetUp() override {
    ProgramDirectory::SetUp();
    line_ = numbers_gen::generate({.seed = 5, .size = 50'000, .shape = numbers_gen::Shape::Mixed});
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before a test starts the program. The line end is not part of line_.text,
    // which is why the tests expect 50000 bytes and not 50001.
    std::ofstream(dir_ / "in.txt", std::ios::binary) << line_.text << '\n';
  }

  ChildOutcome peers(const std::vector<std::string>& args) const { return run(NUMBERS_PEERS_PATH, args); }

  numbers_gen::Line line_;
};

TEST_F(PeersProgram, TimesEveryFormAfterCheckingItsTotal) {
  // The same file and total are given twice under different names, so the two headings show that
  // each group of name, file and total gets its own table.
  const ChildOutcome o =
      peers({"--rounds", "2", "mixed", "in.txt", all_digits(line_.total), "again", "in.txt", all_digits(line_.total)});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("round 1/2 done"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("round 2/2 done"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("\nmixed: 50000 bytes, 2 rounds"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\nagain: 50000 bytes, 2 rounds"), std::string::npos) << o.out;
  // This searches the whole output, so it shows that a form has a row somewhere, not that both
  // tables have one.
  for (const numbers_peers::Form& form : numbers_peers::forms())
    EXPECT_NE(o.out.find("| " + std::string(form.name) + " "), std::string::npos) << form.name;
}

TEST_F(PeersProgram, AWrongTotalStopsItBeforeAnyTiming) {
  // The total must be small enough for 1.0 to change it: from 2^53 upwards the sum could round
  // back to the same double.
  const double wrong = line_.total + 1.0;
  const ChildOutcome o = peers({"mixed", "in.txt", all_digits(wrong)});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  // Progress lines such as "round 1/2 done" contain this word, so its absence shows that no round
  // was finished.
  EXPECT_EQ(o.err.find("round"), std::string::npos) << o.err;
  // A message is expected for every form, so the program must go on checking after the first
  // mismatch.
  for (const numbers_peers::Form& form : numbers_peers::forms())
    EXPECT_NE(o.err.find("numbers_peers: " + std::string(form.name) + " gives " + all_digits(line_.total) +
                         " on mixed, where the generator's total is " + all_digits(wrong) + "\n"),
              std::string::npos)
        << o.err;
}

TEST_F(PeersProgram, BadArgumentsAreUsageErrors) {
  // In order: nothing at all, zero rounds, rounds that are no number, a missing total, a total
  // with a decimal comma, and a file that does not exist. The last is also a usage error, status
  // 2, unlike the wrong total's status 1.
  const std::vector<std::vector<std::string>> cases = {{},
                                                        {"--rounds", "0", "mixed", "in.txt", "1"},
                                                        {"--rounds", "x", "mixed", "in.txt", "1"},
                                                        {"mixed", "in.txt"},
                                                        {"mixed", "in.txt", "1,5"},
                                                        {"mixed", "none.txt", "1"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args.back());
    const ChildOutcome o = peers(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.starts_with("numbers_peers: ")) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(peers({"mixed", "none.txt", "1"}).err,
            "numbers_peers: cannot read none.txt: Sys_error(\"none.txt: No such file or directory\")\n");
}

}  // namespace
