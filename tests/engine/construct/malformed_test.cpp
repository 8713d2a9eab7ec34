// Grammars whose parser could run for ever, or whose forwarding states break the
// reserved layout, are rejected by make_parser with an error that names the state
// (and the symbol) at fault, and construction always ends.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/combinators.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "tests/engine/run_cases.h"
#include "tests/engine/trace.h"

namespace tabparse::testing {
namespace {

// What make_parser raised for `a`, or null. A construction that does not end
// within the limit aborts the test binary, since its thread cannot be stopped.
std::exception_ptr construction_error(const Automaton& a) {
  auto pending = std::async(std::launch::async, [&a]() -> std::exception_ptr {
    try {
      make_parser(accept, reject, a);
      return nullptr;
    } catch (...) {
      return std::current_exception();
    }
  });
  if (pending.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
    std::fputs("make_parser did not end\n", stderr);
    std::abort();
  }
  return pending.get();
}

std::string describe(const std::exception_ptr& error) {
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

template <class E>
std::optional<E> error_of(const Automaton& a) {
  const std::exception_ptr error = construction_error(a);
  if (!error) {
    ADD_FAILURE() << "make_parser accepted the grammar";
    return std::nullopt;
  }
  try {
    std::rethrow_exception(error);
  } catch (const E& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "make_parser raised another error: " << e.what();
  }
  return std::nullopt;
}

const Handler f([] {}, "f");
const Automaton x = chr('x');

// Repetitions whose body can succeed without consuming: the state named is one the
// author built (a state that elimination keeps), and the symbol is given.
TEST(Malformed, RepetitionOfSomethingThatCanBeEmpty) {
  struct Case {
    const char* name;
    Automaton grammar;
  };
  const Case cases[] = {
      {"many(optional(x))", many(optional(x))},
      {"many(many(x))", many(many(x))},
      {"many(then_do(optional(x), f))", many(then_do(optional(x), f))},
      {"many(optional_else(x, f))", many(optional_else(x, f))},
      {"many(alt(optional(x), chr('y')))", many(alt(optional(x), chr('y')))},
      {"many(alt(chr('y'), optional(x)))", many(alt(chr('y'), optional(x)))},
      {"many_after(f, many(x))", many_after(f, many(x))},
      {"many1(optional(x))", many1(optional(x))},
      {"many1(many(x))", many1(many(x))},
      {"many1_after(f, then_do(optional(x), f))", many1_after(f, then_do(optional(x), f))},
      {"deep in a sequence", seq(many1(chr('a')), seq(chr(','), many(many_after(f, optional(x)))))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<MalformedGrammar> e = error_of<MalformedGrammar>(c.grammar);
    if (!e) continue;
    ASSERT_GE(e->state(), 0);
    ASSERT_LT(static_cast<std::size_t>(e->state()), c.grammar.size());
    EXPECT_FALSE(is_forwarding(c.grammar, e->state())) << e->what();
    EXPECT_NE(e->symbol(), MalformedGrammar::kAnySymbol) << e->what();
    // In the author's terms: the combinators, the text that leads there, the symbol.
    const std::string what = e->what();
    EXPECT_EQ(what.rfind("Invalid_argument(\"malformed grammar: in ", 0), 0u) << what;
    // The symbol is among those the message names: all but a few, or itself.
    EXPECT_TRUE(what.find("reading any byte but ") != std::string::npos ||
                what.find("reading " + detail::describe_symbol(e->symbol())) != std::string::npos)
        << what;
    EXPECT_NE(what.find("(state " + std::to_string(e->state()) + ")"), std::string::npos) << what;
  }
}

// Exact fault positions for two small cases, worked out by hand: in
// many(optional(x)) the only state that reads is 6, whose Otherwise leads back to
// it through forwarding states; with a handler on the way, the run would call it
// for ever at state 9.
TEST(Malformed, NamesTheStateAsBuilt) {
  const auto plain = error_of<MalformedGrammar>(many(optional(x)));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->state(), 6);
  EXPECT_EQ(plain->symbol(), 0);
  const auto with_action = error_of<MalformedGrammar>(many(then_do(optional(x), f)));
  ASSERT_TRUE(with_action);
  EXPECT_EQ(with_action->state(), 9);
  EXPECT_NE(std::string(with_action->what()).find("handlers are called round a cycle"), std::string::npos);
}

// Forwarding faults, named in the automaton's own numbering.
// The whole message, as the author reads it.
TEST(Malformed, MessagesInTheAuthorsTerms) {
  const std::vector<std::pair<Automaton, std::string>> cases = {
      {many(optional(chr('a'))),
       "malformed grammar: in many > optional, reading any byte but 'a', or end of text, at the start (state 6): a "
       "chain of moves that read no "
       "input comes back to this state (a repetition whose body can succeed without consuming input?)"},
      {seq(chr('x'), many(then_do(optional(chr('a')), f))),
       "malformed grammar: in seq[2] > many > then_do > optional, reading any byte but 'a', or end of text, after "
       "\"x\" (state 15): handlers are called round "
       "a cycle of steps that consume nothing (a repetition whose body can succeed without consuming input?); each "
       "time round it calls \"f\""},
      {seq(chr('x'), many_after(Handler{}, chr('b'))),
       "malformed grammar: in seq[2] > many_after, reading any byte or end of text after \"x\" (state 6): a step "
       "calls an empty handler"},
      {seq(chr('x'), chr_with('\n', CharHandler{})),
       "malformed grammar: in seq[2], reading '\\n' after \"x\" (state 6): a step calls an empty handler"},
  };
  for (const auto& [grammar, message] : cases) {
    const std::optional<MalformedGrammar> e = error_of<MalformedGrammar>(grammar);
    ASSERT_TRUE(e) << message;
    EXPECT_EQ(e->message(), message);
  }
}

TEST(Malformed, ForwardingFaults) {
  const State reads_a{{CharRange{'a', 'a'}, 1}, {Otherwise{}, 2}};
  struct Case {
    const char* name;
    Automaton grammar;
    int state;
    const char* why;
  };
  const Case cases[] = {
      {"Epsilon to its own state", {State{{Epsilon{}, 3}}, {}, {}, reads_a, State{{Epsilon{}, 4}}}, 4, "leads back to it"},
      {"the head forwarding to itself", {State{{Epsilon{}, 3}}, {}, {}, State{{Epsilon{}, 3}}}, 3, "leads back to it"},
      {"a cycle of forwarding states",
       {State{{Epsilon{}, 3}}, {}, {}, State{{Epsilon{}, 5}}, State{{Epsilon{}, 3}}, State{{Epsilon{}, 4}}},
       3,
       "leads back to it"},
      {"a cycle behind a chain",
       {State{{Epsilon{}, 3}}, {}, {}, State{{Epsilon{}, 4}}, State{{Epsilon{}, 5}}, State{{Epsilon{}, 4}}},
       4,
       "leads back to it"},
      {"Epsilon in state 1", {State{{Epsilon{}, 3}}, State{{Epsilon{}, 2}}, {}, reads_a}, 1, "exit state holds an Epsilon"},
      {"Epsilon in state 2", {State{{Epsilon{}, 3}}, {}, State{{Epsilon{}, 1}}, reads_a}, 2, "exit state holds an Epsilon"},
      {"an Action looping to the start", {State{{CharRange{'a', 'a'}, 1}, {Action{f}, 0}}, {}, {}}, 0,
       "handlers are called round a cycle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<MalformedGrammar> e = error_of<MalformedGrammar>(c.grammar);
    if (!e) continue;
    EXPECT_EQ(e->state(), c.state) << e->what();
    EXPECT_NE(std::string(e->what()).find(c.why), std::string::npos) << e->what();
  }
}

// Reading outside the automaton is an index error, not a malformed grammar.
TEST(Malformed, OutOfBoundsReads) {
  const std::optional<IndexOutOfBounds> head = error_of<IndexOutOfBounds>(single(Epsilon{}));
  ASSERT_TRUE(head);
  EXPECT_STREQ(head->what(), "Invalid_argument(\"index out of bounds\")");
  error_of<IndexOutOfBounds>(Automaton{State{}});
  error_of<IndexOutOfBounds>(Automaton{State{{CharRange{'a', 'a'}, 1}}, {}, {}});
  error_of<IndexOutOfBounds>(Automaton{State{{CharRange{'a', 'a'}, 1}, {Otherwise{}, 3}}, {}, {}});

  const Automaton two_states{State{{Otherwise{}, 1}}, State{}};
  EXPECT_THROW(embed(two_states, 3, 1, 2), IndexOutOfBounds);
  const std::function<Automaton()> uses_operand[] = {
      [&] { return seq(x, two_states); },         [&] { return alt(two_states, x); },
      [&] { return optional(two_states); },       [&] { return optional_else(two_states, f); },
      [&] { return many(two_states); },           [&] { return many_after(f, two_states); },
      [&] { return many1(two_states); },          [&] { return many1_after(f, two_states); },
      [&] { return then_do(two_states, f); },
  };
  for (const auto& build : uses_operand) EXPECT_THROW(build(), IndexOutOfBounds);
}

// An empty automaton compiles to an empty table, and its run fails on the first read.
TEST(Malformed, EmptyAutomatonFailsWhenRun) {
  bool continued = false;
  const auto parser = make_parser([&] { return continued = true; }, [&] { return continued = true; }, Automaton{});
  EXPECT_THROW(parser("a"), IndexOutOfBounds);
  EXPECT_FALSE(continued);
}

TEST(Malformed, GrammarsWithoutSuchCyclesCompile) {
  const Handler r([] {}, "r");
  const CallLog calls;
  const Automaton grammars[] = {
      logged_numbers(calls),
      logged_number(calls),
      seq(chr('a'), chr('b')),
      many1(chr('a')),
      many1_after(f, chr('a')),
      many_after(r, then_do(seq(many(chr(' ')), chr('x')), f)),
      many(seq(optional(chr('a')), chr('b'))),
      many(many1(chr('a'))),
      many1(many1(chr('a'))),
      optional(many(chr('a'))),
      many(alt(chr('a'), then_do(chr('b'), f))),
  };
  for (const Automaton& g : grammars) EXPECT_EQ(describe(construction_error(g)), "") << dump(g);
}

// Nesting deeply costs time in proportion to the grammar, and still ends.
TEST(Malformed, DeepNestingEnds) {
  Automaton nested = chr('a');
  for (int depth = 0; depth < 40; ++depth) nested = depth % 2 ? optional(nested) : many(seq(nested, chr('b')));
  EXPECT_EQ(describe(construction_error(nested)), "");
  EXPECT_TRUE(error_of<MalformedGrammar>(many(nested)));
}

}  // namespace
}  // namespace tabparse::testing
