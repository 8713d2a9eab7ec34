// fingerprint and match_fingerprint: a table's print is the same for the same steps
// and handler names, whatever process built them; any changed step, target,
// handler, name or direct place changes it, and matching against the old print
// names the first state and symbol that differ; a damaged print is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/combinators.h"
#include "engine/compact.h"
#include "engine/compile.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/run/fingerprint.h"
#include "engine/tables.h"
#include "tests/engine/run_cases.h"

namespace tabparse::testing {
namespace {

using namespace tabparse::detail;  // the print and its match, by their own names

const std::span<const void* const> kDirect = CallDirectly<Logged>::types;

// Digits consumed by `digit` (a type called directly), then `done` through its
// thunk at anything else, in row 3.
struct Small {
  CallLog log;
  CharHandler digit = log.direct_char_handler("digit");
  Handler done = log.handler("done");

  TransitionTable table() const {
    TransitionTable t = blank_table(4, {digit.handle(), done.handle()});
    set_row(t, 0, stay(2), {{'0', consume_call(digit, 3)}, {'1', consume_call(digit, 3)}});
    set_row(t, 3, stay_call(done, 1), {{'0', consume_call(digit, 3)}, {'1', consume_call(digit, 3)}});
    return t;
  }
};

TableFingerprint print_of(const TransitionTable& table, std::span<const void* const> direct = kDirect) {
  return fingerprint(compact(table), direct);
}

TEST(Fingerprint, PrintsASmallTable) {
  const Small small;
  const TableFingerprint print = print_of(small.table());
  EXPECT_EQ(print.rows, 4u);
  // Three classes (0..'/' with '2'..255, the digits, the end) as runs of codes, then
  // the rows: 0, 1 and 3 whole, and 2 as row 1 with no change.
  EXPECT_EQ(print.steps, "DAwBBCAuGABBEABCGBBBEAADBBABAABDCCBCGBBDCC");
  // digit is a CharHandler of the one direct type: its place is 1 (CallDirectly::types).
  EXPECT_EQ(print.callee_fingerprints, (std::vector<CalleeFingerprint>{{"digit", 1}, {"done", kNotDirect}}));
  EXPECT_EQ(print.callees, (std::vector<const CalleeBase*>{small.digit.callee(), small.done.callee()}));
}

// Another build of the same table, with handlers of its own under the same names,
// prints the same and matches, and matching gives its own handlers in the print's
// order.
TEST(Fingerprint, TheSameTablePrintsTheSame) {
  const Small first;
  const Small second;
  const TableFingerprint a = print_of(first.table());
  const TableFingerprint b = print_of(second.table());
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.callee_fingerprints, b.callee_fingerprints);
  EXPECT_EQ(match_fingerprint(compact(second.table()), kDirect, a.rows, a.steps, a.callee_fingerprints),
            (std::vector<const CalleeBase*>{second.digit.callee(), second.done.callee()}));
}

// Each change to the small table, or to the types it is called with, changes its
// print, and the changed table no longer matches the old print: the mismatch
// names the first state and symbol whose step differs.
TEST(Fingerprint, EachChangeChangesThePrint) {
  const Small small;
  const CharHandler other_digit = small.log.direct_char_handler("digit");  // the same name, another handler
  const Handler end = small.log.handler("end");
  struct Case {
    const char* change;
    std::function<void(TransitionTable&)> edit;
    std::span<const void* const> direct;
    int state;
    int symbol;
  };
  const Case cases[] = {
      {"a move", [](TransitionTable& t) { t.rows[0]['x'] = consume(2); }, kDirect, 0, 'x'},
      {"a target", [&](TransitionTable& t) { t.rows[3]['1'] = consume_call(small.digit, 0); }, kDirect, 3, '1'},
      {"a handler",
       [&](TransitionTable& t) {
         t.rows[3]['1'] = consume_call(other_digit, 3);
         t.callees.push_back(other_digit.handle());
       },
       kDirect, 3, '1'},
      {"a handler's name",
       [&](TransitionTable& t) {
         set_row(t, 3, stay_call(end, 1), {{'0', consume_call(small.digit, 3)}, {'1', consume_call(small.digit, 3)}});
         t.callees.push_back(end.handle());
       },
       kDirect, 3, 0},
      {"the direct types", [](TransitionTable&) {}, {}, 0, '0'},
  };
  const TableFingerprint before = print_of(small.table());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TransitionTable changed = small.table();
    c.edit(changed);
    const TableFingerprint after = print_of(changed, c.direct);
    EXPECT_TRUE(after.steps != before.steps || after.callee_fingerprints != before.callee_fingerprints);
    try {
      match_fingerprint(compact(changed), c.direct, before.rows, before.steps, before.callee_fingerprints);
      ADD_FAILURE() << "the changed table matched";
    } catch (const GeneratedCodeMismatch& e) {
      EXPECT_EQ(e.state(), c.state) << e.what();
      EXPECT_EQ(e.symbol(), c.symbol) << e.what();
    }
  }
}

