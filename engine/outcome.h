#pragma once
// Where a run goes, stops and ends, for every form of a run alike (the Program,
// generated code, runs in pieces):
//
//   Then      what a fused step does once its calls are made: go on, or end the
//             run at an exit
//   Fed       what one piece of text did to a run: used it up, or led the run to
//             an exit after consuming part of it
//   Ended     what a run in pieces reports at its exit: the continuation's result
//             and the bytes consumed
//   conclude  calls the continuation of an exit

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/error.h"

namespace tabparse {

// What a fused step does once its calls are made.
enum class Then : std::uint8_t {
  Advance = 0,  // consume the symbol and go on: nearly every step of a collapsed table
  Hold = 1,     // go on at the same symbol: a chain cut short (note [fusion])
  Accept = 2,
  Reject = 3,
  OutOfBounds = 4,
};

// The step leads on to another row; otherwise it ends the run at an exit.
constexpr bool goes_on(Then then) { return then == Then::Advance || then == Then::Hold; }

// What a piece did to a run: used it up (then is Then::Advance, the run stands at
// `cursor` and `stop` is the piece's end), or led it to an exit (Accept, Reject or
// OutOfBounds) after consuming the bytes before `stop`. Cursor is the form's own
// record of where a run stands between pieces: a row of its table.
template <class Cursor>
struct Fed {
  Then then;
  Cursor cursor;
  const unsigned char* stop;  // just past the last byte of the piece that the run consumed
};

// An exit that a run in pieces reached inside a piece.
template <class Result>
struct Ended {
  Result result;         // what the continuation returned
  std::size_t consumed;  // bytes consumed over every piece fed, this one included
};
template <>
struct Ended<void> {
  std::size_t consumed;
};

// Calls the continuation of `exit` and returns its result; raises IndexOutOfBounds
// for OutOfBounds, and for a Then that is no exit.
template <class OnSuccess, class OnFailure>
  requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
std::invoke_result_t<OnSuccess&> conclude(Then exit, OnSuccess&& on_success, OnFailure&& on_failure) {
  switch (exit) {
    case Then::Accept:
      return on_success();
    case Then::Reject:
      return on_failure();
    case Then::Advance:
    case Then::Hold:
    case Then::OutOfBounds:
      break;
  }
  throw IndexOutOfBounds();
}

}  // namespace tabparse
