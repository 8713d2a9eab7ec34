#pragma once
// The benchmark's grammar: a line of decimal-comma numbers ('-12,5') separated by
// blanks, and the accumulators that its handlers update while a run reads it.
//
//   number  = seq(seq(seq(sign, integer digits), ','), fraction digits)
//   numbers = many_after(reset_total, then_do(seq(many(' '), number), add_number))
//
// Every run over `numbers` succeeds: it stops, without consuming, at the first item
// that does not reach its comma, and `total` holds the sum of the numbers before it.
//
// Arithmetic is IEEE double, each operation rounded before the next one (this
// library is built with -ffp-contract=off, so no multiply-add is fused), and the
// fraction weight comes from repeated multiplication by 0.1.
//
// int_part is 64 bits wide. Past 2^63 - 1 it wraps modulo 2^64 (two's complement),
// as a narrower integer would wrap at its own width; nothing overflows into
// undefined behaviour.

#include <cstdint>
#include <type_traits>

#include "engine/automaton.h"
#include "engine/callback.h"

namespace numbers_bench {

// The accumulators: process-wide, touched only by the handlers of one run at a time.
inline double sign = 0.0;         // 1.0 or -1.0 for the number being read
inline std::int64_t int_part = 0; // integer digits of the number being read, so far
inline double frac_scale = 0.0;   // weight of the next fraction digit
inline double frac_part = 0.0;    // fraction digits of the number being read, so far
inline double total = 0.0;        // sum of the numbers completed in the current run

inline void reset_total() { total = 0.0; }
inline void set_negative(int /*code*/) { sign = -1.0; }
inline void set_positive() { sign = 1.0; }
inline void start_int() { int_part = 0; }
inline void add_int_digit(int code) {
  int_part = static_cast<std::int64_t>(static_cast<std::uint64_t>(int_part) * 10u +
                                       static_cast<std::uint64_t>(code - 48));
}
inline void start_frac() {
  frac_part = 0.0;
  frac_scale = 0.1;
}
inline void add_frac_digit(int code) {
  frac_part = frac_part + static_cast<double>(code - 48) * frac_scale;
  frac_scale = 0.1 * frac_scale;
}
inline void add_number() { total = total + (static_cast<double>(int_part) + frac_part) * sign; }

// The handlers as the grammars hold them: each function as a type of its own, so
// that a parser can be told to call them directly (kDirect).
template <auto function>
struct HandlerOf {
  template <class... Args>
    requires std::is_invocable_v<decltype(function), Args...>
  void operator()(Args... args) const {
    function(args...);
  }
};
using ResetTotal = HandlerOf<&reset_total>;
using SetNegative = HandlerOf<&set_negative>;
using SetPositive = HandlerOf<&set_positive>;
using StartInt = HandlerOf<&start_int>;
using AddIntDigit = HandlerOf<&add_int_digit>;
using StartFrac = HandlerOf<&start_frac>;
using AddFracDigit = HandlerOf<&add_frac_digit>;
using AddNumber = HandlerOf<&add_number>;

// make_parser(on_success, on_failure, numbers(), kDirect) calls every handler of
// the grammars directly, with no indirect call. The digit handlers come first: a
// stay range's loop, which these call, tries the types in this order.
inline constexpr tabparse::CallDirectly<AddIntDigit, AddFracDigit, AddNumber, StartInt, StartFrac, SetPositive,
                                        SetNegative, ResetTotal>
    kDirect{};

// The grammars, built once on first use. Building calls no handler.
const tabparse::Automaton& number();   // 30 states
const tabparse::Automaton& numbers();  // 45 states

}  // namespace numbers_bench
