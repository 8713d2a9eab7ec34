#pragma once
// Reading the first line of the input, as a text file reads on the platform the
// benchmark was first written for: the bytes before the first LF, without one CR
// directly before that LF. Every other byte is kept as it is: NUL, a CR elsewhere,
// 128..255. No LF at all: the line is the whole file.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace numbers_bench {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }  // a failure to close loses nothing read
};
using InputFile = std::unique_ptr<std::FILE, CloseFile>;

// Opens `name` for reading. A failure raises SysError("<name>: <strerror text>").
InputFile open_input(const std::string& name);

// The longest line the program accepts, in bytes.
inline constexpr std::size_t kMaxLineLength = 16'777'211;

// Reads from the current position of `file` up to and including the first LF, and
// no further (a pipe is not read past the line). Errors:
//   EndOfFile                        the file holds no byte;
//   SysError(strerror text)          a read fails, e.g. the file is a directory;
//   InvalidArgument("String.create") the line would hold more than max_length bytes.
// The limit holds while reading: an endless or huge input fails after max_length
// + 1 bytes, in memory bounded by the limit. The line's memory is reserved once (the
// file's size, or the limit when the size is unknown), so it is never copied to
// grow and peak memory stays near the line's length.
std::string read_first_line(std::FILE* file, std::size_t max_length = kMaxLineLength);

}  // namespace numbers_bench
