// Generated code against the table run and the Program (generated_checks.h), for
// every case of generated_cases.h that the build emitted: each check runs over
// the groups of generated/groups.h in turn, one test for all of them. A bound
// parser outlives its Parser, and only what cannot be emitted is left out.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "engine/emit.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "generated/groups.h"
#include "generated/named_cases.h"
#include "tests/engine/emit/generated_group.h"

namespace tabparse {
namespace {

using namespace tabparse::testing;
using LoggedParser = Parser<std::string (*)(), std::string (*)(), Logged, KeywordCall<Logged>>;

TEST(Generated, RunsAsTheTableAndTheProgram) {
  for (const auto group : kGeneratedGroups) group().runs_as_the_table_and_the_program();
}

TEST(Generated, ParsesAndDiagnosesAsTheParser) {
  for (const auto group : kGeneratedGroups) group().parses_and_diagnoses_as_the_parser();
}

TEST(Generated, RunsInPiecesAsInOne) {
  for (const auto group : kGeneratedGroups) group().runs_in_pieces_as_in_one();
}

// A run of a bound parser shares the binding: moving the bound parser away or
// destroying it, and the Parser with it, while the run goes on changes nothing for
// the run. A bound parser moved from raises IndexOutOfBounds, as a Parser moved
// from does, and can be assigned to again.
TEST(Generated, RunsOutliveTheirParsers) {
  const bool found = with_case<generated_cases::named::All>("direct number", [](auto emitted) {
    using Code = typename decltype(emitted)::code;
    const CallLog calls;
    const TransitionTable table = generated_cases()[decltype(emitted)::index].build(calls);
    const std::string text = "01,-1,10,";
    const Log expected = record(calls, [&] { return run(&success, &failure, table, text); });
    using Bound = decltype(bind_generated<Code>(std::declval<const LoggedParser&>()));
    enum Change { kMoved, kDestroyed, kBothDestroyed };
    for (const Change change : {kMoved, kDestroyed, kBothDestroyed}) {
      SCOPED_TRACE(change);
      std::optional<LoggedParser> parser(std::in_place, &success, &failure, table);
      std::optional<Bound> bound = bind_generated<Code>(*parser);
      std::optional<Bound> moved_to;
      const Log actual = record(calls, [&] {
        auto pieces = bound->start();
        EXPECT_FALSE(pieces.feed(text.substr(0, 4)).has_value());
        if (change == kMoved) moved_to.emplace(std::move(*bound));
        if (change != kMoved) bound.reset();
        if (change == kBothDestroyed) parser.reset();
        EXPECT_FALSE(pieces.feed(text.substr(4)).has_value());
        return pieces.finish();
      });
      EXPECT_EQ(actual, expected);
      if (change != kMoved) continue;
      Bound& moved_from = *bound;
      EXPECT_THROW(moved_from(text), IndexOutOfBounds);  // NOLINT(bugprone-use-after-move): what this test is about
      auto pieces = moved_from.start();
      EXPECT_THROW((void)pieces.feed(text), IndexOutOfBounds);
      EXPECT_THROW((void)pieces.feed(text), RunEnded);
      EXPECT_THROW(moved_from.start().finish(), IndexOutOfBounds);
      moved_from = std::move(*moved_to);
      EXPECT_EQ(record(calls, [&] { return moved_from(text); }), expected);
    }
  });
  EXPECT_TRUE(found);
}

// Only random cases may be left out, and only because make_parser's passes refuse
// them or the emitter refuses a run that would never end. No case is in two groups.
TEST(Generated, LeavesOutOnlyWhatCannotBeEmitted) {
  std::set<std::size_t> emitted;
  for (const auto group : kGeneratedGroups)
    for (const std::size_t i : group().emitted) EXPECT_TRUE(emitted.insert(i).second) << "case " << i << " twice";
  for (std::size_t i = 0; i < generated_cases().size(); ++i) {
    const GeneratedCase& c = generated_cases()[i];
    if (emitted.contains(i)) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.name.rfind("random ", 0), 0u) << "a fixed case was left out";
    const CallLog calls;
    bool refused = false;
    try {
      const TransitionTable table = c.build(calls);
      EXPECT_THROW(emit_parser(table, GeneratedDirect::types, EmitOptions{}), MalformedGrammar);
      refused = true;
    } catch (const Error&) {
      refused = true;  // the table cannot be built
    }
    EXPECT_TRUE(refused);
  }
}

}  // namespace
}  // namespace tabparse
