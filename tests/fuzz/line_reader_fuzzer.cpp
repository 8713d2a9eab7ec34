// Fuzzes the line reader over in-memory files: the first byte gives the length
// limit (0..63, small so that it is hit), the rest is the file. The result must be
// the rule itself:
//   - an empty file: End_of_file;
//   - else the bytes before the first LF (the whole file without one), one CR
//     directly before that LF dropped;
//   - Invalid_argument("String.create") when that line is longer than the limit.
// Reading memory never fails, so Sys_error, or any other outcome, is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/error.h"
#include "numbers/errors.h"
#include "numbers/read_line.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"

namespace {

using tabparse::fuzz::fail;

// What reading the first line of `contents` must give: the line, or the printed
// form of the error.
struct Expected {
  bool is_error;
  std::string value;
};

Expected first_line_rule(std::string_view contents, std::size_t max_length) {
  if (contents.empty()) return {true, "End_of_file"};
  std::string_view line = contents.substr(0, contents.find('\n'));
  if (line.size() < contents.size() && line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() > max_length) return {true, "Invalid_argument(\"String.create\")"};
  return {false, std::string(line)};
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tabparse::fuzz::ByteReader in(data, size);
  const std::size_t max_length = static_cast<std::size_t>(in.below(64));
  std::string contents(in.rest());
  const Expected expected = first_line_rule(contents, max_length);

  // glibc reads a zero-sized buffer as an empty file, so every input maps to a file.
  const std::unique_ptr<std::FILE, FileCloser> file(fmemopen(contents.data(), contents.size(), "r"));
  if (!file) fail("fmemopen failed");
  std::FILE* source = file.get();

  Expected got;
  try {
    got = {false, numbers_bench::read_first_line(source, max_length)};
  } catch (const numbers_bench::EndOfFile& e) {
    got = {true, e.what()};
  } catch (const numbers_bench::SysError& e) {
    fail(std::string("reading memory failed: ") + e.what());
  } catch (const tabparse::InvalidArgument& e) {
    if (typeid(e) != typeid(tabparse::InvalidArgument)) fail(std::string("unexpected error ") + e.what());
    got = {true, e.what()};
  }
  if (got.is_error != expected.is_error || got.value != expected.value)
    fail("limit " + std::to_string(max_length) + ": expected " + (expected.is_error ? "error " : "line ") +
         expected.value + ", got " + (got.is_error ? "error " : "line ") + got.value);
  return 0;
}
