// commit(a): before a consumes, it fails as a does and the combinators around it
// decide as ever; once a has consumed, a's failure is the whole run's. Checked on
// its own against the reference run, on the grammars that accept what they should
// not without it, in every form of a run, and in what reads a grammar back (its
// layout, messages, dumps, check_choices).

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/compile.h"
#include "engine/construct/structure.h"
#include "engine/diagnose.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/commit_fraction.h"
#include "generated/commit_ini.h"
#include "generated/commit_line_end.h"
#include "generated/commit_lines.h"
#include "generated/commit_records.h"
#include "tests/engine/commit_traps.h"
#include "tests/engine/splits.h"
#include "tests/engine/trace.h"
#include "tests/support/reference.h"

namespace tabparse::testing {
namespace {

struct Case {
  const char* name;
  std::function<Automaton(const CallLog&)> grammar;
  std::vector<std::pair<std::string, Trace>> texts;
};

// `ab` reads 'a' (calling g) and then needs 'b'.
Automaton ab(const CallLog& c) { return seq(chr_with('a', c.char_handler("g")), chr('b')); }

// Each grammar beside the same one without commit where the two differ: the
// committed part fails after its 'a', and nothing around it goes on.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"alt(ab, c)", [](const CallLog& c) { return alt(ab(c), chr('c')); }, {{"ac", {true, 2, {"g('a')"}}}}},
      {"alt(commit(ab), c)",
       [](const CallLog& c) { return alt(commit(ab(c)), chr('c')); },
       {{"ac", {false, 1, {"g('a')"}}}, {"c", {true, 1, {}}}, {"ab", {true, 2, {"g('a')"}}}, {"", {false, 0, {}}}}},
      {"seq(optional(ab), a or c)",
       [](const CallLog& c) { return seq(optional(ab(c)), alt(chr('a'), chr('c'))); },
       {{"ac", {true, 2, {"g('a')"}}}}},
      {"seq(optional(commit(ab)), a or c)",
       [](const CallLog& c) { return seq(optional(commit(ab(c))), alt(chr('a'), chr('c'))); },
       {{"ac", {false, 1, {"g('a')"}}}, {"c", {true, 1, {}}}, {"abc", {true, 3, {"g('a')"}}}}},
      // The handler for "not there" is not called once the part has consumed.
      {"seq(optional_else(commit(ab), e), c)",
       [](const CallLog& c) { return seq(optional_else(commit(ab(c)), c.handler("e")), chr('c')); },
       {{"ac", {false, 1, {"g('a')"}}}, {"c", {true, 1, {"e"}}}, {"abc", {true, 3, {"g('a')"}}}}},
      {"seq(many(ab), end)",
       [](const CallLog& c) { return seq(many(ab(c)), end_of_input()); },
       {{"aba", {true, 3, {"g('a')", "g('a')"}}}}},
      {"seq(many(commit(ab)), end)",
       [](const CallLog& c) { return seq(many(commit(ab(c))), end_of_input()); },
       {{"aba", {false, 3, {"g('a')", "g('a')"}}},
        {"abab", {true, 4, {"g('a')", "g('a')"}}},
        {"", {true, 0, {}}},
        {"abc", {false, 2, {"g('a')"}}}}},
      {"many1_after(m, commit(ab))",
       [](const CallLog& c) { return seq(many1_after(c.handler("m"), commit(ab(c))), chr('c')); },
       {{"abac", {false, 3, {"m", "g('a')", "g('a')"}}},
        {"abc", {true, 3, {"m", "g('a')"}}},
        {"c", {false, 0, {"m"}}}}},
      // then_do's handler comes only after its operand accepted; a committed
      // failure leaves no later handler either.
      {"seq(optional(then_do(commit(ab), t)), c)",
       [](const CallLog& c) { return seq(optional(then_do(commit(ab(c)), c.handler("t"))), chr('c')); },
       {{"ac", {false, 1, {"g('a')"}}}, {"abc", {true, 3, {"g('a')", "t"}}}}},
      // Handlers before the first byte are the operand's, made before it decides.
      {"alt(commit(many_after(m, ab)), c)",
       [](const CallLog& c) { return alt(commit(seq(many_after(c.handler("m"), chr('x')), ab(c))), chr('c')); },
       {{"c", {true, 1, {"m"}}}, {"xxac", {false, 3, {"m", "g('a')"}}}, {"ab", {true, 2, {"m", "g('a')"}}}}},
      // A commit inside a commit, and one whose operand accepts without consuming.
      {"nested",
       [](const CallLog& c) { return alt(commit(seq(chr('x'), alt(commit(ab(c)), chr('c')))), chr('y')); },
       {{"xac", {false, 2, {"g('a')"}}}, {"xc", {true, 2, {}}}, {"y", {true, 1, {}}}, {"xy", {false, 1, {}}}}},
      {"commit(optional(a)) then b",
       [](const CallLog& c) { return seq(commit(optional(chr_with('a', c.char_handler("g")))), chr('b')); },
       {{"b", {true, 1, {}}}, {"ab", {true, 2, {"g('a')"}}}, {"aa", {false, 1, {"g('a')"}}}}},
      // A primitive fails only before consuming: commit changes nothing.
      {"alt(commit(a), b)",
       [](const CallLog&) { return alt(commit(chr('a')), chr('b')); },
       {{"b", {true, 1, {}}}, {"a", {true, 1, {}}}, {"c", {false, 0, {}}}}},
  };
  return all;
}