// The same steps over classes cut otherwise ('1' in a class of its own) print
// differently, since the print holds the classes, and still match symbol by symbol.
TEST(Fingerprint, OtherClassesWithTheSameStepsMatch) {
  const Small small;
  const CompactTable table = compact(small.table());
  SymbolClasses split = table.classes();
  const std::size_t end = split.end_class();
  split.of_byte['1'] = static_cast<std::uint8_t>(end);  // the old end class, now '1''s; the end one past it
  split.count += 1;
  CompactTable other(split, table.rows(), table.callees());
  for (std::size_t row = 0; row < table.rows(); ++row)
    for (std::size_t c = 0; c < split.count; ++c)
      other.set(row, c, table.at(row, c == end ? table.classes().of('1') : c == end + 1 ? end : c));
  ASSERT_EQ(dump(expand(other)), dump(expand(table)));

  const TableFingerprint print = fingerprint(table, kDirect);
  EXPECT_NE(fingerprint(other, kDirect).steps, print.steps);
  EXPECT_EQ(match_fingerprint(other, kDirect, print.rows, print.steps, print.callee_fingerprints), print.callees);
}

// A print cut short, or holding a character that no print holds, is damaged.
TEST(Fingerprint, ADamagedPrintIsRefused) {
  const Small small;
  const CompactTable table = compact(small.table());
  const TableFingerprint print = fingerprint(table, kDirect);
  for (const std::string& steps : {print.steps.substr(0, print.steps.size() - 1), "!" + print.steps.substr(1)}) {
    SCOPED_TRACE(steps);
    try {
      match_fingerprint(table, kDirect, print.rows, steps, print.callee_fingerprints);
      ADD_FAILURE() << "a damaged print matched";
    } catch (const GeneratedCodeMismatch& e) {
      EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tabparse::testing

namespace tabparse::testing {
namespace {

using namespace tabparse::detail;

// A capture's steps print with their kind and slot, and a Capture with its
// handler's place among the direct types; a plain handler of the same name in
// their place is another table, which binding refuses at that step.
TEST(Fingerprint, RecordsCapturesByKindAndSlot) {
  const CallLog log;
  const CompactTable captured = compile(capture(many1(chr('a')), log.direct_text_handler("w")));
  const TableFingerprint print = fingerprint(captured, kDirect);
  std::vector<CalleeFingerprint> expected = {{"mark 0", kNotDirect, 0u << 2 | 1u}, {"capture 0 w", 2, 0u << 2 | 3u},
                                             {"unmark 0", kNotDirect, 0u << 2 | 2u}};
  std::vector<CalleeFingerprint> printed = print.callee_fingerprints;
  std::sort(printed.begin(), printed.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  EXPECT_EQ(printed, expected);
  EXPECT_NO_THROW(match_fingerprint(captured, kDirect, print.rows, print.steps, print.callee_fingerprints));

  // The same steps, each capture's step a plain handler of its name.
  std::vector<CalleeFingerprint> plain = print.callee_fingerprints;
  for (CalleeFingerprint& callee : plain) callee.capture = 0;
  try {
    match_fingerprint(captured, kDirect, print.rows, print.steps, plain);
    FAIL() << "a plain handler matched a capture's step";
  } catch (const GeneratedCodeMismatch& e) {
    EXPECT_NE(e.why().find("a capture's step, slot 0"), std::string::npos) << e.why();
  }
}

}  // namespace
}  // namespace tabparse::testing
