#pragma once
// The combinators of a grammar, read back from its states: each combinator lays
// its result out the same way (a head, then its operands, whose exits lead where
// it sends success and failure), so the layout says which combinator built which
// states. What messages use to name a place as its author wrote it.
//
// The combinators are kept as a flat list of nodes that refer to each other by
// index, and every walk over them is a loop: a grammar may nest a million deep (a
// long literal is a seq that nests once per byte), and neither reading it nor
// dropping it may take stack in proportion.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/automaton.h"

namespace tabparse::detail {

// A combinator found in a grammar's states: its kind ("seq", "many", ...; for a
// part built by no combinator, the primitive it is: "chr", "range", "chr_with",
// "range_with", "end_of_input", or "primitive" for anything else, such as a
// keyword set), where its states begin, how many they are, and its operands
// (commit's is its second copy, the operand as written), and the name it was
// given, if any.
struct Node {
  std::string_view kind;
  int start = 0;
  int length = 0;
  int parent = -1;                      // the node that holds this one; -1 for the root
  std::array<int, 2> operands{-1, -1};  // the operands' nodes, in order; -1 where there is none

  bool leaf() const noexcept { return operands[0] < 0; }
  std::size_t operand_count() const noexcept { return operands[0] < 0 ? 0 : operands[1] < 0 ? 1 : 2; }
  int end() const noexcept { return start + length; }
  // commit's: the state of its operand that each state of its first copy stands
  // for, in order (the first copy holds only what comes before the first byte).
  std::vector<int> copied{};
  // What the author called the part (named() in engine/combinators.h), or empty.
  // A named part whose head was not a lone Epsilon is a node of kind "named"
  // over the part as written. It points into the automaton, which must outlive it.
  std::string_view name{};
};

class Structure {
 public:
  // The combinators of the whole grammar. An automaton of fewer than three states
  // is one leaf.
  explicit Structure(const Automaton& a);

  // Node 0 is the root; a node's operands come after it.
  const Node& operator[](int node) const { return nodes_[static_cast<std::size_t>(node)]; }
  int size() const noexcept { return static_cast<int>(nodes_.size()); }
  // The innermost node that holds `state` (a combinator holds its head and exits,
  // a leaf all its states; a state of commit's first copy is held as the state
  // of its operand that it stands for is); -1 for a state outside the automaton.
  int innermost(int state) const;
  // The state that `state` stands for: for a state of commit's first copy, the
  // state of its operand that it copies (through every commit that holds it);
  // any other state itself.
  int stands_for(int state) const;

  // The path from the root to the innermost combinator that holds `state`, as
  // "many > seq[2] > optional": each combinator with the operand taken, counted
  // from 1, where it has two. Repeats are written once with their count
  // ("alt[2] × 9,998 > seq"). A many1 is one combinator over its operand, as its
  // author wrote it: a state of the copy that it repeats is named as the same
  // state of its operand, and so is a state of commit's first copy. A grammar of
  // no combinator is named by its primitive ("range_with"), or as "the grammar"
  // when it is none of them. A part with a name is written by its name in place
  // of its kind, and the operand taken is left unmarked where it has a name of
  // its own: "record > value > alt[2]".
  std::string path_to(int state) const;
  // The path from the root to `node` itself, ending with its kind.
  std::string path_of(int node) const;

 private:
  std::vector<Node> nodes_;
  std::vector<int> innermost_;  // by state
  std::vector<int> stands_for_;  // by state
};

// How a path names the i-th operand (from 0) of a combinator with several: "[i+1]".
std::string operand_mark(std::size_t i);

// States [start, start + length) of `a` as a grammar of their own: renumbered
// from 0 (kFailTarget stays), with the exits emptied of the forwarding that
// embedding put there.
Automaton part(const Automaton& a, int start, int length);

}  // namespace tabparse::detail
