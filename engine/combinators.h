#pragma once
// Combinators: larger grammars from smaller ones, by copying. Each result starts
// with a three-state head (single), places renumbered copies of its operands
// behind it (embed), and turns each copy's exits into forwarding states that
// lead where the combinator wants the operand's success and failure to go.
// Operands are never modified; results share only labels (and their handlers).
//
// Nothing is given back: an operand that fails keeps what it consumed and the
// handler calls it made. n is the length of a, m the length of b.
//
//   combinator           length    accepts                                  handler calls
//   seq(a, b)            3+n+m     a, then b from where a stopped           -
//   alt(a, b)            3+n+m     a; else b from where a stopped           -
//   optional(a)          3+n       always                                   -
//   optional_else(a, f)  3+n       always                                   f if a rejects
//   many(a)              3+n       when a rejects; each success repeats a   -
//   many_after(f, a)     3+n       as many(a)                               f first
//   many1(a)             6+2n      seq(a, many(a))                          -
//   many1_after(f, a)    6+2n      as many1(a)                              f first, even if a rejects
//   then_do(a, f)        3+n       when a accepts                           f after a accepts
//   commit(a)            3+k+n     as a; once a has consumed, its failure   as a
//                                  is the whole run's
//   capture(a, f)        5+n       as a                                     f(text a consumed) after a
//                                                                           accepts
//
// commit(a) is how a grammar says that a part, once begun, must be finished.
// Before a consumes a byte, commit(a) fails as a does, and whatever holds it
// decides on that as ever: an alt tries its next alternative, a many stops, an
// optional accepts. Once a has consumed a byte, a failure of a ends the whole run
// in failure, at the byte where a failed: no alt, optional, optional_else, many or
// then_do around it takes it for "not there", and no handler is called after it.
// So seq(many(commit(record)), end_of_input()) rejects a record cut short, where
// many(record) would stop before it and accept. Its states are the head, a copy of
// the k states of a that a run can stand in before a's first byte (3 at least:
// before_first_byte in engine/automaton.h), whose consuming steps lead into the
// same states of a whole copy of a, and that copy, whose failure leads to
// kFailTarget (engine/automaton.h).
//
// capture(a, f) hands f the bytes that a consumed, as one std::string_view, once,
// when a accepts, in order with the other handlers: after those a made, before
// any that follow. An a that accepts having consumed nothing gives an empty view;
// an a that rejects calls nothing, whatever it consumed. Captures nest: the inner
// one's handler is called first, when its part ends. The view is valid during the
// call alone. In a run in pieces a capture may span pieces; the run then keeps the
// bytes of the captures still open (engine/run/captures.h), and only those. An
// empty f raises InvalidArgument.
//
// An operand with fewer than three states raises IndexOutOfBounds.
//
// Over a list of grammars, seq and alt give what the binary forms give folded
// from the right, state for state, in time proportional to the states:
//
//   alt({a, b, c, d}) == alt(a, alt(b, alt(c, d)))      seq likewise
//
// A fold of one grammar is that grammar; an empty list raises InvalidArgument.
// A set of alternatives collected one at a time belongs in a list, with one alt
// over it at the end: `g = alt(word, g)` in a loop copies g each time, so its cost
// grows with the square of the words.

#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/automaton.h"

namespace tabparse {

// A copy of a with every target raised by k (states 0, 1 and 2 included), but
// kFailTarget, which stays.
Automaton shift(const Automaton& a, int k);
// shift(a, k) with its states 1 and 2 replaced by [(Epsilon, succ)] and [(Epsilon, fail)].
Automaton embed(const Automaton& a, int k, int succ, int fail);

Automaton seq(const Automaton& a, const Automaton& b);
Automaton alt(const Automaton& a, const Automaton& b);
Automaton seq(std::span<const Automaton> parts);
Automaton alt(std::span<const Automaton> parts);
inline Automaton seq(std::initializer_list<Automaton> parts) { return seq(std::span(parts.begin(), parts.size())); }
inline Automaton alt(std::initializer_list<Automaton> parts) { return alt(std::span(parts.begin(), parts.size())); }
Automaton optional(const Automaton& a);
Automaton optional_else(const Automaton& a, Handler f);
Automaton many(const Automaton& a);
Automaton many_after(Handler f, const Automaton& a);
Automaton many1(const Automaton& a);
Automaton many1_after(Handler f, const Automaton& a);
Automaton then_do(const Automaton& a, Handler f);
Automaton commit(const Automaton& a);
Automaton capture(const Automaton& a, TextHandler f);
// The bytes of `word` in order, as seq of their chr()s, calling no handler. An
// empty word raises InvalidArgument, as seq of no grammars does.
Automaton literal(std::string_view word);

}  // namespace tabparse
