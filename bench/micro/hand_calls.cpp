/*
 * Lends callers one constant table of the handlers' addresses.
 */
#include "bench/micro/hand_calls.h"

namespace numbers_bench {

const HandlerPointers& handler_pointers() {
  // Filled in field order: swapped entries of the same type would still compile.
  static const HandlerPointers pointers{&reset_total, &set_negative, &set_positive, &start_int,
                                        &add_int_digit, &start_frac, &add_frac_digit, &add_number};
  return pointers;
}

}  // namespace numbers_bench
