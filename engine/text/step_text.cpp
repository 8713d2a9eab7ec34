/*
 * Maps a step's move, or where it leads, to fixed wording.
 */
#include "engine/text/step_text.h"

namespace tabparse::detail {

const char* move_name(Move move) {
  switch (move) {
    case Move::Consume: return "Consume";
    case Move::Stay: return "Stay";
    case Move::ConsumeCall: return "ConsumeCall";
    case Move::StayCall: return "StayCall";
  }
  // Reached only by a value that is none of the enumerators; a new move needs its own case above.
  return "?";
}

std::string show_then(Then then, const std::string& next) {
  switch (then) {
    case Then::Advance: return next;
    case Then::Hold: return next + ", at the same symbol";
    case Then::Accept: return "success";
    case Then::Reject: return "failure";
    case Then::OutOfBounds: return "a state that is not a row";
  }
  return "?";
}

}  // namespace tabparse::detail
