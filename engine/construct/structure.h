#pragma once
// The combinators of a grammar, read back from its states: each combinator lays
// its result out the same way (a head, then its operands, whose exits lead where
// it sends success and failure), so the layout says which combinator built which
// states. What messages use to name a place as its author wrote it.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/automaton.h"

namespace tabparse::detail {

// A combinator found in a grammar's states: its kind ("seq", "many", ...; a
// primitive, a keyword set or anything not built by a combinator is
// "primitive"), where its states begin, how many they are, and its operands
// (commit's is its second copy, the operand as written).
struct Node {
  std::string kind;
  int start;
  int length;
  std::vector<Node> operands;
  // commit's: the state of its operand that each state of its first copy stands for.
  std::vector<int> copied = {};
};

// The combinators of the whole grammar, its root first.
Node read_structure(const Automaton& a);

// States [start, start + length) of `a` as a grammar of their own: renumbered
// from 0 (kFailTarget stays), with the exits emptied of the forwarding that
// embedding put there.
Automaton part(const Automaton& a, int start, int length);

// The path from the root to the innermost combinator that holds `state`, as
// "many > seq[2] > optional": each combinator with the operand taken, counted
// from 1, where it has two. Empty for a grammar of no combinator.
std::string combinator_path(const Node& root, int state);
// How a path names the i-th operand (from 0) of a combinator with several: "[i+1]".
std::string operand_mark(std::size_t i);

}  // namespace tabparse::detail
