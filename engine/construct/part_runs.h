#pragma once
// Runs of the parts of a grammar, each as a parser made of that part alone would
// run, without compiling the part: what check_choices needs of every combinator's
// operands, in time that does not grow with how many parts hold a part, nor how
// deep it lies.
//
// A part's run takes the grammar's own steps from the part's head until they
// reach the part's exits: a combinator lays out each operand so that nothing else
// leads out of it (a part with a target outside it is not run), but for
// kFailTarget, which ends the part's run in failure as it ends any run that holds
// the part, so that no alternative around it goes on. Two things keep
// that short however large the grammar:
//   - where the steps from a part's head lead, at each class of symbols, is found
//     once and kept, so that a long alt of words resolves a symbol once for all of
//     its alternatives, and a run steps over a part it enters in one move;
//   - the steps that read nothing and go the same way whatever the symbol (a
//     forwarding state, a handler's call) form a forest, numbered so that whether
//     a chain of them passes a part's exit is one comparison: a run deep inside
//     a thousand nested parts leaves them in one move.
// Memory is a few numbers per state, and for the kept steps at most a fixed
// number of entries, kept as a cache once the grammar outgrows it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/automaton.h"
#include "engine/compact.h"
#include "engine/tables.h"
#include "engine/construct/structure.h"

namespace tabparse::detail {

class PartRuns {
 public:
  // Both must outlive this.
  PartRuns(const Automaton& grammar, const Structure& structure);

  // Whether the part of `node` runs as a parser of its own would: it holds no
  // cycle of steps that consume nothing (reached or not), no step that calls an
  // empty handler, and no target outside it. make_parser refuses a part that fails
  // the first two when it reaches them.
  bool runnable(int node) const { return runnable_[static_cast<std::size_t>(node)]; }

  // What diagnose says of the part's run over `text`: whether it accepted, and at
  // what offset it ended; and whether it failed at kFailTarget, inside a commit,
  // which ends the run of anything that holds the part too. Nothing where the run
  // cannot be told: a step outside the part, or a cycle.
  struct Ended {
    bool accepted;
    std::size_t offset;
    bool fails_all = false;
  };
  std::optional<Ended> run(int node, std::string_view text);

  // Up to `limit` short texts that the part accepts whole, shortest first, made of
  // readable symbols: at each point of a run, one of the symbols that lead the
  // same way there.
  std::vector<std::string> accepted_texts(int node, std::size_t limit);

  // Up to `limit` places where the part, having read at least one byte, fails as
  // a part that is not there does (not at kFailTarget): the text it read, the row
  // it stands in then, and the symbols it fails at there, a class of the part's,
  // as one symbol of each class of the grammar's within it (what follows the part
  // may tell them apart). Shortest texts first, readable symbols before others.
  struct Failure {
    std::string read;
    int row;
    std::vector<int> symbols;  // bytes, or kEndOfInput
  };
  std::vector<Failure> failures(int node, std::size_t limit);

  // The grammar's class of a symbol, and the most readable symbol of a class.
  std::size_t class_of(int symbol) const { return classes_.of(symbol); }
  int readable(std::size_t c) const { return readable_[c]; }

 private:
  enum class Outcome : std::uint8_t { kConsume, kAccept, kReject, kFail, kLoop, kBad };
  // Where the steps from a place lead at one class before they consume: a step
  // that consumes (to `target`), an exit of the part, kFailTarget (the failure of
  // the part and of all that holds it, met in the part or in a part inside it), or
  // nothing to say.
  struct Result {
    Outcome outcome;
    int target = -1;
  };
  // A part whose steps are being followed, from state `at` on.
  struct Walk {
    int node;
    int at;
    std::uint32_t steps = 0;
    std::uint32_t power = 1;  // for the cycle check, as Brent's: `seen` is kept at powers of two
    int seen = -1;
    int waiting = -1;         // the inner part whose steps it waits for
    Result answer{Outcome::kBad};
    bool answered = false;
  };

  void read_forest();
  void find_runnable();
  void find_classes();

  // The step that `state` takes at class c in the grammar: a forwarding state's is
  // its forwarding.
  Step step_at(int state, std::size_t c) const;
  // Where the steps at class c lead a run of `node` that stands in state `from`.
  Result step(int node, int from, std::size_t c);
  // Follows `walk` until it ends, or until it needs the steps from the head of
  // part `needs`, which nothing keeps yet.
  Result advance(Walk& walk, std::size_t c, int& needs);
  // Where a step that consumes, to `target`, leaves a run of `node`: a row (a state
  // of the part that elimination keeps), or an exit.
  Result landing(int node, int target) const;
  // The exit of `node` that the chain of steps from `at` reaches first, before
  // state `before` on it (or at it, with `or_at`; -1: anywhere); -1 for none.
  int exit_on_chain(const Node& node, int at, int before, bool or_at) const;
  // Whether the chain of steps from `at` passes `state`.
  bool on_chain(int state, int at) const;

  // The kept steps from each combinator's head, by class.
  std::optional<Result> kept(int node, std::size_t c) const;
  void keep(int node, std::size_t c, Result result);

  const Automaton& grammar_;
  const Structure& structure_;
  int states_;
  SymbolClasses classes_;           // as the grammar's ranges cut the codes
  std::vector<int> symbol_;         // a symbol of each class
  std::vector<int> readable_;       // the most readable symbol of each class
  std::vector<bool> forwards_;      // by state
  std::vector<int> forward_to_;     //   and where each that forwards leads
  // The forest of steps that read nothing and go the same way at every symbol.
  std::vector<int> up_;             // the state such a step leads to; -1 at a root
  std::vector<int> enter_;          // numbered in a walk of the forest: a state's
  std::vector<int> leave_;          //   chain passes s when enter_[s] <= enter_[it] < leave_[s]
  std::vector<int> root_;           // where the chain from a state ends
  std::vector<int> kept_row_;       // the first state on it that elimination keeps; -1 if none
  std::vector<int> head_;           // the first head of a part on it; -1 if none
  std::vector<bool> runnable_;      // by node
  // The classes of symbols each part's own table would have, as a class for each
  // byte (the end of the text is a class of its own), kept once for all the parts
  // that share them.
  using Labels = std::array<std::uint8_t, 256>;
  std::vector<std::uint32_t> partition_;  // by node
  std::vector<Labels> labels_;
  struct Class {
    std::size_t run_as;  // a class of the grammar's within it
    int symbol;          // its most readable symbol
  };
  std::vector<std::vector<Class>> classes_of_;  // by set of classes, as they are needed
  const std::vector<Class>& part_classes(int node);
  // Kept steps: an entry per combinator and class, or a cache of them.
  std::vector<int> combinator_;     // by node, its number among combinators; -1 for a leaf
  std::vector<std::uint64_t> kept_;
  std::uint64_t kept_mask_ = 0;
  unsigned kept_shift_ = 0;
  std::vector<Walk> walks_;
};

}  // namespace tabparse::detail
