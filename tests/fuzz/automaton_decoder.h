#pragma once
// Decodes fuzzer bytes into a hand-made automaton that need not keep the
// invariants the combinators keep: any number of states (none included), states
// without a default, several defaults, overlapping and empty ranges, ranges past
// the byte codes, Epsilons anywhere (exit states included, cycles of them), and
// targets outside the automaton.
//
// Two things are never built, because the table (by its documented rule) and the
// model then differ on purpose, not by fault: a range (AtEnd too) whose target is negative,
// and a forwarding Epsilon whose target is negative (ranges into it would resolve
// to a negative target). Tabulation counts a negative target as "no step here" and
// lets the default fill the entry, where the model would take the range and fail.
// Defaults, and the Epsilon of state 0 (a default there), may target negatives.
// kFailTarget, which both treat as the failure of the whole run, stands where a
// target one past the first state outside would be, for any label.

#include <cstddef>

#include "engine/automaton.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/grammar_decoder.h"
#include "tests/fuzz/logged_handlers.h"

namespace tabparse::fuzz {

inline constexpr int kMaxHandMadeStates = 12;
inline constexpr int kMaxTransitions = 5;

inline Automaton decode_automaton(ByteReader& in, const Recorders& recorders) {
  const int n = in.below(kMaxHandMadeStates + 1);
  // Range ends: mostly byte codes, sometimes past either end of them.
  auto end = [&] {
    static constexpr int kOutside[] = {-1, 256, 300, -100};
    const int b = in.below(16);
    return b < 12 ? decode_code(in) : kOutside[b - 12];
  };
  auto or_fail = [n](int target) { return target == n + 1 ? kFailTarget : target; };
  auto any_target = [&] { return or_fail(in.below(n + 4) - 2); };  // -2 .. n, or kFailTarget
  auto non_negative_target = [&] { return or_fail(in.below(n + 2)); };  // 0 .. n, or kFailTarget
  auto handler = [&] { return recorders.handlers[static_cast<std::size_t>(in.below(4))]; };
  auto char_handler = [&] { return recorders.char_handlers[static_cast<std::size_t>(in.below(4))]; };

  Automaton a(static_cast<std::size_t>(n));
  for (int s = 0; s < n; ++s) {
    State& state = a[static_cast<std::size_t>(s)];
    const int count = in.below(kMaxTransitions + 1);
    for (int k = 0; k < count; ++k) {
      switch (in.below(6)) {
        case 0: state.push_back({Otherwise{}, any_target()}); break;
        case 1: state.push_back({Epsilon{}, s == kStartState ? any_target() : non_negative_target()}); break;
        case 2: {
          const int lo = end();
          const int hi = end();
          state.push_back({CharRange{lo, hi}, non_negative_target()});
          break;
        }
        case 3: {
          const int lo = end();
          const int hi = end();
          CharHandler f = char_handler();
          state.push_back({CharRangeAction{lo, hi, std::move(f)}, non_negative_target()});
          break;
        }
        case 4: state.push_back({AtEnd{}, non_negative_target()}); break;
        default: {
          Handler f = handler();
          state.push_back({Action{std::move(f)}, any_target()});
          break;
        }
      }
    }
  }
  return a;
}

}  // namespace tabparse::fuzz
