#pragma once
// The places of a grammar where ordered choice, which never gives back what it has
// read, cannot give what its author most likely meant: the check to run while
// writing a grammar (make_parser does not run it).
//
//   for (const ChoiceReport& r : check_choices(grammar)) std::cerr << r.message << '\n';
//   // seq[1] > alt: on "foo", the first alternative reads "fo" and fails at 'o'; the
//   // second, which accepts "foo", then starts at 'o', not at its beginning
//   // seq[1] > many: the grammar accepts "a": the repeated part reads "a" at the
//   // start and fails at end of text, where the repetition ends as if the part were
//   // not there; a commit around the repeated part (seq[1] > many > seq) would
//   // reject the text at end of text
//
// It finds the combinators in the grammar's states (their layout says which
// combinator built them) and checks
//   - each alt(a, b): a text that b accepts whole but the alt does not, because a
//     read part of it before it failed (and b then started where a stopped, or
//     never started, a commit in a having failed the run), or accepted only its
//     beginning, or never fails, so that b is never tried;
//   - each seq(a, b): a text made of one that a accepts and one that b accepts,
//     which the seq does not accept whole, because a (a repetition or an option,
//     typically) read on into what b needed;
//   - each place where a part that has read some of a text fails and what holds
//     it goes on from the byte where it failed, as if the part were not there: an
//     alt's first alternative (the second then starts there), the part of an
//     optional, many or many1 (the option or the repetition ends there); reported
//     where the rest of the grammar then accepts, with a text that the whole
//     grammar accepts only so (the gain), and the part that a commit around
//     would make reject it, at that byte.
// Each report's example is a short text for the combinator at that place, found
// by running the operands over the classes of symbols their ranges tell apart,
// and confirmed by running the operands and the combinator over it; a gain's is a
// text for the whole grammar, made of one that leads a run to the part, one that
// the part reads before it fails and one that the rest of the grammar reads to
// its end (found once for the whole grammar's table, from its accepting steps
// back), and confirmed by the grammar's own run. The operands
// run as parsers of their own would, from the grammar's own steps, without a
// table made for each (engine/construct/part_runs.h): time and memory grow with
// the grammar, not with the square of its alternatives or its depth. A path writes
// a repeat once with its count: "alt[2] × 9,998 > alt". A grammar without such a
// place gives no report.

#include <string>
#include <vector>

#include "engine/automaton.h"

namespace tabparse {

struct ChoiceReport {
  std::string path;     // the combinator, from the grammar's root: "many > seq[2] > alt"
  std::string example;  // a text that shows the problem, for the combinator at `path` (for a gain, the grammar)
  std::string message;  // what happens on it, in the author's terms, path included
  // For a gain: the path of the part that a commit around would make reject the
  // example; empty for the other reports.
  std::string commit{};
};

// Raises nothing for grammars that make_parser refuses: a combinator whose operand
// holds a loop that a run of the grammar reaches (or an empty handler, or a target
// outside it) is skipped, and so is an example whose run meets a loop. Gains are
// looked for only in a grammar that make_parser accepts, since the grammar's own
// run confirms them.
std::vector<ChoiceReport> check_choices(const Automaton& grammar);

}  // namespace tabparse
