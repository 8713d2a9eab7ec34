// Named parts: a diagnosis says a part's name where the part could begin, paths
// and check_choices's reports write the names, and a name changes no step of any
// form of the parser.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/compile.h"
#include "engine/diagnose.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "tests/engine/splits.h"

namespace tabparse {
namespace {

// The two outcomes handed to each parser in these tests. No test here calls a parser on a text:
// they ask for a diagnosis, take its table or expect the build to raise, so neither result is ever
// looked at.
bool accept() { return true; }
bool reject() { return false; }

// The two cases lie apart in ASCII, so a diagnosis that spells the bytes out lists two ranges,
// 'A'..'Z' and 'a'..'z'.
Automaton letter() { return alt(range('A', 'Z'), range('a', 'z')); }

// Header lines without a commit: a name cut short gives up its line, and the
// final CRLF may then begin where it stopped.
Automaton header_lines() {
  // The name spans the whole repetition, not one round of it. After "Ho" the part has already
  // begun, so a diagnosis there lists the bytes that may go on, with ':' from the part after, and
  // leaves the name out.
  const Automaton name = named("header name", many1(alt({letter(), chr('-')})));
  const Automaton line = seq({name, chr(':'), many(range(' ', '~')), literal("\r\n")});
  return seq(many(line), literal("\r\n"));
}

// The field `name` only labels the case in a failure; the names under test are those given to
// named() inside `grammar`.
struct MessageCase {
  const char* name;
  Automaton grammar;
  std::string text;
  std::string message;
};

TEST(Named, DiagnosesSayThePartsThatCouldBegin) {
  const Handler f([] {}, "f");
  // The trailing many leaves the parser in a loop on ' ' after "ab". In "ab x" the 'x' is met in
  // that loop, so the message offers ' ' to go on with the old item, ';' to end, and a new item.
  const Automaton item = named("item", seq(literal("ab"), many(chr(' '))));
  const MessageCase cases[] = {
      {"a part at the start of each round", header_lines(), "Host:x\r\n;",
       "line 2, column 1: found ';', expected '\\r' or a header name"},
      {"no name inside a part begun before", header_lines(), "Ho",
       "line 1, column 3: found end of text, expected '\\r', '-', ':', 'A'..'Z' or 'a'..'z'"},
      {"after an optional part that reads nothing", seq(optional(chr(' ')), named("value", alt(range('0', '9'), chr('"')))),
       "x", "line 1, column 1: found 'x', expected ' ' or a value"},
      {"a primitive as the whole grammar", named("digit", range('0', '9')), "x",
       "line 1, column 1: found 'x', expected a digit"},
      {"the outermost name", named("record", seq(named("key", many1(letter())), chr('='))), "1",
       "line 1, column 1: found '1', expected a record"},
      {"an inner part begun inside an outer one", named("record", seq({many1(letter()), chr('='), named("value", range('0', '9'))})),
       "k=x", "line 1, column 3: found 'x', expected a value"},
      {"the next round of a repetition, entered from the last one's tail", seq(many(item), chr(';')), "ab x",
       "line 1, column 4: found 'x', expected ' ', ';' or an item"},
      {"parts in the order of their first bytes",
       alt(named("word", many1(range('a', 'z'))), named("number", many1(range('0', '9')))), "-",
       "line 1, column 1: found '-', expected a number or a word"},
      {"a part that ends before the byte is not said", seq(named("sign", optional(chr('-'))), range('0', '9')), "x",
       "line 1, column 1: found 'x', expected '0'..'9' or a sign"},
      {"end of text stays last", seq(many(named("entry", seq(letter(), chr(';')))), end_of_input()), "a;1",
       "line 1, column 3: found '1', expected an entry or end of text"},
      {"inside commit, before its first byte", seq(many(commit(item)), chr(';')), "x",
       "line 1, column 1: found 'x', expected ';' or an item"},
      {"a named commit", seq(many(named("pair", commit(literal("ab")))), chr(';')), "x",
       "line 1, column 1: found 'x', expected ';' or a pair"},
      {"a part whose head calls", seq(chr('x'), named("list", many1_after(f, chr('a')))), "xb",
       "line 1, column 2: found 'b', expected a list"},
      {"the second copy that many1 makes", seq(many1(named("digit", range('0', '9'))), chr(';')), "1x",
       "line 1, column 2: found 'x', expected ';' or a digit"},
      {"the name last given", named("tag", named("letter", letter())), "1", "line 1, column 1: found '1', expected a tag"},
  };
  for (const MessageCase& c : cases) {
    const auto parser = make_parser(accept, reject, c.grammar);
    EXPECT_EQ(parser.diagnose(c.text).message(), c.message) << c.name;
  }
}

// The ranges stay as they are, and the parts say which of them they read.
TEST(Named, ADiagnosisKeepsTheRangesAndSaysWhichAPartReads) {
  // On an empty text the diagnosis is that of the start, where a header name or the final CRLF
  // could begin.
  const Diagnosis named_lines = make_parser(accept, reject, header_lines()).diagnose("");
  // The grammar of header_lines() written out again without named(), so that the name is the one
  // difference between the two diagnoses.
  const Automaton unnamed = seq(many(seq({many1(alt({letter(), chr('-')})), chr(':'), many(range(' ', '~')),
                                          literal("\r\n")})),
                                literal("\r\n"));
  const Diagnosis plain = make_parser(accept, reject, unnamed).diagnose("");
  // A name takes nothing out of `expected`. The ranges are replaced by the name only when
  // message() writes them.
  EXPECT_EQ(named_lines.expected, plain.expected);
  EXPECT_TRUE(plain.parts.empty());
  // '\r' is expected here too but belongs to the closing CRLF, so the part's ranges leave it out.
  EXPECT_EQ(named_lines.parts, (std::vector<RowPart>{{"header name", {{'-', '-'}, {'A', 'Z'}, {'a', 'z'}}}}));
  EXPECT_EQ(plain.message(), "line 1, column 1: found end of text, expected '\\r', '-', 'A'..'Z' or 'a'..'z'");
}

// A diagnosis in pieces reads the same rows, so it names the same parts.
TEST(Named, PiecesNameTheSameParts) {
  const auto parser = make_parser(accept, reject, header_lines());
  // One complete header without the closing CRLF: the text ends where the next name could begin,
  // so the diagnosis has a part to name.
  const std::string text = "Ab:x\r\n";
  const Diagnosis whole = parser.diagnose(text);
  // Without a part in the whole diagnosis, the comparisons below would hold without testing any
  // name.
  ASSERT_FALSE(whole.parts.empty());
  for (const testing::Pieces& pieces : testing::splits_of(text)) {
    // A run keeps its place between pieces, so each split needs a fresh one.
    DiagnosisRun run(parser.compact_table());
    std::optional<Diagnosis> ended;
    // feed gives a diagnosis once the text has gone wrong, and the pieces after that are not fed.
    // If no piece ends the run, finish supplies the diagnosis for the end of the text.
    for (std::string_view piece : pieces)
      if (!ended) ended = run.feed(piece);
    if (!ended) ended = run.finish();
    EXPECT_EQ(*ended, whole);
  }
}

// A name is no step: the table of a grammar with names is the table without.
TEST(Named, ChangesNoStep) {
  // Both grammars of a pair are built from the same f and g, because a step holds a pointer to its
  // callee and the rows are compared step by step.
  const Handler f([] {}, "f");
  const CharHandler g([](int) {}, "g");
  const Automaton digit = range_with('0', '9', g);
  const std::pair<Automaton, Automaton> cases[] = {
      {seq(chr('x'), named("digits", many1(digit))), seq(chr('x'), many1(digit))},
      {named("list", seq(many(digit), chr(';'))), seq(many(digit), chr(';'))},
      {seq(chr('x'), named("one", digit)), seq(chr('x'), digit)},
      {alt(named("list", many1_after(f, digit)), chr(';')), alt(many1_after(f, digit), chr(';'))},
      {many(commit(named("pair", seq(digit, named("tail", digit))))), many(commit(seq(digit, digit)))},
  };
  for (const auto& [with_names, without] : cases) {
    const CompactTable named_table = compile(with_names);
    // Both tables are expanded to full rows first, so the comparison is of steps and not of how
    // the compact form stores them.
    EXPECT_EQ(expand(named_table).rows, expand(compile(without)).rows) << dump(with_names);
    // The names must still be in the table: equal rows would prove little if compile had simply
    // dropped them.
    EXPECT_TRUE(named_table.part_names());
  }
  EXPECT_FALSE(compile(seq(chr('x'), digit)).part_names());
}

struct PathCase {
  const char* name;
  Automaton grammar;
  std::string path;
};

TEST(Named, MalformedGrammarPathsWriteTheNames) {
  // The body of this many can succeed without reading, so a round might consume nothing;
  // make_parser refuses such a repetition. Each case wraps this fault, or a like one in
  // many_after, in names, and the path leads from the whole grammar down to the optional.
  const Automaton empty_body = many(optional(chr('c')));
  const PathCase cases[] = {
      {"a name for the kind, and no mark where the operand taken has one",
       seq(chr('a'), named("record", seq(chr('b'), named("value", empty_body)))), "seq > record > value > optional"},
      {"the mark where the operand taken has none", named("record", seq(empty_body, chr('b'))), "record[1] > many > optional"},
      {"a part that needed a head of its own", seq(chr('a'), named("blanks", many_after(Handler([] {}, "f"), optional(chr(' '))))),
       "seq > blanks > many_after > optional"},
      {"a named commit", seq(chr('a'), named("body", commit(empty_body))), "seq > body > many > optional"},
  };
  for (const PathCase& c : cases) {
    // make_parser has to raise, so reaching ADD_FAILURE means that the grammar was accepted. An
    // error of another type is not caught here and fails the test as well.
    try {
      make_parser(accept, reject, c.grammar);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const MalformedGrammar& fault) {
      EXPECT_EQ(fault.path(), c.path) << c.name;
    }
  }
}

// A name takes the place of the combinator's kind in the path before the colon, and the first case
// also shows it in the sentence, as "the first part (key)". There many(range('a', 'z')) reads the
// only 'a' of the text, which leaves none for chr('a').
TEST(Named, ChoiceReportsWriteTheNames) {
  const std::pair<Automaton, std::string> cases[] = {
      {named("record", seq(named("key", many(range('a', 'z'))), chr('a'))),
       "record: on \"a\", the first part (key) reads \"a\" and gives nothing back, so the second, which accepts \"a\", "
       "starts at end of text"},
      {seq(chr('x'), named("value", alt(literal("ab"), literal("ac")))),
       "seq > value: on \"ac\", the first alternative reads \"a\" and fails at 'c'; the second, which accepts \"ac\", "
       "then starts at 'c', not at its beginning"},
  };
  // The alt of two literals also gains "xaac" (a report of its own, in the same
  // names); the report on the lost text is the one looked at here.
  for (const auto& [grammar, message] : cases) {
    const std::vector<ChoiceReport> reports = check_choices(grammar);
    // ASSERT and not EXPECT, since front() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty()) << message;
    EXPECT_EQ(reports.front().message, message);
  }
}

TEST(Named, DumpsShowTheName) {
  // The 27 characters run from the start of the dump through the label "1:", so the line of state
  // 0 is compared whole and the states after it are left out.
  EXPECT_EQ(dump(named("digit", range('0', '9'))).substr(0, 27), "0: Epsilon(\"digit\") -> 3\n1:");
}

// The two refusals raise different errors: an empty name is an InvalidArgument, while a grammar of
// a single state is an IndexOutOfBounds.
TEST(Named, RefusesAnEmptyNameAndAGrammarTooShort) {
  EXPECT_THROW(named("", chr('a')), InvalidArgument);
  EXPECT_THROW(named("x", Automaton{State{}}), IndexOutOfBounds);
}

}  // namespace
}  // namespace tabparse
