// Reading the first line: the CR LF rule, the bytes kept as they are, the length
// limit at its boundary, and the errors of an empty or unreadable input.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/error.h"
#include "numbers/errors.h"
#include "numbers/read_line.h"

namespace {

using namespace std::string_literals;
using numbers_bench::read_first_line;

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// A real, seekable file holding exactly `bytes`, positioned at its start.
File file_holding(const std::string& bytes) {
  File file(std::tmpfile());
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
  std::rewind(file.get());
  return file;
}

// The line, or the printed form of the error that reading raised.
std::string outcome(std::FILE* file, std::size_t max_length) {
  try {
    return "line '" + read_first_line(file, max_length) + "'";
  } catch (const tabparse::Error& e) {
    return e.what();
  }
}

struct Case {
  std::string bytes;
  std::size_t max_length;
  std::string expected;  // "line '...'" or an error's printed form
};

const std::string kTooLong = R"(Invalid_argument("String.create"))";

TEST(ReadFirstLine, FollowsTheLineRules) {
  const std::vector<Case> cases = {
      {"12,5 34\n", 100, "line '12,5 34'"},
      {"1,5 2,25\r\n3,0\n", 100, "line '1,5 2,25'"},  // CR LF ends the line; the rest is not used
      {"1,5", 100, "line '1,5'"},                      // no LF: the whole file
      {"\n", 100, "line ''"},
      {"\r\n", 100, "line ''"},
      {"\n1,5\n", 100, "line ''"},
      {"", 100, "End_of_file"},
      // a CR stays unless it directly precedes the first LF
      {"1,5\r2,5\n", 100, "line '1,5\r2,5'"},
      {"1,5\r\r\n", 100, "line '1,5\r'"},
      {"1,5\r", 100, "line '1,5\r'"},
      {"\r", 100, "line '\r'"},
      {"\r\r", 100, "line '\r\r'"},
      // NUL and high bytes are ordinary bytes
      {"a\0b\xff\x80\n"s, 100, "line 'a\0b\xff\x80'"s},
      {"\0"s, 100, "line '\0'"s},
  };
  for (const Case& c : cases) {
    File file = file_holding(c.bytes);
    EXPECT_EQ(outcome(file.get(), c.max_length), c.expected) << "bytes '" << c.bytes << "'";
  }
}

// At the limit the line may end with LF or CR LF; any further byte is one too many,
// including a CR that turns out not to precede an LF.
TEST(ReadFirstLine, HoldsAtMostMaxLengthBytes) {
  const std::vector<Case> cases = {
      {"abc\n", 3, "line 'abc'"},
      {"abc", 3, "line 'abc'"},
      {"abc\r\n", 3, "line 'abc'"},
      {"abc\r\nmore", 3, "line 'abc'"},
      {"ab\r\n", 3, "line 'ab'"},
      {"ab\r\r\n", 3, "line 'ab\r'"},
      {"abcd", 3, kTooLong},
      {"abcd\n", 3, kTooLong},
      {"abc\r", 3, kTooLong},
      {"abc\rx\n", 3, kTooLong},
      {"abc\r\r\n", 3, kTooLong},
      {"ab\r\r\r\n", 3, kTooLong},
      {std::string(100'000, 'x'), 3, kTooLong},
      {"\n", 0, "line ''"},
      {"\r\n", 0, "line ''"},
      {"\r", 0, kTooLong},
      {"a", 0, kTooLong},
      {"", 0, "End_of_file"},
  };
  for (const Case& c : cases) {
    File file = file_holding(c.bytes);
    EXPECT_EQ(outcome(file.get(), c.max_length), c.expected) << "bytes '" << c.bytes << "' limit " << c.max_length;
  }
}

TEST(ReadFirstLine, DefaultLimitIsTheProgramsLimit) {
  EXPECT_EQ(numbers_bench::kMaxLineLength, 16'777'211u);
  File fits = file_holding(std::string(numbers_bench::kMaxLineLength, '7') + "\r\n");
  EXPECT_EQ(read_first_line(fits.get()).size(), numbers_bench::kMaxLineLength);
  File too_long = file_holding(std::string(numbers_bench::kMaxLineLength + 1, '7'));
  EXPECT_EQ(outcome(too_long.get(), numbers_bench::kMaxLineLength), kTooLong);
}

// Nothing after the line's LF is read, so a pipe whose writer stays open is not
// waited on; the same holds after the look-ahead for a CR at the limit.
TEST(ReadFirstLine, StopsRightAfterTheLineEnd) {
  for (const auto& [bytes, limit] : std::vector<std::pair<std::string, std::size_t>>{{"ab\ncd", 10}, {"ab\r\ncd", 2}}) {
    File file = file_holding(bytes);
    EXPECT_EQ(read_first_line(file.get(), limit), "ab");
    EXPECT_EQ(std::fgetc(file.get()), 'c');
  }
}

TEST(ReadFirstLine, EndlessInputFailsAtTheLimit) {
  File zeros(std::fopen("/dev/zero", "r"));
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(outcome(zeros.get(), 1000), kTooLong);
}

TEST(ReadFirstLine, ReadFailureGivesTheSystemTextAlone) {
  File directory(std::fopen(std::filesystem::temp_directory_path().c_str(), "r"));
  ASSERT_NE(directory, nullptr) << "this platform refuses to open a directory for reading";
  EXPECT_EQ(outcome(directory.get(), 100), R"(Sys_error("Is a directory"))");
}

TEST(OpenInput, FailureNamesTheFile) {
  try {
    numbers_bench::open_input("no/such/numbers_large.txt");
    FAIL() << "opened a file that does not exist";
  } catch (const numbers_bench::SysError& e) {
    EXPECT_STREQ(e.what(), R"(Sys_error("no/such/numbers_large.txt: No such file or directory"))");
  }
}

TEST(InputErrors, PrintAsNameAndQuotedText) {
  EXPECT_STREQ(numbers_bench::SysError("Permission denied").what(), R"(Sys_error("Permission denied"))");
  EXPECT_STREQ(numbers_bench::EndOfFile().what(), "End_of_file");
  EXPECT_EQ(numbers_bench::EndOfFile().name(), "End_of_file");
  EXPECT_STREQ(numbers_bench::OutOfMemory().what(), "Out_of_memory");
}

}  // namespace
