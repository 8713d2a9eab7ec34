#pragma once
// How steps are written, in every text the engine makes of them (dumps, the
// emitter's plan and comments, a generated file's mismatch message): one
// spelling of each thing a step does.
//
//   move_name  a table step's move: "Consume", "Stay", "ConsumeCall", "StayCall"
//   show_then  where a fused step leads once its calls are made: the row it goes
//              on to ("state 4"), the same with ", at the same symbol" when it
//              does not consume, "success", "failure", or "a state that is not a
//              row"

#include <string>

#include "engine/outcome.h"
#include "engine/tables.h"

namespace tabparse::detail {

const char* move_name(Move move);

// `next` names the row that a step going on leads to, as the caller writes rows;
// an exit does not read it.
std::string show_then(Then then, const std::string& next);

}  // namespace tabparse::detail
