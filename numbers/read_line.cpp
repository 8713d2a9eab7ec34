#include "numbers/read_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/error.h"
#include "numbers/errors.h"

namespace numbers_bench {

namespace {

[[noreturn]] void throw_read_error() { throw SysError(std::strerror(errno)); }

[[noreturn]] void throw_too_long() { throw tabparse::InvalidArgument("String.create"); }

// What the line can hold at most: the bytes left in a regular file, else (a pipe, a
// device) the limit itself. Reserving it all at once means the line never grows by
// copying; the pages that it does not fill are never touched, so they cost address
// space, not memory.
std::size_t room_needed(std::FILE* file, std::size_t max_length) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return max_length;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0) throw_read_error();
  // A device reports no size (its end is its start); a regular file's may change
  // while it is read, so this stays a hint.
  if (end <= here) return max_length;
  return std::min(static_cast<std::size_t>(end - here), max_length);
}

// The byte after a CR that would be one byte too many: only an LF makes that CR
// the line's end rather than part of it.
bool next_is_lf(std::FILE* file) {
  const int c = std::getc(file);
  if (c == EOF && std::ferror(file)) throw_read_error();
  return c == '\n';
}

}  // namespace

InputFile open_input(const std::string& name) {
  // On this platform text and binary modes read alike, so the CR LF rule is read_first_line's.
  InputFile file(std::fopen(name.c_str(), "r"));
  if (!file) throw SysError(name + ": " + std::strerror(errno));
  return file;
}

std::string read_first_line(std::FILE* file, std::size_t max_length) {
  std::string line;
  line.reserve(room_needed(file, max_length));
  for (;;) {
    const int c = std::getc(file);
    if (c == EOF) {
      if (std::ferror(file)) throw_read_error();
      if (line.empty()) throw EndOfFile();  // every byte read is in the line, so none was read
      return line;
    }
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (line.size() == max_length) {
      if (c == '\r' && next_is_lf(file)) return line;
      throw_too_long();
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace numbers_bench
