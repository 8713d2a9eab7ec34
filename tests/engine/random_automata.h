#pragma once
// Seeded random automata for property tests: grammars made by nesting primitives
// and combinators, and hand-made automata that break every invariant (targets out
// of range or negative, Epsilons anywhere, cycles). Deterministic on every
// platform: one fixed generator, and no standard distribution (their results vary
// between libraries).

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "engine/automaton.h"
#include "engine/combinators.h"

namespace tabparse::testing {

class RandomAutomata {
 public:
  explicit RandomAutomata(std::uint32_t seed) : rng_(seed) {}
  // With handlers made by the given factories, from their names, in place of ones
  // that do nothing.
  RandomAutomata(std::uint32_t seed, std::function<Handler(const std::string&)> make_handler,
                 std::function<CharHandler(const std::string&)> make_char_handler)
      : rng_(seed), make_handler_(std::move(make_handler)), make_char_handler_(std::move(make_char_handler)) {}
  // The same, with captures among the combinators, their handlers made by
  // `make_text_handler`; without one, no grammar holds a capture (and the
  // grammars of a seed are what they always were).
  RandomAutomata(std::uint32_t seed, std::function<Handler(const std::string&)> make_handler,
                 std::function<CharHandler(const std::string&)> make_char_handler,
                 std::function<TextHandler(const std::string&)> make_text_handler)
      : rng_(seed),
        make_handler_(std::move(make_handler)),
        make_char_handler_(std::move(make_char_handler)),
        make_text_handler_(std::move(make_text_handler)) {}

  // A grammar of nested combinators, at most `depth` deep. Handlers are named
  // h0, h1, ... so that dumps tell them apart.
  Automaton grammar(int depth) {
    if (depth == 0 || below(4) == 0) return primitive();
    // Each draw is its own statement: the order in which a call's arguments are
    // evaluated differs between compilers, and so would the grammars.
    if (make_text_handler_ && below(4) == 0) {
      Automaton held = grammar(depth - 1);
      return capture(held, make_text_handler_(next_name()));
    }
    const int kind = below(10);
    if (kind <= 1) {
      const Automaton first = grammar(depth - 1);
      const Automaton second = grammar(depth - 1);
      return kind == 0 ? seq(first, second) : alt(first, second);
    }
    if (kind == 5 || kind == 7) {
      const Handler before = handler();
      const Automaton body = grammar(depth - 1);
      return kind == 5 ? many_after(before, body) : many1_after(before, body);
    }
    const Automaton inner = grammar(depth - 1);
    switch (kind) {
      case 2: return optional(inner);
      case 3: return optional_else(inner, handler());
      case 4: return many(inner);
      case 6: return many1(inner);
      case 8: return then_do(inner, handler());
      default: return commit(inner);
    }
  }

  // Up to max_states states of up to four transitions each, with any label and
  // targets from a little below 0 to a little past the end (now and then far off).
  Automaton hand_made(int max_states) {
    const int n = below(max_states + 1);
    Automaton a(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < a.size(); ++i) {
      State& state = a[i];
      // The exits mostly stay empty: an Epsilon there sends elimination down its
      // slow path, which a few cases cover well enough.
      const bool exit = i == kAcceptState || i == kRejectState;
      const int transitions = exit && below(4) != 0 ? 0 : below(5);
      for (int k = 0; k < transitions; ++k) state.push_back(Transition{label(), target(n)});
    }
    return a;
  }

  int below(int bound) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(bound)); }

 private:
  Automaton primitive() {
    const int lo = symbol();
    const int hi = below(4) == 0 ? lo - 1 : symbol();  // now and then an empty range
    switch (below(6)) {
      case 0: return chr(lo);
      case 1: return range(lo, hi);
      case 2: return chr_with(lo, char_handler());
      case 3: return range_with(lo, hi, char_handler());
      case 4: return end_of_input();
      default: return below(8) == 0 ? single(Epsilon{}) : chr(lo);  // a bare head breaks the layout
    }
  }

  Label label() {
    switch (below(6)) {
      case 0: return Otherwise{};
      case 1: return Epsilon{};
      case 2: return CharRange{symbol(), symbol()};
      case 3: return CharRangeAction{symbol(), symbol(), char_handler()};
      case 4: return AtEnd{};
      default: return Action{handler()};
    }
  }

  int target(int n) {
    if (below(16) == 0) return below(2) == 0 ? -1000000 : 1000000 + below(100);
    return below(n + 7) - 3;
  }

  int symbol() { return below(2) == 0 ? 'a' + below(4) : below(256); }
  Handler handler() {
    const std::string name = next_name();
    return make_handler_ ? make_handler_(name) : Handler([] {}, name);
  }
  CharHandler char_handler() {
    const std::string name = next_name();
    return make_char_handler_ ? make_char_handler_(name) : CharHandler([](int) {}, name);
  }
  // Appended rather than `"h" + std::to_string(...)`: g++ 12 at -O3 warns (-Wrestrict)
  // about that concatenation inside the standard library, a false positive.
  std::string next_name() {
    std::string name = "h";
    name += std::to_string(next_name_++);
    return name;
  }

  std::mt19937 rng_;
  std::function<Handler(const std::string&)> make_handler_;
  std::function<CharHandler(const std::string&)> make_char_handler_;
  std::function<TextHandler(const std::string&)> make_text_handler_;
  int next_name_ = 0;
};

}  // namespace tabparse::testing