TEST(Commit, DecidesOnTheFirstByteAndFailsTheRunAfterIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    CallLog log;
    const Automaton grammar = c.grammar(log);
    const Tracer trace(grammar, log);
    for (const auto& [text, expected] : c.texts) {
      SCOPED_TRACE("text '" + text + "'");
      EXPECT_EQ(trace(text), expected);
    }
  }
}

// The traps: each text is accepted whole by the grammar written without commit,
// and rejected by the one with it, at the byte where it goes wrong.
struct Trap {
  const char* grammar;  // in traps::grammars()
  std::string text;
  std::size_t offset;
  std::size_t line;
  std::size_t column;
  int found;
  std::vector<std::pair<int, int>> expected;
};

const std::vector<std::pair<int, int>> kNameOrBracket = {{'0', '9'}, {']', ']'}, {'_', '_'}, {'a', 'z'}};
const std::vector<std::pair<int, int>> kLineEnd = {{'\n', '\n'}, {'\r', '\r'}};

const std::vector<Trap>& trap_cases() {
  static const std::vector<Trap> all = {
      {"Ini", "[main\n", 5, 1, 6, '\n', kNameOrBracket},
      {"Ini", "[sec] x\n", 5, 1, 6, ' ', kLineEnd},
      {"Ini", "a=1\n[sec", 8, 2, 5, kEndOfInput, kNameOrBracket},
      {"Ini", "[a]x=1", 3, 1, 4, 'x', kLineEnd},
      {"LineEnd", "ab\r", 3, 1, 4, kEndOfInput, {{'\n', '\n'}}},
      {"Lines", "ab\ncd", 5, 2, 3, kEndOfInput, {{'\n', '\n'}, {'a', 'z'}}},
      {"Records", "a=1;b=2", 7, 1, 8, kEndOfInput, {{'0', '9'}, {';', ';'}}},
      {"Fraction", "temp=3.;", 7, 1, 8, ';', {{'0', '9'}}},
  };
  return all;
}

const traps::Grammar& grammar_named(std::string_view name) {
  for (const traps::Grammar& g : traps::grammars())
    if (name == g.name) return g;
  throw std::logic_error("no trap grammar named " + std::string(name));
}

bool accept_all() { return true; }
bool reject_all() { return false; }
auto make(const Automaton& a) { return make_parser(accept_all, reject_all, a); }

// The run, whole and over every split, of a Parser or a bound generated parser:
// rejected, having consumed the bytes before the trap.
template <class P>
void expect_rejected_everywhere(const P& parser, const Trap& trap) {
  const Ended<bool> whole = parse(parser, trap.text);
  EXPECT_FALSE(whole.result);
  EXPECT_EQ(whole.consumed, trap.offset);
  for (const Pieces& pieces : splits_of(trap.text)) {
    PieceEnd end;
    EXPECT_FALSE(run_in_pieces(parser, pieces, end)) << pieces.size() << " pieces";
    EXPECT_EQ(end.consumed, trap.offset) << pieces.size() << " pieces";
  }
}

