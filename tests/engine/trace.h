#pragma once
// Behaviour of a grammar on one text, as tests compare it: accepted or rejected,
// the characters the compiled run consumed, and the handler calls in order.
//
// A Tracer compiles the grammar twice, once as written and once instrumented to count
// what it consumes, and also runs it through the reference interpreter; all three
// must agree (checked with gtest expectations), so every behaviour table doubles as
// a check of the compiled path against the model's own rules.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/automaton.h"
#include "engine/parser.h"
#include "engine/text/symbol.h"
#include "tests/support/call_log.h"
#include "tests/support/instrument.h"
#include "tests/support/reference.h"

namespace tabparse::testing {

struct Trace {
  bool accepted = false;
  std::size_t consumed = 0;
  std::vector<std::string> calls;

  friend bool operator==(const Trace&, const Trace&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Trace& t) {
    out << (t.accepted ? "accept" : "reject") << " after " << t.consumed << ", calls [";
    for (std::size_t i = 0; i < t.calls.size(); ++i) out << (i ? ", " : "") << t.calls[i];
    return out << "]";
  }
};

inline bool accept() { return true; }
inline bool reject() { return false; }

// The compiled runs of one grammar, built once and run on any number of texts,
// cross-checked as described above. The handlers of the grammar must log into
// `log`, which each run leaves empty.
class Tracer {
 public:
  Tracer(const Automaton& a, CallLog& log)
      : grammar_(a),
        log_(log),
        counted_(instrument(a)),
        counting_parser_(make_parser(&accept, &reject, counted_.automaton)),
        plain_parser_(make_parser(&accept, &reject, a)) {}

  Trace operator()(std::string_view text) const {
    SCOPED_TRACE(::testing::Message() << "text '" << text << "'");
    log_.take();

    *counted_.consumed = 0;
    Trace result;
    result.accepted = counting_parser_(text);
    result.consumed = *counted_.consumed;
    result.calls = log_.take();

    EXPECT_EQ(plain_parser_(text), result.accepted) << "the instrumented grammar decided otherwise";
    EXPECT_EQ(log_.take(), result.calls) << "the instrumented grammar called otherwise";

    const ReferenceResult ref = reference_run(grammar_, text);
    EXPECT_EQ(ref.outcome, result.accepted ? Outcome::Accept : Outcome::Reject) << "the reference decided otherwise";
    EXPECT_EQ(ref.position, result.consumed) << "the reference stopped elsewhere";
    EXPECT_EQ(log_.take(), result.calls) << "the reference called otherwise";
    return result;
  }

 private:
  using BoolParser = decltype(make_parser(&accept, &reject, std::declval<const Automaton&>()));

  const Automaton& grammar_;
  CallLog& log_;
  Instrumented counted_;
  BoolParser counting_parser_;
  BoolParser plain_parser_;
};

// One run of `a` on `text`, as Tracer gives it.
inline Trace trace(const Automaton& a, std::string_view text, CallLog& log) { return Tracer(a, log)(text); }

}  // namespace tabparse::testing
