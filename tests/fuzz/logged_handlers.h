#pragma once
// Handlers for fuzzed grammars: four of each kind, h0..h3, c0..c3 and t0..t3 (the
// text handlers of captures), all logging into one CallLog, so that two runs can
// be compared call for call. h2, h3, c2, c3, t2 and t3 hold a testing::Logged,
// which a parser built with CallDirectly<Logged> calls directly; the others are
// lambdas, always called through their thunks.

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "tests/support/call_log.h"

namespace tabparse::fuzz {

using Trace = testing::Log;

struct Recorders {
  // No budget: a fuzzed run makes as many calls as its text and grammar call for.
  testing::CallLog log{std::numeric_limits<std::size_t>::max()};
  std::vector<Handler> handlers;
  std::vector<CharHandler> char_handlers;
  std::vector<TextHandler> text_handlers;
};

inline Recorders make_recorders() {
  constexpr int kEach = 4;
  Recorders r;
  for (int id = 0; id < kEach; ++id) {
    // Names built by appending: g++ 12 at -O3 warns (-Wrestrict) about
    // `"h" + std::to_string(id)` inside the standard library, a false positive.
    const std::string number = std::to_string(id);
    const std::string h = std::string("h").append(number);
    const std::string c = std::string("c").append(number);
    const std::string t = std::string("t").append(number);
    const bool direct = id >= kEach / 2;
    r.handlers.push_back(direct ? r.log.direct_handler(h) : r.log.handler(h));
    r.char_handlers.push_back(direct ? r.log.direct_char_handler(c) : r.log.char_handler(c));
    r.text_handlers.push_back(direct ? r.log.direct_text_handler(t) : r.log.text_handler(t));
  }
  return r;
}

}  // namespace tabparse::fuzz
