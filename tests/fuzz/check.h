#pragma once
// How a fuzz target reports a broken property: it prints what differed and aborts,
// which libFuzzer records as a crash with the input that caused it, and which fails
// the replay test in the ordinary build.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tabparse::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void expect(bool holds, const char* what) {
  if (!holds) fail(what);
}

}  // namespace tabparse::fuzz