TEST(Commit, TrapsAreRejectedWhereTheyGoWrong) {
  for (const Trap& trap : trap_cases()) {
    SCOPED_TRACE(std::string(trap.grammar) + " on '" + trap.text + "'");
    const traps::Grammar& g = grammar_named(trap.grammar);
    const Diagnosis naive = diagnose(make(g.build(false)), trap.text);
    EXPECT_TRUE(naive.accepted && naive.offset == trap.text.size()) << "without commit: " << naive.message();

    const Automaton grammar = g.build(true);
    const auto parser = make(grammar);
    Diagnosis want;
    want.offset = trap.offset;
    want.line = trap.line;
    want.column = trap.column;
    want.found = trap.found;
    want.expected = trap.expected;
    const Diagnosis got = diagnose(parser, trap.text);
    EXPECT_EQ(got, want) << got.message();
    for (const Pieces& pieces : splits_of(trap.text)) {
      DiagnosisRun run(parser.compact_table());
      std::optional<Diagnosis> in_pieces;
      for (std::string_view piece : pieces)
        if ((in_pieces = run.feed(piece))) break;
      if (!in_pieces) in_pieces = run.finish();
      EXPECT_EQ(*in_pieces, got) << pieces.size() << " pieces";
    }

    const ReferenceResult reference = reference_run(grammar, trap.text);
    EXPECT_EQ(reference.outcome, Outcome::Reject);
    EXPECT_EQ(reference.position, trap.offset);
    expect_rejected_everywhere(parser, trap);
  }
}

template <class Code>
void expect_generated_rejects(const char* name) {
  SCOPED_TRACE(name);
  const auto parser = make(traps::committed(name));
  const auto generated = bind_generated<Code>(parser);
  for (const Trap& trap : trap_cases())
    if (std::string_view(trap.grammar) == name) {
      SCOPED_TRACE(trap.text);
      EXPECT_EQ(diagnose(generated, trap.text), diagnose(parser, trap.text));
      expect_rejected_everywhere(generated, trap);
    }
}

TEST(Commit, GeneratedCodeRejectsTheTrapsAlike) {
  expect_generated_rejects<commit_traps::Ini>("Ini");
  expect_generated_rejects<commit_traps::LineEnd>("LineEnd");
  expect_generated_rejects<commit_traps::Lines>("Lines");
  expect_generated_rejects<commit_traps::Records>("Records");
  expect_generated_rejects<commit_traps::Fraction>("Fraction");
}

// Its layout: the head, a copy of what the operand does before its first byte,
// whose consuming steps lead into the second, and the second, the operand whole,
// whose failure is `fail`; read back as one commit of the operand.
TEST(Commit, DumpsItsTwoCopiesAndTheirTable) {
  const Automaton a = commit(seq(chr('a'), chr('b')));
  // The first copy holds the operand's states 0, 3 and 5, besides its exits: where
  // a run stands before 'a'.
  EXPECT_EQ(dump(a),
            "0: Epsilon -> 3\n"
            "1: []\n"
            "2: []\n"
            "3: Epsilon -> 6\n"
            "4: Epsilon -> 1\n"
            "5: Epsilon -> 2\n"
            "6: CharRange('a') -> 12, Otherwise -> 7\n"
            "7: Epsilon -> 5\n"
            "8: Epsilon -> 11\n"
            "9: Epsilon -> 1\n"
            "10: Epsilon -> fail\n"
            "11: CharRange('a') -> 12, Otherwise -> 13\n"
            "12: Epsilon -> 14\n"
            "13: Epsilon -> 10\n"
            "14: CharRange('b') -> 15, Otherwise -> 16\n"
            "15: Epsilon -> 9\n"
            "16: Epsilon -> 10\n");
  // At the top the whole run's failure is the reject exit. Row 4, the second
  // copy's start, is entered by no run.
  EXPECT_EQ(dump(compile(a)),
            "0: 'a' Consume -> 5 | else Stay -> 2\n"
            "1: else Stay -> -1\n"
            "2: else Stay -> -1\n"
            "3: 'a' Consume -> 5 | else Stay -> 2\n"
            "4: 'a' Consume -> 5 | else Stay -> 2\n"
            "5: 'b' Consume -> 1 | else Stay -> 2\n");
  const std::string dot = to_dot(a);
  EXPECT_NE(dot.find("  10 -> fail [label=\"Epsilon\"];\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  fail [shape=box];\n"), std::string::npos) << dot;
  EXPECT_EQ(to_dot(seq(chr('a'), chr('b'))).find("fail"), std::string::npos);
}

