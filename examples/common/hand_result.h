#pragma once
// What each example's hand-written loop reports (the same job as a run of its
// grammar, by hand, to compare with it in tests and to time beside it).

#include <cstddef>

namespace examples {

struct HandResult {
  bool ok;               // whether the text was read, as a run of its grammar reads it
  std::size_t consumed;  // where it stopped, as the run does: its end, or the byte where it went wrong
};

}  // namespace examples
