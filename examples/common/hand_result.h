#pragma once
// What each example's hand-written loop reports (the same job as its grammar's
// runs, by hand, to compare with them in tests and to time beside them).

#include <cstddef>

namespace examples {

struct HandResult {
  bool ok;               // whether the text was read through, as the runs of its grammar read it
  std::size_t consumed;  // the bytes of the units read whole
};

}  // namespace examples
