// Chains with their cycle guard (engine/run/chain.h): where one chain ends or is
// stopped, and how a walk of every chain tells ends, joins and cycles apart while
// passing each node once.

#include "engine/run/chain.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace tabparse::detail {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A graph as the node each one leads to, or kNone.
auto leads(const std::vector<std::size_t>& to, std::size_t* asked = nullptr) {
  return [&to, asked](std::size_t node) -> std::optional<std::size_t> {
    if (asked != nullptr) ++*asked;
    return to[node] == kNone ? std::nullopt : std::optional<std::size_t>(to[node]);
  };
}

TEST(Chain, FollowsToTheEndOrStopsPastEveryNode) {
  const std::vector<std::size_t> to = {1, 2, kNone, 4, 3};  // 0 -> 1 -> 2; 3 <-> 4
  std::size_t node = 0;
  EXPECT_TRUE(follow_chain(to.size(), node, leads(to)));
  EXPECT_EQ(node, 2u);
  // Round 3 <-> 4: stopped after nodes + 1 links, 6 from 3, so back at 3.
  std::size_t asked = 0;
  node = 3;
  EXPECT_FALSE(follow_chain(to.size(), node, leads(to, &asked)));
  EXPECT_EQ(node, 3u);
  EXPECT_EQ(asked, to.size() + 1);
  // The longest chain without a cycle passes the guard.
  const std::vector<std::size_t> line = {1, 2, 3, 4, kNone};
  node = 0;
  EXPECT_TRUE(follow_chain(line.size(), node, leads(line)));
  EXPECT_EQ(node, 4u);
}

TEST(Chain, AWalkTellsEndsJoinsAndCyclesAndPassesEachNodeOnce) {
  // 0 -> 1 -> 2 (end); 3 -> 1 joins; 4 -> 5 -> 6 -> 5 cycles; 7 -> 6 joins the cycle.
  const std::vector<std::size_t> to = {1, 2, kNone, 1, 5, 6, 5, 6};
  std::size_t asked = 0;
  ChainWalk walk(to.size());
  struct Case {
    std::size_t start;
    ChainWalk::End end;
    std::size_t node;
    std::vector<std::size_t> path;
  };
  for (const Case& c : {Case{0, ChainWalk::End::Ends, 2, {0, 1, 2}}, Case{3, ChainWalk::End::Joins, 1, {3}},
                        Case{2, ChainWalk::End::Joins, 2, {}}, Case{4, ChainWalk::End::Cycles, 5, {4, 5, 6}},
                        Case{7, ChainWalk::End::Joins, 6, {7}}}) {
    const ChainWalk::Walked walked = walk.walk(c.start, leads(to, &asked));
    EXPECT_EQ(walked.end, c.end) << "from " << c.start;
    EXPECT_EQ(walked.node, c.node) << "from " << c.start;
    EXPECT_EQ(walk.path(), c.path) << "from " << c.start;
  }
  EXPECT_EQ(asked, to.size());
  for (std::size_t node = 0; node < to.size(); ++node) EXPECT_EQ(walk.mark(node), ChainWalk::kWalked);
}

TEST(Chain, AWalkKeepsTheCallersMarksWhereItDoesNotPass) {
  const std::vector<std::size_t> to = {1, kNone, kNone};
  ChainWalk walk(std::vector<std::uint8_t>{1, 1, 0});
  walk.walk(0, leads(to));
  EXPECT_EQ(walk.mark(0), ChainWalk::kWalked);
  EXPECT_EQ(walk.mark(1), ChainWalk::kWalked);
  EXPECT_EQ(walk.mark(2), 0);
}

}  // namespace
}  // namespace tabparse::detail
