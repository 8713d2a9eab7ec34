#pragma once
// The named parts (named() in engine/combinators.h) that each row of a grammar's
// table can begin, and with which bytes: what a diagnosis says in their place
// ("expected a header name"), kept beside the table since no run needs it.
//
// A row's state stands where the run stands before it reads the next byte. A
// byte is the part P's there when the steps it takes from that state (those that
// read nothing, through the forwarding states that elimination removes) end in a
// step of P that reads it, and P begins at that place: those steps pass P's head,
// or the state is where the steps from P's head lead (its start, which the
// forwarding into it no longer shows). Among the parts that qualify, the
// outermost gives its name. A part whose start is also where it comes back to,
// such as a named many(x), begins again at each round, and is named there each
// time.

#include "engine/automaton.h"
#include "engine/compact.h"

namespace tabparse::detail {

// By row of the table compiled from `grammar` (its states that elimination
// keeps, in order), the parts that begin there and their bytes; empty rows for
// a grammar without names. Each row's parts come in the order of their lowest
// byte. `grammar` must have passed construction's checks.
PartNames part_names(const Automaton& grammar);

// Whether any state of `grammar` is the head of a named part.
bool has_names(const Automaton& grammar);

}  // namespace tabparse::detail
