#pragma once
// What the programs of the numbers job share on their command lines: counts read
// whole and checked, and the end of standard output checked, so that a result that
// cannot be written ends a program with an error rather than a silent success.

#include <charconv>
#include <concepts>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace numbers_cli {

// The exit status of a usage error.
inline constexpr int kUsageError = 2;

// A program's usage, whole lines from "usage: <program> ...": on standard output
// for --help, on standard error after a usage error.
struct Usage {
  const char* program;
  const char* text;

  void print(std::FILE* to) const { std::fputs(text, to); }
  // "<program>: <why>" and the usage, on standard error; returns kUsageError.
  int error(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    print(stderr);
    return kUsageError;
  }
};

// An option: '-' and a letter or another '-'. "-3" is a negative number, which a
// count refuses as such, and "-" alone names standard input.
inline bool is_option(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

// `text` as a count from `min` to `max`: decimal digits and nothing else. Otherwise
// nothing, and `why` says what is wrong ("'-3' is negative").
template <std::unsigned_integral T>
std::optional<T> parse_count(std::string_view text, std::string& why, T min = 0,
                             T max = std::numeric_limits<T>::max()) {
  // Appended: g++ 12 at -O3 warns (-Wrestrict) about "'" + std::string(text), a false positive.
  std::string quoted(1, '\'');
  quoted.append(text).push_back('\'');
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) {
    const bool negative = text.size() > 1 && text[0] == '-' &&
                          text.find_first_not_of("0123456789", 1) == std::string_view::npos;
    why = quoted + (negative ? " is negative" : " is not a whole number");
    return std::nullopt;
  }
  T value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range || value > max) {
    why = quoted + " is too large (at most " + std::to_string(max) + ")";
    return std::nullopt;
  }
  if (value < min) {
    why = quoted + " is too small (at least " + std::to_string(min) + ")";
    return std::nullopt;
  }
  return value;
}

// A write to a closed pipe fails with EPIPE, which a program reports, instead of
// ending the process silently with SIGPIPE.
void report_broken_pipes();

// Writes out what standard output holds. When it cannot be written (a full disk,
// a closed pipe), says so on standard error as "<program>: cannot write the output:
// <system's text>" and returns false.
bool output_written(std::string_view program);

}  // namespace numbers_cli
