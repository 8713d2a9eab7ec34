// check_choices: each kind of place where ordered choice cannot give what the
// author meant is found, with an example that shows it, and so is each text that
// a grammar gains where a part fails part way and what holds it goes on; grammars
// without such a place, those written with commit where it belongs among them,
// give no report (the benchmark's own is checked with its tests).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/keywords.h"
#include "engine/diagnose.h"
#include "engine/parser.h"
#include "tests/engine/commit_traps.h"

namespace tabparse {
namespace {

auto make(const Automaton& grammar) { return make_parser([] { return true; }, [] { return false; }, grammar); }

bool accepts_whole(const Automaton& grammar, std::string_view text) {
  const Diagnosis d = diagnose(make(grammar), text);
  return d.accepted && d.offset == text.size();
}

// An empty list in found means that the grammar must give no report at all.
struct Case {
  const char* name;
  Automaton grammar;
  std::vector<std::pair<std::string, std::string>> found;  // path and example of each report, in order
};

TEST(CheckChoices, FindsEachKindOfPlace) {
  const std::vector<Case> cases = {
      {"words that share a beginning", alt({literal("for"), literal("foo"), literal("if"), literal("int")}),
       {{"alt", "foo"}, {"alt", "fif"}, {"alt[2] > alt[2] > alt", "int"}, {"alt[2] > alt[2] > alt", "iint"}}},
      {"two sequences that share their first letter", alt(literal("te"), literal("to")), {{"alt", "to"}, {"alt", "tto"}}},
      {"a first alternative that accepts a beginning", alt(chr('a'), literal("ab")), {{"alt", "ab"}}},
      {"a first alternative that never fails", alt(optional(chr('x')), chr('a')), {{"alt", "a"}}},
      {"a repetition that eats what follows", seq(many(chr('a')), chr('a')), {{"seq", "a"}}},
      {"a repetition whose body fails part way", seq(many(literal("ab")), literal("ac")),
       {{"seq", "ac"}, {"seq[1] > many", "aac"}}},
      {"a many1 whose body fails part way", seq(many1(literal("ab")), end_of_input()), {{"seq[1] > many1", "aba"}}},
      {"an option that eats what follows", seq(optional(chr('-')), many1(chr('-'))), {{"seq", "-"}}},
      {"an option whose part fails part way", seq(optional(literal("ab")), chr('a')),
       {{"seq", "a"}, {"seq[1] > optional", "aa"}}},
      {"an option with a handler whose part fails part way", seq(optional_else(literal("ab"), Handler([] {})), chr('a')),
       {{"seq", "a"}, {"seq[1] > optional_else", "aa"}}},
      {"deep inside", many(then_do(seq(chr('x'), alt(literal("ab"), literal("ac"))), Handler([] {}))),
       {{"many", "x"}, {"many > then_do > seq[2] > alt", "ac"}, {"many > then_do > seq[2] > alt", "xaac"}}},
      {"a grammar shaped as the benchmark's",
       many_after(Handler([] {}), then_do(seq({many(chr(' ')), optional_else(chr('-'), Handler([] {})),
                                              many(range('0', '9')), chr(','), many(range('0', '9'))}),
                                         Handler([] {}))),
       {{"many_after", "0"}}},
      {"alternatives that start apart", alt({literal("if"), literal("for"), chr('x')}),
       {{"alt", "ix"}, {"alt[2] > alt", "fx"}}},
      // Written with commit where a part, once begun, must be whole.
      {"committed alternatives that start apart", alt({commit(literal("if")), commit(literal("for")), chr('x')}), {}},
      {"a committed repetition", seq(many1(commit(literal("ab"))), end_of_input()), {}},
      {"a committed option", seq(optional(commit(literal("ab"))), chr('a')), {{"seq", "a"}}},
      {"a committed shape of the benchmark's",
       many_after(Handler([] {}), commit(then_do(seq(many1(range('0', '9')), chr(',')), Handler([] {})))), {}},
      {"a keyword set", keywords({"for", "foo", "if", "int"}), {}},
      {"a repetition and what cannot start it", seq(many(range('0', '9')), chr(';')), {}},
      {"many1", seq(many1(chr('a')), chr('b')), {}},
  };
  for (const Case& c : cases) {
    const std::vector<ChoiceReport> reports = check_choices(c.grammar);
    std::vector<std::pair<std::string, std::string>> found;
    for (const ChoiceReport& r : reports) found.emplace_back(r.path, r.example);
    EXPECT_EQ(found, c.found) << c.name;
    // A report at the root is about the whole grammar: its example is not accepted
    // whole. A gain's example, wherever it is, is.
    for (const ChoiceReport& r : reports) {
      if (!r.commit.empty()) {
        EXPECT_TRUE(accepts_whole(c.grammar, r.example)) << c.name << ": " << r.message;
      } else if (r.path.find('>') == std::string::npos) {
        EXPECT_FALSE(accepts_whole(c.grammar, r.example)) << c.name << ": " << r.message;
      }
    }
  }
}

TEST(CheckChoices, SaysWhatHappensInTheAuthorsTerms) {
  const std::vector<std::pair<Automaton, std::vector<std::string>>> cases = {
      {alt(literal("for"), literal("foo")),
       {"alt: on \"foo\", the first alternative reads \"fo\" and fails at 'o'; the second, which accepts \"foo\", "
        "then starts at 'o', not at its beginning",
        "alt: the grammar accepts \"ffoo\": the first alternative reads \"f\" at the start and fails at 'f', where the "
        "second then starts and accepts; a commit around the first alternative (alt[1] > seq) would reject the text "
        "at 'f'"}},
      {alt(chr('a'), literal("ab")),
       {"alt: on \"ab\", the first alternative accepts \"a\" and the second, which accepts all of it, is never "
        "tried"}},
      {alt(many(chr('x')), chr('a')),
       {"alt: on \"a\", the first alternative succeeds without reading anything, so the second, which accepts it, "
        "is never tried"}},
      {seq(many(chr('a')), chr('a')),
       {"seq: on \"a\", the first part (many) reads \"a\" and gives nothing back, so the second, which accepts "
        "\"a\", starts at end of text"}},
      {seq(many1(literal("ab")), literal("ac")),
       {"seq: on \"abac\", the first part (many1) reads \"aba\" and gives nothing back, so the second, which "
        "accepts \"ac\", starts at 'c'",
        "seq[1] > many1: the grammar accepts \"abaac\": the repeated part reads \"a\" after \"ab\" and fails at 'a', "
        "where the repetition ends as if the part were not there; a commit around the repeated part (seq[1] > "
        "many1 > seq) would reject the text at 'a'"}},
      {seq({chr('x'), optional(literal("ab")), chr(';')}),
       {"seq[2] > seq[1] > optional: the grammar accepts \"xa;\": the optional part reads \"a\" after \"x\" and fails "
        "at ';', where the option ends as if the part were not there; a commit around the optional part (seq[2] > "
        "seq[1] > optional > seq) would reject the text at ';'"}},
  };
  for (const auto& [grammar, messages] : cases) {
    std::vector<std::string> found;
    for (const ChoiceReport& r : check_choices(grammar)) found.push_back(r.message);
    EXPECT_EQ(found, messages);
  }
}

// The grammars that accept what they should not, as a new user writes them: each
// gains a text where a part fails part way, which the grammar's run accepts whole
// and the same grammar with commit around that part rejects; written with commit
// where it belongs, none gives a report.
TEST(CheckChoices, FindsTheTextsThatATrapGains) {
  struct Gain {
    const char* grammar;
    std::string path;
    std::string example;
    std::string commit;
  };
  const std::vector<Gain> gains = {
      // A line cut short by the end; a section cut short, then an empty line; a
      // comment whose CR is no line end, then an entry; an entry without its '='.
      {"Ini", "seq[1] > many", "0", "seq[1] > many > alt"},
      {"Ini", "seq[1] > many > alt", "[\n", "seq[1] > many > alt[1] > seq"},
      {"Ini", "seq[1] > many > alt[2] > alt", ";\r0\n", "seq[1] > many > alt[2] > alt[1] > seq"},
      {"Ini", "seq[1] > many > alt[2] > alt[2] > alt", "0\n", "seq[1] > many > alt[2] > alt[2] > alt[1] > seq"},
      // A lone CR before the end.
      {"LineEnd", "seq[2] > alt", "\r", "seq[2] > alt[1] > seq"},
      // A last line without its LF, a record cut short.
      {"Lines", "seq[1] > many", "a", "seq[1] > many > seq"},
      {"Records", "seq[1] > many", "a", "seq[1] > many > seq"},
      // A point without a digit after it.
      {"Fraction", "seq[2] × 3 > seq[1] > optional", "a=0.;", "seq[2] × 3 > seq[1] > optional > seq"},
  };
  for (const testing::traps::Grammar& g : testing::traps::grammars()) {
    SCOPED_TRACE(g.name);
    const Automaton naive = g.build(false);
    const Automaton sure = g.build(true);
    std::vector<std::string> want;
    for (const Gain& gain : gains)
      if (std::string_view(gain.grammar) == g.name) want.push_back(gain.path + " on " + gain.example + ": " + gain.commit);
    std::vector<std::string> found;
    for (const ChoiceReport& r : check_choices(naive)) {
      if (r.commit.empty()) continue;
      found.push_back(r.path + " on " + r.example + ": " + r.commit);
      EXPECT_TRUE(accepts_whole(naive, r.example)) << r.message;
      EXPECT_FALSE(diagnose(make(sure), r.example).accepted) << r.message;
    }
    EXPECT_EQ(found, want);
    for (const ChoiceReport& r : check_choices(sure)) ADD_FAILURE() << r.message;
  }
}

// A grammar that make_parser refuses, or a hand-made automaton: nothing to say,
// and nothing raised.
TEST(CheckChoices, SkipsWhatCannotBeCompiled) {
  // The option can succeed without reading, so repeating it need never advance.
  EXPECT_TRUE(check_choices(many(optional(chr('a')))).empty());
  EXPECT_TRUE(check_choices(Automaton{}).empty());
  // The first state leads to state 3, but the automaton has just states 0 to 2, so the checker
  // must not follow that target.
  EXPECT_TRUE(check_choices(Automaton{{Transition{Epsilon{}, 3}}, {}, {}}).empty());
}

}  // namespace
}  // namespace tabparse
