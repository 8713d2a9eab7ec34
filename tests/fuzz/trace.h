#pragma once
// Handlers for fuzzed grammars: each one records its calls, in order, in a trace
// shared by all of them, so that two runs can be compared call for call.

#include <memory>
#include <string>
#include <vector>

#include "engine/callback.h"

namespace tabparse::fuzz {

struct Call {
  int handler;  // which recorder was called
  int code;     // the character a CharHandler received; -1 for a Handler
  friend bool operator==(const Call&, const Call&) = default;
};

using Trace = std::vector<Call>;

struct Recorders {
  std::shared_ptr<Trace> trace = std::make_shared<Trace>();
  std::vector<Handler> handlers;
  std::vector<CharHandler> char_handlers;
};

inline Recorders make_recorders() {
  constexpr int kEach = 4;
  Recorders r;
  for (int id = 0; id < kEach; ++id) {
    // Names built by appending: g++ 12 at -O3 warns (-Wrestrict) about
    // `"h" + std::to_string(id)` inside the standard library, a false positive.
    std::string number = std::to_string(id);
    r.handlers.emplace_back([trace = r.trace, id] { trace->push_back({id, -1}); }, std::string("h").append(number));
    r.char_handlers.emplace_back([trace = r.trace, id](int code) { trace->push_back({kEach + id, code}); },
                                 std::string("c").append(number));
  }
  return r;
}

}  // namespace tabparse::fuzz
