// The generator's command line: it writes the line and LF it describes, prints the
// total, and refuses bad options with a usage error.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "numbers/numbers_gen.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out, err;
};

std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class NumbersGenTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("numbers_gen_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Outcome run(const std::string& arguments) const {
    const std::string command = "cd '" + dir_.string() + "' && '" NUMBERS_GEN_PATH "' " + arguments + " >out 2>err";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }

  fs::path dir_;
};

TEST_F(NumbersGenTool, WritesTheLineAndPrintsItsTotal) {
  const Outcome o = run("--seed 9 --size 200 --shape digits --output in.txt");
  ASSERT_EQ(o.status, 0) << o.err;
  const numbers_gen::Line line = numbers_gen::generate({.seed = 9, .size = 200, .shape = numbers_gen::Shape::DigitHeavy});
  EXPECT_EQ(slurp(dir_ / "in.txt"), line.text + "\n");
  char total[128];
  std::snprintf(total, sizeof total, "expected total: %.17g (%f)\n", line.total, line.total);
  EXPECT_EQ(o.out, "wrote in.txt: 201 bytes (a line of 200 and LF), " + std::to_string(line.count) +
                       " numbers, shape digits, seed 9\n" + total);
}

TEST_F(NumbersGenTool, DefaultOutputIsTheBenchmarksInput) {
  ASSERT_EQ(run("--size 10").status, 0);
  EXPECT_EQ(fs::file_size(dir_ / "numbers_large.txt"), 11u);
}

TEST_F(NumbersGenTool, BadOptionsAreUsageErrors) {
  for (const char* arguments : {"--size", "--size -1", "--size 12x", "--seed 18446744073709551616", "--shape round",
                                "--output ''", "--colour red", "stray"}) {
    SCOPED_TRACE(arguments);
    const Outcome o = run(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.starts_with("numbers_gen: ")) << o.err;
    EXPECT_NE(o.err.find("usage: numbers_gen"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "numbers_large.txt"));
  }
}

TEST_F(NumbersGenTool, UnwritableOutputFails) {
  const Outcome o = run("--size 10 --output no/such/dir/x.txt");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "numbers_gen: cannot open no/such/dir/x.txt: No such file or directory\n");
}

}  // namespace
