#pragma once
// What the programs that sum a line (numbers_bench, numbers_stream) print, and the
// lines that both are checked on.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace tabparse::testing {

inline std::string result_line(double total) {
  char text[128];
  std::snprintf(text, sizeof text, "Ok! Result = %f\n", total);
  return text;
}

inline std::string fatal(const std::string& error) { return "Fatal error: exception " + error + "\n"; }

// Everything after the result line: a blank, seconds, the rate, and no line end.
inline ::testing::AssertionResult is_timing_line(const std::string& text) {
  static const std::regex timing(R"( [0-9]+\.[0-9]{6} s, ([0-9]+\.[0-9]{6}|inf|-?nan) MB/s)");
  if (std::regex_match(text, timing)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not a timing line: '" << text << "'";
}

inline void expect_total(const ChildOutcome& o, double total) {
  const std::string expected = result_line(total);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.substr(0, expected.size()), expected);
  EXPECT_TRUE(is_timing_line(o.out.substr(std::min(expected.size(), o.out.size()))));
}

inline void expect_fatal(const ChildOutcome& o, const std::string& message) {
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, message);
}

// First lines as a file holds them, and the total of each.
struct LineCase {
  const char* what;
  std::string bytes;
  double total;
};

inline const std::vector<LineCase>& line_cases() {
  using namespace std::string_literals;
  static const std::vector<LineCase> cases = {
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
  return cases;
}

// A program directory with the benchmark's input file in it.
class NumbersProgram : public ProgramDirectory {
 protected:
  std::filesystem::path input() const { return dir_ / "numbers_large.txt"; }

  void write_input(const std::string& bytes) const {
    std::ofstream file(input(), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
  }
};

}  // namespace tabparse::testing
