// The generator's command line: it writes the line and LF it describes, prints the
// total, and refuses bad options with a usage error.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/numbers_gen.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using tabparse::testing::ChildOutcome;
using tabparse::testing::slurp;

class NumbersGenTool : public tabparse::testing::ProgramDirectory {
 protected:
  ChildOutcome gen(const std::vector<std::string>& args) const { return run(NUMBERS_GEN_PATH, args); }
};

TEST_F(NumbersGenTool, WritesTheLineAndPrintsItsTotal) {
  const ChildOutcome o = gen({"--seed", "9", "--size", "200", "--shape", "digits", "--output", "in.txt"});
  ASSERT_EQ(o.status, 0) << o.err;
  // The same seed, size and shape generated in this process, so the tool's file, count and total
  // are checked against the library's own.
  const numbers_gen::Line line = numbers_gen::generate({.seed = 9, .size = 200, .shape = numbers_gen::Shape::DigitHeavy});
  EXPECT_EQ(slurp(dir_ / "in.txt"), line.text + "\n");
  char total[128];
  // 17 significant digits tell any two different doubles apart, so comparing the text also catches
  // a total that is off in its last bit.
  std::snprintf(total, sizeof total, "expected total: %.17g (%f)\n", line.total, line.total);
  EXPECT_EQ(o.out, "wrote in.txt: 201 bytes (a line of 200 and LF), " + std::to_string(line.count) +
                       " numbers, shape digits, seed 9\n" + total);
}

TEST_F(NumbersGenTool, DefaultOutputIsTheBenchmarksInput) {
  ASSERT_EQ(gen({"--size", "10"}).status, 0);
  // Without --output the file gets this name; 11 is the 10-byte line plus its LF.
  EXPECT_EQ(fs::file_size(dir_ / "numbers_large.txt"), 11u);
}

TEST_F(NumbersGenTool, BadOptionsAreUsageErrors) {
  // In order: a missing value, a negative, trailing letters, 2^64 (one more than a 64-bit seed
  // holds), an unknown shape, an empty file name, an unknown option and a stray argument.
  const std::vector<std::vector<std::string>> cases = {
      {"--size"},           {"--size", "-1"},     {"--size", "12x"}, {"--seed", "18446744073709551616"},
      {"--shape", "round"}, {"--output", ""}, {"--colour", "red"}, {"stray"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    const ChildOutcome o = gen(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.starts_with("numbers_gen: ")) << o.err;
    EXPECT_NE(o.err.find("usage: numbers_gen"), std::string::npos);
    // Options are refused before the default output is created. The cases share one directory, so
    // a file left by one would fail the later ones too.
    EXPECT_FALSE(fs::exists(dir_ / "numbers_large.txt"));
  }
}

TEST_F(NumbersGenTool, UnwritableOutputFails) {
  const ChildOutcome o = gen({"--size", "10", "--output", "no/such/dir/x.txt"});
  // Status 1 sets a failure to write apart from a usage error, which ends with 2.
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "numbers_gen: cannot open no/such/dir/x.txt: No such file or directory\n");
}

}  // namespace
