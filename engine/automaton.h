#pragma once
// The automaton model: a grammar is a numbered list of states whose transitions
// carry character ranges, fallbacks, forwarding moves and semantic actions.
//
// Selection rule, in a state s at character code c (0..255, or kEndOfInput):
//   1. among the range transitions covering c, the last one in s's order wins
//      (AtEnd is one that covers kEndOfInput alone);
//   2. else the last default transition (Otherwise, Epsilon, Action) of s;
//   3. else nothing is defined for c.
// A state other than 0 that holds an Epsilon is a forwarding state: entering it
// is entering the target of its first Epsilon. In state 0 an Epsilon acts as
// Otherwise.
//
// Entering kAcceptState or kRejectState ends the run of the automaton it belongs
// to; an embedded copy's exits forward to wherever its combinator sends them.
// Entering kFailTarget ends the whole run in failure, however deeply the state
// that leads there is embedded: no renumbering moves it (commit uses it).

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/callback.h"

namespace tabparse {

inline constexpr int kStartState = 0;       // every run begins here
inline constexpr int kAcceptState = 1;      // entering it ends the run in success
inline constexpr int kRejectState = 2;      // entering it ends the run in failure
inline constexpr int kFirstInnerState = 3;  // where combinators place their first operand
// Not a state: a target that ends the whole run in failure, wherever it is
// embedded. Shifting and embedding keep it, elimination forwards through it, and
// tabulation makes it the reject exit, so no table, Program or generated code
// holds it.
inline constexpr int kFailTarget = std::numeric_limits<int>::min();

// Entering an exit ends the run, so no row of an exit is ever read.
constexpr bool is_exit(int state) { return state == kAcceptState || state == kRejectState; }

// Labels. Ranges cover every code c with lo <= c <= hi; lo > hi covers nothing.
struct Otherwise {};  // default: keep the position
struct Epsilon {      // default: keep the position; marks a forwarding state
  // What the grammar's author called the part whose head this is (named() in
  // engine/combinators.h); null for none. Messages and paths read it; no pass
  // that builds a table does, so a name costs a run nothing.
  std::shared_ptr<const std::string> name{};
};
struct CharRange {    // consume a character in lo..hi
  int lo;
  int hi;
};
struct CharRangeAction {  // consume a character in lo..hi, calling handler(c) first
  int lo;
  int hi;
  CharHandler handler;
};
struct Action {  // default: call handler(), keep the position
  Handler handler;
};
struct AtEnd {};  // at the end of the text alone: keep the position (no range covers the end)

using Label = std::variant<Otherwise, Epsilon, CharRange, CharRangeAction, Action, AtEnd>;

struct Transition {
  Label label;
  int target;  // a state number, or kFailTarget; automata under assembly may hold any integer
};

using State = std::vector<Transition>;     // order decides which transition wins
using Automaton = std::vector<State>;      // index = state number

// True for Otherwise, Epsilon and Action: the labels that fill a state's default.
bool is_default(const Label& label);
// True for CharRange and CharRangeAction: the labels that consume a byte.
bool is_consuming(const Label& label);
// True for a state other than kStartState whose transitions include an Epsilon.
bool is_forwarding(const Automaton& a, int state);
// The target of the first Epsilon of `state`, if it holds one: where entering it
// leads, when it forwards.
std::optional<int> first_epsilon(const State& state);
// The name of the part whose head `state` is: its first transition's, when that
// is an Epsilon that carries one; null otherwise.
const std::string* part_name(const State& state);
// The states of a[first, first + length), an automaton embedded there, in which a
// run that enters `first` can stand before it consumes a byte: `first`, whatever
// its transitions that consume nothing lead to inside the window, and so on, and
// the window's exits first + 1 and first + 2, whose transitions are not followed.
// Ascending. What commit copies for the steps before its operand's first byte.
std::vector<int> before_first_byte(const Automaton& a, int first, int length);

// The code that a primitive's argument names. A char (or signed char) names the
// byte it holds, its unsigned value, so chr('\xe9') matches the byte 0xE9 wherever
// char is signed; any other integer is the code itself (a code outside 0..255
// matches nothing).
class CharCode {
 public:
  template <class T>
    requires std::is_integral_v<T>
  constexpr CharCode(T c) noexcept  // NOLINT(google-explicit-constructor): chr('a') reads as it should
      : value_(std::is_same_v<T, char> || std::is_same_v<T, signed char> ? static_cast<unsigned char>(c)
                                                                         : static_cast<int>(c)) {}
  constexpr int value() const noexcept { return value_; }

 private:
  int value_;
};

// Primitives. Each returns a new three-state automaton.
Automaton single(Label label);                                  // [(label, 3)], [], []: a head for combinators
Automaton chr(CharCode c);                                      // accepts c, consuming it
Automaton range(CharCode lo, CharCode hi);                      // accepts lo..hi, consuming it
Automaton chr_with(CharCode c, CharHandler f);                  // as chr, calling f(c) first
Automaton range_with(CharCode lo, CharCode hi, CharHandler f);  // as range, calling f(c) first
// Accepts at the end of the text and rejects before any byte, consuming nothing:
// seq(g, end_of_input()) rejects a text with anything after g, at its first byte.
Automaton end_of_input();

}  // namespace tabparse
