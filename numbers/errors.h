#pragma once
// The errors of the benchmark program's environment. Like the engine's errors they
// print as Name("message"), or Name alone when there is no message; main turns
// each into the fatal message.

#include <string>
#include <utility>

#include "engine/error.h"

namespace numbers_bench {

// The system refused an operation on the input: its strerror text, after the
// file name and ": " when opening failed.
class SysError : public tabparse::Error {
 public:
  explicit SysError(std::string text) : Error("Sys_error", std::move(text)) {}
};

// The input holds no line at all: the file is empty.
class EndOfFile : public tabparse::Error {
 public:
  EndOfFile() : Error("End_of_file", "") {}
};

// Memory ran out, most likely while holding a long line.
class OutOfMemory : public tabparse::Error {
 public:
  OutOfMemory() : Error("Out_of_memory", "") {}
};

}  // namespace numbers_bench
