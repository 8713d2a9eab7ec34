#pragma once
// The handlers of the large grammars (large_grammars.h, c_lexer.h, http_heads.h):
// what they count, so that a check can tell that two forms of a run made the same
// calls, and the CallDirectly that names their types.

#include <cstdint>

#include "engine/callback.h"

namespace large {

// What the handlers count, for checking that both forms made the same calls.
struct Counts {
  std::uint64_t tokens = 0;
  std::uint64_t marked = 0;  // tokens that told which they are
  std::uint64_t hash = 0;    // of the names' letters and the marks, in order
};

struct Count {
  Counts* counts;
  void operator()() const { ++counts->tokens; }
};
struct Hash {
  Counts* counts;
  void operator()(int code) const { counts->hash = counts->hash * 31 + static_cast<std::uint64_t>(code); }
};
// A token that tells which of several it is (a reserved word): counted and hashed.
struct Mark {
  Counts* counts;
  std::uint64_t mark;
  void operator()() const {
    ++counts->tokens;
    ++counts->marked;
    counts->hash = counts->hash * 31 + mark;
  }
};
using Direct = tabparse::CallDirectly<Count, Hash, Mark>;

}  // namespace large
