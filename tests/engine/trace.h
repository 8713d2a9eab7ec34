#pragma once
// Behaviour of a grammar on one text, as tests compare it: accepted or rejected,
// the characters the compiled run consumed, and the handler calls in order.
//
// `trace` compiles the grammar twice, once as written and once instrumented to count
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
#include "engine/compile.h"
#include "engine/symbol.h"
#include "tests/support/instrument.h"
#include "tests/support/reference.h"

namespace tabparse::testing {

// Handlers that append their calls to one shared log: a Handler as its name, a
// CharHandler as name(symbol).
class CallLog {
 public:
  Handler handler(const std::string& name) const {
    return Handler([calls = calls_, name] { calls->push_back(name); }, name);
  }
  CharHandler char_handler(const std::string& name) const {
    return CharHandler([calls = calls_, name](int code) { calls->push_back(name + "(" + show_symbol(code) + ")"); },
                       name);
  }
  const std::vector<std::string>& calls() const { return *calls_; }
  std::vector<std::string> take() { return std::exchange(*calls_, {}); }

 private:
  std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
};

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

// The compiled run of `a` on `text`, cross-checked as described above. The handlers
// of `a` must log into `log`, which is left empty.
inline Trace trace(const Automaton& a, std::string_view text, CallLog& log) {
  SCOPED_TRACE(::testing::Message() << "text '" << text << "'");
  log.take();

  const Instrumented counted = instrument(a);
  *counted.consumed = 0;
  Trace result;
  result.accepted = make_parser(accept, reject, counted.automaton)(text);
  result.consumed = *counted.consumed;
  result.calls = log.take();

  const bool plain = make_parser(accept, reject, a)(text);
  EXPECT_EQ(plain, result.accepted) << "the instrumented grammar decided otherwise";
  EXPECT_EQ(log.take(), result.calls) << "the instrumented grammar called otherwise";

  const ReferenceResult ref = reference_run(a, text);
  EXPECT_EQ(ref.outcome, result.accepted ? Outcome::Accept : Outcome::Reject) << "the reference decided otherwise";
  EXPECT_EQ(ref.position, result.consumed) << "the reference stopped elsewhere";
  EXPECT_EQ(log.take(), result.calls) << "the reference called otherwise";
  return result;
}

}  // namespace tabparse::testing