TEST(Commit, ReadsBackAsOneCombinatorOfItsOperand) {
  const Automaton operand = seq(chr('a'), many(chr('b')));
  const Automaton a = seq(chr('x'), commit(operand));
  const detail::Structure structure(a);
  ASSERT_EQ(structure[0].operand_count(), 2u);
  const int at = structure[0].operands[1];
  const detail::Node& node = structure[at];
  EXPECT_EQ(node.kind, "commit");
  const std::vector<int> before = before_first_byte(operand, kStartState, static_cast<int>(operand.size()));
  EXPECT_EQ(before, (std::vector<int>{0, 1, 2, 3, 5}));
  EXPECT_EQ(node.length, 3 + static_cast<int>(before.size() + operand.size()));
  ASSERT_EQ(node.operand_count(), 1u);
  const detail::Node& inner = structure[node.operands[0]];
  EXPECT_EQ(inner.kind, "seq");
  EXPECT_EQ(dump(detail::part(a, inner.start, inner.length)), dump(operand));
  EXPECT_EQ(structure.path_of(node.operands[0]), "seq[2] > commit > seq");
  EXPECT_EQ(node.copied.size(), before.size());
  // A state of either copy is named, and held, as the operand's.
  for (std::size_t i = 0; i < before.size(); ++i) {
    const int first = node.start + kFirstInnerState + static_cast<int>(i);
    EXPECT_EQ(node.copied[i], inner.start + before[i]) << i;
    EXPECT_EQ(structure.path_to(first), structure.path_to(inner.start + before[i])) << before[i];
    EXPECT_EQ(structure.innermost(first), structure.innermost(inner.start + before[i])) << before[i];
  }
  EXPECT_EQ(structure.path_to(structure[inner.operands[1]].start), "seq[2] > commit > seq[2] > many");
  // A commit that a run reaches before the first byte has its first copy inside
  // the outer one's: each of its states is found through both.
  const Automaton nested = commit(seq(optional(chr('x')), commit(operand)));
  const detail::Structure twice(nested);
  ASSERT_EQ(twice[0].kind, "commit");
  const std::vector<int>& outer = twice[0].copied;
  int through_both = 0;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    const int s = kFirstInnerState + static_cast<int>(i);
    EXPECT_EQ(twice.path_to(s), twice.path_to(outer[i])) << s;
    EXPECT_EQ(twice.innermost(s), twice.innermost(outer[i])) << s;
    if (twice.path_to(s) == "commit > seq[2] > commit > seq") ++through_both;
  }
  EXPECT_GT(through_both, 0);
}

// What commit copies for the steps before the first byte: a nested commit adds
// only that much of its operand again, not a whole copy, so commits nested 12
// deep grow by the same few states at each level instead of doubling.
TEST(Commit, CopiesOnlyWhatComesBeforeTheFirstByte) {
  Automaton a = seq({many(chr(' ')), literal("key"), chr('='), many1(range('0', '9'))});
  std::vector<std::size_t> sizes{a.size()};
  for (int depth = 0; depth < 12; ++depth) {
    a = commit(seq(chr('x'), a));
    sizes.push_back(a.size());
  }
  for (std::size_t depth = 1; depth + 1 < sizes.size(); ++depth)
    EXPECT_EQ(sizes[depth + 1] - sizes[depth], sizes[1] - sizes[0]) << depth;
  const detail::Structure structure(a);
  EXPECT_EQ(structure[0].kind, "commit");
  const auto parser = make(a);
  EXPECT_EQ(diagnose(parser, "xxxxxxxxxxxx  key=1").accepted, true);
  EXPECT_EQ(diagnose(parser, "xxxxxxxxxxxx  ke=1").offset, 16u);
}

// A fault inside a commit is named by the combinators as written, whichever copy
// construction meets it in.
TEST(Commit, AFaultInsideItNamesItsPlace) {
  try {
    (void)make(seq(chr('x'), commit(many(optional(chr('a'))))));
    ADD_FAILURE() << "a repetition that can loop was accepted";
  } catch (const MalformedGrammar& e) {
    EXPECT_EQ(e.path(), "seq[2] > commit > many > optional") << e.what();
  }
}

// An alternative that commits where a later one would have gone on loses that
// one's texts for good; check_choices says so, and says that it is the commit.
TEST(Commit, CheckChoicesSaysWhenACommitHidesTheNextAlternative) {
  const std::vector<ChoiceReport> reports = check_choices(alt(commit(literal("for")), literal("foo")));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message,
            "alt: on \"foo\", the first alternative reads \"fo\" and fails at 'o' inside a commit, so the second, "
            "which accepts \"foo\", is never tried");
  EXPECT_EQ(check_choices(alt(literal("for"), literal("foo")))[0].message,
            "alt: on \"foo\", the first alternative reads \"fo\" and fails at 'o'; the second, which accepts \"foo\", "
            "then starts at 'o', not at its beginning");
  EXPECT_TRUE(check_choices(alt(commit(seq(chr('a'), chr('b'))), chr('c'))).empty());
}

TEST(Commit, AnOperandOfTooFewStatesIsRefused) { EXPECT_THROW((void)commit(Automaton(2)), IndexOutOfBounds); }

}  // namespace
}  // namespace tabparse::testing
