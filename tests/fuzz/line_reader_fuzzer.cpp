// Fuzzes the line reader over in-memory files and pipes: the first byte gives the
// length limit (its low six bits: 0..63, small so that it is hit) and, in its next
// bit, whether the file is a pipe (whose size is unknown); the rest is the file.
// Each line read, from the first on until an error, must be the rule itself,
// applied to what the file holds after the lines before it:
//   - nothing left: End_of_file;
//   - else the bytes before the first LF (the whole rest without one), one CR
//     directly before that LF dropped;
//   - Invalid_argument("String.create") when that line is longer than the limit.
// Reading memory never fails, so Sys_error, or any other outcome, is a fault.
//
// The same file cut into pieces of limit + 1 bytes, fed to FirstLinePieces, must
// give the first line by the same rule, without the limit.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/error.h"
#include "numbers/errors.h"
#include "numbers/line_pieces.h"
#include "numbers/read_line.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"

namespace {

using tabparse::fuzz::fail;

constexpr int kMaxLines = 16;

// What reading a line from `contents` must give: the line, or the printed form of
// the error.
struct Expected {
  bool is_error;
  std::string value;
};

std::string_view line_rule(std::string_view contents) {
  std::string_view line = contents.substr(0, contents.find('\n'));
  if (line.size() < contents.size() && line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

Expected first_line_rule(std::string_view contents, std::size_t max_length) {
  if (contents.empty()) return {true, "End_of_file"};
  const std::string_view line = line_rule(contents);
  if (line.size() > max_length) return {true, "Invalid_argument(\"String.create\")"};
  return {false, std::string(line)};
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The contents as a pipe that holds them all, its writing end closed. A fuzzer's
// input is far smaller than a pipe's buffer.
File as_pipe(const std::string& contents) {
  int ends[2];
  if (pipe(ends) != 0) fail("pipe failed");
  if (write(ends[1], contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
    fail("writing to the pipe failed");
  close(ends[1]);
  File file(fdopen(ends[0], "r"));
  if (!file) fail("fdopen failed");
  return file;
}

Expected read_one(std::FILE* source, std::size_t max_length) {
  try {
    return {false, numbers_bench::read_first_line(source, max_length)};
  } catch (const numbers_bench::EndOfFile& e) {
    return {true, e.what()};
  } catch (const numbers_bench::SysError& e) {
    fail(std::string("reading memory failed: ") + e.what());
  } catch (const tabparse::InvalidArgument& e) {
    if (typeid(e) != typeid(tabparse::InvalidArgument)) fail(std::string("unexpected error ") + e.what());
    return {true, e.what()};
  }
}

void check_pieces(std::string_view contents, std::size_t piece) {
  numbers_stream::FirstLinePieces line;
  std::string got;
  for (std::size_t at = 0; at < contents.size(); at += piece) {
    const numbers_stream::LinePart part = line.next(contents.substr(at, piece));
    (got += part.held) += part.bytes;
  }
  got += line.end();
  if (got != line_rule(contents)) fail("the line in pieces of " + std::to_string(piece) + " is '" + got + "'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tabparse::fuzz::ByteReader in(data, size);
  const std::uint8_t first = in.byte();
  const std::size_t max_length = first % 64;
  const bool piped = (first & 64) != 0;
  std::string contents(in.rest());

  // glibc reads a zero-sized buffer as an empty file, so every input maps to a file.
  const File file = piped ? as_pipe(contents) : File(fmemopen(contents.data(), contents.size(), "r"));
  if (!file) fail("fmemopen failed");

  std::string_view rest = contents;
  for (int n = 0; n < kMaxLines; ++n) {
    const Expected expected = first_line_rule(rest, max_length);
    const Expected got = read_one(file.get(), max_length);
    if (got.is_error != expected.is_error || got.value != expected.value)
      fail("line " + std::to_string(n + 1) + ", limit " + std::to_string(max_length) + ": expected " +
           (expected.is_error ? "error " : "line ") + expected.value + ", got " + (got.is_error ? "error " : "line ") +
           got.value);
    if (got.is_error) break;  // a line too long leaves the file anywhere in it
    const std::size_t end = rest.find('\n');
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  check_pieces(contents, max_length + 1);
  return 0;
}
