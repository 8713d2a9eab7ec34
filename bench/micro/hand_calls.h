#pragma once
// The hand loop of hand_loop.h, with every piece of handler arithmetic made by a
// call through a pointer to the handler, as the engine must make it: the same calls
// with the same arguments in the same order. No table, no steps: what is left of
// the engine's cost once the handlers are calls. No engine that calls its handlers
// can run faster than this loop; the gap between it and the hand loop is the price
// of the calls alone.

#include <cstddef>
#include <string_view>

#include "numbers/number_grammar.h"

namespace numbers_bench {

// The handlers of `numbers`, one pointer each. Defined in hand_calls.cpp, out of
// the loop's sight, so that the compiler cannot turn the calls back into inline
// arithmetic.
struct HandlerPointers {
  void (*reset_total)();
  void (*set_negative)(int code);
  void (*set_positive)();
  void (*start_int)();
  void (*add_int_digit)(int code);
  void (*start_frac)();
  void (*add_frac_digit)(int code);
  void (*add_number)();
};
const HandlerPointers& handler_pointers();

inline double hand_calls(std::string_view line, const HandlerPointers& h) {
  const std::size_t n = line.size();
  std::size_t i = 0;
  auto code = [&] { return static_cast<int>(static_cast<unsigned char>(line[i])); };
  auto digit = [&] { return i < n && line[i] >= '0' && line[i] <= '9'; };
  h.reset_total();
  for (;;) {
    while (i < n && line[i] == ' ') ++i;
    if (i < n && line[i] == '-') {
      h.set_negative(code());
      ++i;
    } else {
      h.set_positive();
    }
    h.start_int();
    for (; digit(); ++i) h.add_int_digit(code());
    if (i >= n || line[i] != ',') return total;
    ++i;
    h.start_frac();
    for (; digit(); ++i) h.add_frac_digit(code());
    h.add_number();
  }
}

}  // namespace numbers_bench
