// The compiled parser against the reference interpreter, exhaustively: every text
// up to four symbols over a small alphabet (with one symbol that no grammar
// mentions), for grammars that nest every combinator and log every handler call.
// Tracer makes the comparison: outcome, position and the calls in order.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/combinators.h"
#include "tests/engine/trace.h"
#include "tests/support/texts.h"

namespace tabparse::testing {
namespace {

// Each entry pairs a label with a builder, and the single test walks the list. For every entry it
// makes an empty log, has the builder create an automaton whose handlers come from that log, and
// gives both to a Tracer, which is then called once per text. The log is thus the state shared by
// the handlers and the comparison, so it has to exist before the automaton is built. The texts are
// generated once and reused for all grammars.
struct Grammar {
  const char* name;
  std::function<Automaton(const CallLog&)> build;
};

// The list is built on the first call and kept for the whole program, so the returned reference
// stays valid. It holds builders instead of automata because the handlers need a log that does not
// exist yet.
const std::vector<Grammar>& grammars() {
  static const std::vector<Grammar> all = {
      {"a/g", [](const CallLog& l) { return chr_with('a', l.char_handler("g")); }},
      {"seq(a, many(b/g))", [](const CallLog& l) { return seq(chr('a'), many(chr_with('b', l.char_handler("g")))); }},
      {"alt(seq(a, b), seq(a, '-'))", [](const CallLog&) { return alt(seq(chr('a'), chr('b')), seq(chr('a'), chr('-'))); }},
      {"many1_after(f, alt(a/g, b/h))",
       [](const CallLog& l) {
         // The two branches log different names, so a run that takes the wrong one shows in the
         // log: "ab" has to give g and then h.
         return many1_after(l.handler("f"), alt(chr_with('a', l.char_handler("g")), chr_with('b', l.char_handler("h"))));
       }},
      {"then_do(optional_else(a, e), f)",
       [](const CallLog& l) { return then_do(optional_else(chr('a'), l.handler("e")), l.handler("f")); }},
      {"many(then_do(seq(optional(-), a), add))",
       [](const CallLog& l) { return many(then_do(seq(optional(chr('-')), chr('a')), l.handler("add"))); }},
      {"many_after(r, then_do(seq(many(-), b), add))",
       [](const CallLog& l) {
         return many_after(l.handler("r"), then_do(seq(many(chr('-')), chr('b')), l.handler("add")));
       }},
      {"seq(optional_else(-/s, p), many1(range a..b/d))",
       [](const CallLog& l) {
         return seq(optional_else(chr_with('-', l.char_handler("s")), l.handler("p")),
                    many1(range_with('a', 'b', l.char_handler("d"))));
       }},
      {"alt(many1(a), then_do(b, f))",
       [](const CallLog& l) { return alt(many1(chr('a')), then_do(chr('b'), l.handler("f"))); }},
      {"optional(seq(many1_after(f, a), seq(b, optional(-))))",
       [](const CallLog& l) {
         // "aa" enters the optional part and ends before its b, which tests a part that is begun
         // but not finished.
         return optional(seq(many1_after(l.handler("f"), chr('a')), seq(chr('b'), optional(chr('-')))));
       }},
      {"many(seq(alt(a, b), then_do(alt(-, a), f)))",
       [](const CallLog& l) {
         // The same 'a' can open a pair or close one, so its role depends on the state: "aaa-" is
         // the pairs "aa" and "a-", with f after each.
         return many(seq(alt(chr('a'), chr('b')), then_do(alt(chr('-'), chr('a')), l.handler("f"))));
       }},
      {"numbers-like: sign, digits, separator",
       [](const CallLog& l) {
         const Automaton sign = optional_else(chr_with('-', l.char_handler("neg")), l.handler("pos"));
         // Here a and b play the digits and z the separator, because the texts hold no other
         // symbols.
         const Automaton digits = many1_after(l.handler("start"), range_with('a', 'b', l.char_handler("digit")));
         return many_after(l.handler("reset"), then_do(seq(many(chr('z')), seq(sign, digits)), l.handler("add")));
       }},
      {"seq(many(commit(seq(a/g, optional_else(b, e)))), alt(end, '-'))",
       [](const CallLog& l) {
         const Automaton part = seq(chr_with('a', l.char_handler("g")), optional_else(chr('b'), l.handler("e")));
         return seq(many(commit(seq(part, chr('-')))), alt(end_of_input(), chr('z')));
       }},
      {"alt(commit(seq(a, commit(seq(b, a)))), then_do(a, f)) repeated",
       [](const CallLog& l) {
         return many_after(l.handler("m"), alt(commit(seq(chr('a'), optional(commit(seq(chr('b'), chr('a')))))),
                                                then_do(chr('-'), l.handler("f"))));
       }},
      {"hand-made: ranges overlap, default Action",
       [](const CallLog& l) {
         // States are named by their index in this list. In state 3 a 'b' fits both ranges, and
         // the choice shows: one logs "ab" and goes to 4, the other logs nothing and stays in 3.
         return Automaton{
             State{{Epsilon{}, 3}},
             State{},
             State{},
             State{{CharRangeAction{'a', 'b', l.char_handler("ab")}, 4}, {CharRange{'b', 'b'}, 3}, {Action{l.handler("h")}, 1}},
             State{{Otherwise{}, 2}, {CharRange{'-', '-'}, 0}},
         };
       }},
      {"hand-made: ranges with bounds outside the bytes",
       [](const CallLog& l) {
         // Of the bytes, -5..'a' covers 0 to 97 and 'z'..300 covers 122 to 255. So "ab" logs low,
         // moves to state 3, logs high and returns to state 0, where another 'b' would fit neither
         // range.
         return Automaton{
             State{{CharRangeAction{-5, 'a', l.char_handler("low")}, 3}, {CharRange{'z', 300}, 1}, {Otherwise{}, 2}},
             State{},
             State{},
             State{{CharRangeAction{'b', 1000, l.char_handler("high")}, 0}, {Action{l.handler("end")}, 1}},
         };
       }},
  };
  return all;
}

TEST(Equivalence, CompiledParserMatchesTheReferenceOnAllShortTexts) {
  const std::vector<std::string> texts = texts_over("ab-z", 4);
  // One text of length 0 up to 256 of length 4 make 341; a generator that dropped some would
  // otherwise let the test pass on fewer.
  ASSERT_EQ(texts.size(), 1u + 4u + 16u + 64u + 256u);
  for (const Grammar& g : grammars()) {
    SCOPED_TRACE(g.name);
    // Declared before the automaton and the tracer, so it is destroyed after them.
    CallLog log;
    const Automaton grammar = g.build(log);
    const Tracer trace(grammar, log);
    for (const std::string& text : texts) {
      trace(text);
      // This leaves the whole test, so later grammars are not run; the scoped trace names the
      // grammar that failed.
      if (::testing::Test::HasFailure()) return;  // one diverging text says enough
    }
  }
}

}  // namespace
}  // namespace tabparse::testing
