#pragma once
// A construction fault in its author's terms: where the passes name a state of
// their own and a symbol, the author reads the combinators that hold the state
// ("many > optional"), every symbol at fault there and the shortest text that
// leads a run to it ("reading any byte but 'a', or end of text, at the start")
// and, for a run that would go round for ever, the handlers it would call each
// time round. For such a cycle the state named is the part that lets it go round
// (the alternative that can succeed without reading, not the one that failed
// before it).

#include "engine/automaton.h"
#include "engine/error.h"

namespace tabparse::detail {

// `fault`, raised by a pass over the table of `eliminated` (which
// eliminate_epsilons made of `grammar`) and naming that table's row, told in
// `grammar`'s terms.
MalformedGrammar explain(const Automaton& grammar, const Automaton& eliminated, const MalformedGrammar& fault);
// `fault`, raised by a check of `grammar` itself and naming its own state, told in
// `grammar`'s terms.
MalformedGrammar explain(const Automaton& grammar, const MalformedGrammar& fault);

}  // namespace tabparse::detail
