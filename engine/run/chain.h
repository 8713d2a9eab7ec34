#pragma once
// Chains: nodes that each lead on to at most one other, as the steps that consume
// nothing lead from row to row along one column, or forwarding states to their
// Epsilon's target. Two ways to follow them, each with the guard that keeps a
// cycle from running for ever:
//
//   follow_chain  one chain from its start, for at most `nodes` + 1 links: a
//                 chain over `nodes` nodes that takes more has gone round a cycle
//   ChainWalk     every chain of a graph, each node passed once over all the
//                 walks (time in proportion to the nodes, however long the
//                 chains), telling how each ended: at its last node, at a node
//                 an earlier walk passed, or at a node it had passed itself
//
// `next(node)` gives the node that `node` leads on to, or nothing where the chain
// ends; it is asked once per link, and may raise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tabparse::detail {

// Follows the chain from `node` over a graph of `nodes` nodes. True when it ends,
// with `node` at its last node; false when it has gone round a cycle, with `node`
// where the guard stopped it, nodes + 1 links on.
template <class Next>
bool follow_chain(std::size_t nodes, std::size_t& node, const Next& next) {
  for (std::size_t links = 0; links <= nodes; ++links) {
    const std::optional<std::size_t> to = next(node);
    if (!to) return true;
    node = *to;
  }
  return false;
}

class ChainWalk {
 public:
  // The marks the walk writes; any mark below kOnPath is the caller's, and means
  // that no walk has passed the node.
  static constexpr std::uint8_t kOnPath = 0xFE;
  static constexpr std::uint8_t kWalked = 0xFF;

  enum class End : std::uint8_t {
    Ends,    // at a node that leads nowhere: the walk's last
    Joins,   // at a node that an earlier walk passed, not in the path
    Cycles,  // at a node of the path: the chain goes round a cycle through it
  };
  struct Walked {
    End end;
    std::size_t node;
  };

  explicit ChainWalk(std::size_t nodes) : marks_(nodes, 0) {}
  // Over nodes that the caller has marked (each below kOnPath).
  explicit ChainWalk(std::vector<std::uint8_t> marks) : marks_(std::move(marks)) {}

  // Follows the chain from `start` until it ends, joins or cycles. Every node it
  // passed (path()) is then marked walked.
  template <class Next>
  Walked walk(std::size_t start, const Next& next) {
    path_.clear();
    Walked walked{End::Ends, start};
    for (;;) {
      std::uint8_t& mark = marks_[walked.node];
      if (mark == kWalked) {
        walked.end = End::Joins;
        break;
      }
      if (mark == kOnPath) {
        walked.end = End::Cycles;
        break;
      }
      mark = kOnPath;
      path_.push_back(walked.node);
      const std::optional<std::size_t> to = next(walked.node);
      if (!to) break;
      walked.node = *to;
    }
    for (const std::size_t node : path_) marks_[node] = kWalked;
    return walked;
  }

  // The nodes that the last walk passed, from its start.
  const std::vector<std::size_t>& path() const noexcept { return path_; }
  std::uint8_t mark(std::size_t node) const { return marks_[node]; }

 private:
  std::vector<std::uint8_t> marks_;
  std::vector<std::size_t> path_;
};

}  // namespace tabparse::detail
