// numbers_peers' command line: it times nothing unless every form gives the total it
// was told, prints a table per line, and refuses bad arguments with a usage error.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "bench/peers/peers.h"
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

std::string all_digits(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

class PeersProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("numbers_peers_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    line_ = numbers_gen::generate({.seed = 5, .size = 50'000, .shape = numbers_gen::Shape::Mixed});
    std::ofstream(dir_ / "in.txt", std::ios::binary) << line_.text << '\n';
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Outcome run(const std::string& arguments) const {
    const std::string command = "cd '" + dir_.string() + "' && '" NUMBERS_PEERS_PATH "' " + arguments + " >out 2>err";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }

  fs::path dir_;
  numbers_gen::Line line_;
};

TEST_F(PeersProgram, TimesEveryFormAfterCheckingItsTotal) {
  const Outcome o = run("--rounds 2 mixed in.txt " + all_digits(line_.total) + " again in.txt " +
                        all_digits(line_.total));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("round 1/2 done"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("round 2/2 done"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("\nmixed: 50000 bytes, 2 rounds"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\nagain: 50000 bytes, 2 rounds"), std::string::npos) << o.out;
  for (const numbers_peers::Form& form : numbers_peers::forms())
    EXPECT_NE(o.out.find("| " + std::string(form.name) + " "), std::string::npos) << form.name;
}

TEST_F(PeersProgram, AWrongTotalStopsItBeforeAnyTiming) {
  const double wrong = line_.total + 1.0;
  const Outcome o = run("mixed in.txt " + all_digits(wrong));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.find("round"), std::string::npos) << o.err;
  for (const numbers_peers::Form& form : numbers_peers::forms())
    EXPECT_NE(o.err.find("numbers_peers: " + std::string(form.name) + " gives " + all_digits(line_.total) +
                         " on mixed, where the generator's total is " + all_digits(wrong) + "\n"),
              std::string::npos)
        << o.err;
}

TEST_F(PeersProgram, BadArgumentsAreUsageErrors) {
  for (const char* arguments : {"", "--rounds 0 mixed in.txt 1", "--rounds x mixed in.txt 1", "mixed in.txt",
                                "mixed in.txt 1,5", "mixed none.txt 1"}) {
    SCOPED_TRACE(arguments);
    const Outcome o = run(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.starts_with("numbers_peers: ")) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(run("mixed none.txt 1").err,
            "numbers_peers: cannot read none.txt: Sys_error(\"none.txt: No such file or directory\")\n");
}

}  // namespace
