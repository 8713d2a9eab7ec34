#pragma once
// Fusion: where the chain of steps that starts at one entry of a table leads, along
// its column, and which handlers it calls on the way. Every fast form of a run
// (the Program, generated code) takes its steps from here, so all of them fuse,
// cut and end chains alike (note [fusion]).

#include <cstddef>
#include <vector>

#include "engine/compact.h"
#include "engine/outcome.h"
#include "engine/tables.h"

namespace tabparse::detail {

// The most handlers that one fused step calls. A longer chain of StayCalls
// continues in the next step, from the row where it was cut; the cap keeps a fast
// form's size linear in the table's, however long its chains are.
inline constexpr std::size_t kMaxFusedCalls = 16;

// One entry of a table with the chain that follows it fused in.
struct FusedStep {
  std::vector<const CalleeBase*> calls;  // in the order the chain makes them
  Then then = Then::Advance;
  std::size_t next = 0;  // the row it goes on from, when then is Consume or Stay
  bool consumes = false;  // the chain's last step consumes its symbol: where a run that ends there stopped
};

// The fused step at (row, symbol) of `table`, written into `step` (whose storage
// is reused, so a loop over every entry allocates little). Raises MalformedGrammar,
// naming the row, for a step that calls an empty handler, and IndexOutOfBounds for
// a row or symbol that is not in the table. A target outside the table is no error
// here: the step ends in Then::OutOfBounds, after its calls.
void fuse_step(const TransitionTable& table, std::size_t row, int symbol, FusedStep& step);
// The same for the symbols of class `c` of a compact table, by the same rule.
void fuse_step(const CompactTable& table, std::size_t row, std::size_t c, FusedStep& step);

// note [fusion]
// A StayCall consumes nothing, so the step after it reads the same symbol: its
// successor in the same column is known when the table is built. A step follows
// that chain, collecting handlers, until a step consumes or leads to an exit or to
// a target that is not a row, and takes that step's effect as its own. It stops
// early, going on without advancing to the row it reached, after kMaxFusedCalls
// handlers or once the chain has visited more rows than the table holds: a cycle
// of steps that consume nothing, which a run would go round for ever, and still
// does, through the same handlers. Plain inward Stays, which a collapsed table
// never holds, are followed the same way.
// A capture's Mark and Unmark of one slot in one fused step, with no Capture of
// that slot between them, are dropped: the slot would open and close at one
// position, unseen (engine/run/captures.h). They go as the chain is followed, so
// kMaxFusedCalls counts the calls a step makes: a step cut short always has calls,
// and one with none is cut only by a cycle.

}  // namespace tabparse::detail
