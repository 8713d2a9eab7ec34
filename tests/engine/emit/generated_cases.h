#pragma once
// The tables that generated code is checked on. The build emits each of them as
// C++ (generated_cases_host.cpp), in groups that compile on their own, and each
// group builds them again at run time, binds the emitted code to a Parser of each,
// and compares runs (generated_checks.h). Both sides build the same list, in the
// same order, with the same handler names: the case's index names its emitted
// struct.
//
// The engine's test grammars (compiled, and tabulated without collapse), grammars
// whose handlers are called directly or throw, the hand-made tables of the
// Program's tests and a few more (StayCall chains past the fusion cap, calls at
// the end of the text, an empty table), a fixed set of random grammars and a fixed
// set of random tables. A case whose table cannot be built, or that the emitter
// refuses, is left out on both sides.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/combinators.h"
#include "engine/construct/eliminate.h"
#include "engine/keywords.h"
#include "engine/run/fusion.h"
#include "engine/parser.h"
#include "engine/tables.h"
#include "engine/construct/tabulate.h"
#include "tests/engine/random_automata.h"
#include "tests/engine/run_cases.h"

namespace tabparse::testing {

// The types that the cases' direct handlers hold: logged handlers, and the words
// of a keyword set whose one handler is a logged one.
using GeneratedDirect = CallDirectly<Logged, KeywordCall<Logged>>;

struct GeneratedCase {
  std::string name;
  std::function<TransitionTable(const CallLog&)> build;  // may raise a tabparse::Error
  std::string alphabet;
  std::string profile;  // the emitter's option
  bool restrict_text = true;
  std::size_t flatten_rows = 256;  // the emitter's option: fewer takes the large form
  std::size_t code_rows = 256;     // the emitter's option: in the large form, fewer writes rows as data
};

// A table of random steps: up to six rows, each with a default step and steps of
// their own for the alphabet's symbols and the end, any move, targets a little
// outside the table now and then, and logged handlers, some called directly.
// The collapsed table at full width that make_parser builds from `a`.
inline TransitionTable compiled(const Automaton& a) { return expand(compile(a)); }

// A random grammar of RandomAutomata(seed), its handlers called directly or
// through their thunks as `kinds` says.
inline TransitionTable random_grammar(std::uint32_t seed, std::uint32_t kinds, const CallLog& c) {
  auto handler = [&c, kinds](const std::string& n) { return kinds % 2 != 0 ? c.handler(n) : c.direct_handler(n); };
  auto char_handler = [&c, kinds](const std::string& n) {
    return kinds % 3 != 0 ? c.char_handler(n) : c.direct_char_handler(n);
  };
  RandomAutomata random(seed, handler, char_handler);
  return compiled(random.grammar(4));
}

// The same with captures among the combinators, their handlers called directly
// or not as `kinds` says.
inline TransitionTable random_capturing_grammar(std::uint32_t seed, std::uint32_t kinds, const CallLog& c) {
  auto handler = [&c, kinds](const std::string& n) { return kinds % 2 != 0 ? c.handler(n) : c.direct_handler(n); };
  auto char_handler = [&c, kinds](const std::string& n) {
    return kinds % 3 != 0 ? c.char_handler(n) : c.direct_char_handler(n);
  };
  auto text_handler = [&c, kinds](const std::string& n) {
    return kinds % 5 < 2 ? c.text_handler(n) : c.direct_text_handler(n);
  };
  RandomAutomata random(seed, handler, char_handler, text_handler);
  return compiled(random.grammar(4));
}

inline TransitionTable random_table(std::uint32_t seed, const CallLog& c) {
  std::mt19937 rng(seed);
  auto below = [&rng](std::uint32_t bound) { return static_cast<int>(rng() % bound); };
  const auto rows = static_cast<std::size_t>(1 + below(6));
  std::vector<Handler> handlers;
  std::vector<CharHandler> char_handlers;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    handlers.push_back(i == 0 ? c.direct_handler("s" + n) : c.handler("s" + n));
    char_handlers.push_back(i == 0 ? c.direct_char_handler("c" + n) : c.char_handler("c" + n));
  }
  TransitionTable table = blank_table(rows, {});
  for (const Handler& h : handlers) table.callees.push_back(h.handle());
  for (const CharHandler& h : char_handlers) table.callees.push_back(h.handle());
  auto step = [&]() -> Step {
    const int target = below(8) != 0   ? below(static_cast<std::uint32_t>(rows))
                       : below(2) == 0 ? -1
                                       : static_cast<int>(rows) + below(3);
    switch (below(4)) {
      case 0: return consume(target);
      case 1: return stay(below(2) == 0 ? 1 : target);  // plain Stays mostly exit, so runs end
      case 2: return consume_call(char_handlers[static_cast<std::size_t>(below(3))], target);
      default: return stay_call(handlers[static_cast<std::size_t>(below(3))], target);
    }
  };
  for (std::size_t row = 0; row < rows; ++row) {
    std::vector<std::pair<int, Step>> entries;
    for (int symbol : {int{'a'}, int{'b'}, 0, 255, kEndOfInput})
      if (below(3) != 0) entries.emplace_back(symbol, step());
    set_row(table, row, step(), std::move(entries));
  }
  return table;
}

inline const std::vector<GeneratedCase>& generated_cases() {
  static const std::vector<GeneratedCase> all = [] {
    std::vector<GeneratedCase> cases;
    for (const GrammarCase& g : grammar_cases()) {
      const std::string alphabet(g.alphabet);
      cases.push_back({std::string("grammar ") + g.name, [build = g.build](const CallLog& c) { return compiled(build(c)); },
                       alphabet, alphabet + alphabet + alphabet.substr(0, 1), cases.size() % 2 == 0});
      cases.push_back({std::string("uncollapsed ") + g.name,
                       [build = g.build](const CallLog& c) { return tabulate(eliminate_epsilons(build(c))); }, alphabet,
                       "", true});
    }
    for (const HandMade& h : hand_made_cases())
      cases.push_back({std::string("hand-made ") + h.name, h.build, std::string("ab\0\xff", 4), "", true});

    cases.push_back({"direct number",
                     [](const CallLog& c) {
                       const Automaton sign =
                           optional_else(chr_with('-', c.direct_char_handler("neg")), c.handler("pos"));
                       const Automaton digits =
                           many_after(c.direct_handler("int"), range_with('0', '1', c.direct_char_handler("dig")));
                       const Automaton number = then_do(seq(seq(sign, digits), chr(',')), c.handler("add"));
                       return compiled(many_after(c.direct_handler("reset"), number));
                     },
                     std::string("01,-\0", 5), "01,-01,", true});
    cases.push_back({"direct stay range of a Handler",
                     [](const CallLog& c) {
                       return compiled(seq(many(then_do(chr('a'), c.direct_handler("h"))), chr('b')));
                     },
                     "ab", "aaab", false});
    cases.push_back({"throwing handlers",
                     [](const CallLog& c) {
                       const Automaton item =
                           alt(range_with('0', '1', c.direct_throwing("d", '1')), chr_with('b', c.throwing("t", 'b')));
                       return compiled(many_after(c.handler("m"), then_do(item, c.direct_handler("after"))));
                     },
                     "01ba", "", true});
    // then_do nested 40 deep: after 'a', a chain of 40 StayCalls, cut twice at
    // kMaxFusedCalls; mixed direct and not.
    cases.push_back({"StayCall chain past the fusion cap",
                     [](const CallLog& c) {
                       Automaton chain = chr_with('a', c.direct_char_handler("a"));
                       for (int i = 0; i < static_cast<int>(3 * kMaxFusedCalls) - 8; ++i)
                         chain = then_do(chain, i % 3 == 0 ? c.handler("t") : c.direct_handler("d"));
                       return compiled(chain);
                     },
                     "ab", "", true});
    cases.push_back({"StayCall chain past the fusion cap at the end",
                     [](const CallLog& c) {
                       const Handler g = c.direct_handler("g");
                       TransitionTable t = blank_table(3 + kMaxFusedCalls + 4, {g.handle()});
                       set_row(t, 0, consume(3), {{kEndOfInput, stay_call(g, 3)}});
                       for (std::size_t row = 3; row + 1 < t.rows.size(); ++row)
                         set_row(t, row, consume(0), {{kEndOfInput, stay_call(g, static_cast<int>(row) + 1)}});
                       set_row(t, t.rows.size() - 1, stay(2), {{kEndOfInput, stay(1)}, {'a', consume(99)}});
                       return t;
                     },
                     "ab", "", true});
    // Written large with every row data: row 3, the one row listed in full, goes
    // back to row 0, a row not listed in full, by 'a'. Its cell for 'a' is the
    // first past the cells of rows listed in full, where a move to the row listed
    // after the last would be.
    cases.push_back({"the last row listed in full back to the first row",
                     [](const CallLog&) {
                       TransitionTable t = blank_table(6, {});
                       set_row(t, 0, stay(2), {{'a', consume(3)}, {kEndOfInput, stay(1)}});
                       set_row(t, 3, stay(2), {{'a', consume(0)}, {'b', consume(4)}, {'c', consume(5)}, {kEndOfInput, stay(1)}});
                       set_row(t, 4, stay(2), {{'a', consume(3)}, {kEndOfInput, stay(1)}});
                       set_row(t, 5, stay(2), {{'b', consume(3)}, {kEndOfInput, stay(1)}});
                       return t;
                     },
                     "abc", "aaabaacbaaab", true, 2, 0});
    cases.push_back({"ConsumeCall at the end, round a cycle",
                     [](const CallLog& c) {
                       const CharHandler f = c.direct_char_handler("f");
                       TransitionTable t = blank_table(4, {f.handle()});
                       set_row(t, 0, consume(3), {{kEndOfInput, consume_call(f, 3)}});
                       set_row(t, 3, consume(0), {{kEndOfInput, consume_call(f, 0)}, {'b', stay(2)}});
                       return t;
                     },
                     "ab", "", true});
    // Rows of many groups, tested by a switch over classes, in both forms; the
    // large form's rows go on to their bases' tests, and its profile never takes
    // most of them.
    for (const std::size_t flatten_rows : {std::size_t{256}, std::size_t{2}})
      cases.push_back({flatten_rows < 256 ? "many groups in a row, written large" : "many groups in a row",
                       [](const CallLog& c) {
                         std::vector<Automaton> items;
                         for (std::string_view word : {"ab", "ac", "ba", "cab", "cb", "d", "e", "f", "g", "hh"}) {
                           std::vector<Automaton> chars;
                           for (char ch : word) chars.push_back(chr(static_cast<unsigned char>(ch)));
                           items.push_back(seq(chars));
                         }
                         items.push_back(many1(range_with('0', '9', c.direct_char_handler("digit"))));
                         items.push_back(chr_with('x', c.char_handler("x")));
                         return compiled(many_after(c.handler("start"),
                                                    then_do(seq(alt(items), optional(chr(' '))), c.direct_handler("item"))));
                       },
                       "abcdhx9 ", flatten_rows < 256 ? "ab ab 9 ab" : "", true, flatten_rows});
    // Captures, nested and side by side, failing part way, under commit, at the end
    // of the text, with per-byte handlers beside them; called directly and through
    // their thunks; in the small form, the large one and the large one mostly as
    // data, whose rows make a capture's calls by chain.
    for (const auto& [flatten_rows, code_rows] : {std::pair<std::size_t, std::size_t>{256, 256}, {2, 256}, {2, 1}})
      cases.push_back(
          {flatten_rows < 256 ? (code_rows < 256 ? "captures written large, mostly as data" : "captures written large")
                              : "captures",
           [](const CallLog& c) {
             const Automaton word =
                 capture(many1(range_with('a', 'b', c.direct_char_handler("l"))), c.direct_text_handler("w"));
             const Automaton number = capture(many(range('0', '1')), c.text_handler("n"));
             const Automaton pair = capture(seq({word, chr('='), number}), c.direct_text_handler("pair"));
             const Automaton tried = alt(capture(seq(chr('a'), chr('0')), c.text_handler("a0")), pair);
             return compiled(many(seq(commit(capture(tried, c.text_handler("item"))),
                                      optional(capture(chr(','), c.direct_text_handler("comma"))))));
           },
           "ab=01,", flatten_rows < 256 ? "ab=01,a=1" : "", true, flatten_rows, code_rows});
    // A keyword set joined by alt, written large: rows that differ from others in a
    // letter or two, calls at the end of the text, handlers through thunks. Then
    // the same with only the rows of "abc " as code: the rest are data, most of
    // them as a base and where they differ, and the profile never takes them.
    for (const std::size_t code_rows : {std::size_t{256}, std::size_t{3}})
      cases.push_back({code_rows < 256 ? "keywords written large, mostly as data" : "keywords written large",
                       [](const CallLog& c) {
                         std::vector<Automaton> items;
                         for (std::string_view word : {"abc", "abd", "acb", "bca", "bcb", "cab", "cba", "ccc", "aab"})
                           items.push_back(literal(word));
                         const Automaton word = then_do(alt(items), c.handler("word"));
                         return compiled(
                             many(seq(word, alt(chr(' '), then_do(chr(','), c.direct_handler("comma"))))));
                       },
                       "abcd ,", code_rows < 256 ? "abc abc " : "abc cab abc ", false, 4, code_rows});
    // Lines of a name, a colon and a value: the profile's values are long, so the
    // value's stay loop, which calls nothing, skips them 16 bytes at a time, in
    // the flattened form and the large one.
    for (const std::size_t flatten_rows : {std::size_t{256}, std::size_t{2}})
      cases.push_back({flatten_rows < 256 ? "long values skipped, written large" : "long values skipped",
                       [](const CallLog& c) {
                         const Automaton value =
                             many(alt({chr('\t'), range(' ', '~'), range(0x80, 0xff)}));
                         return compiled(many(seq({many1(range('a', 'z')), chr(':'),
                                                   then_do(value, c.direct_handler("value")), chr('\n')})));
                       },
                       "a:\xe9\n", "ab:" + std::string(40, 'a') + "\xe9:\nb:" + std::string(30, ':') + "\n", true,
                       flatten_rows});
    // Lines that open with a mark, written large: the mark is a byte of the line's
    // long stay loop, so its step goes on into the skip over the line, from the
    // byte after it; a text or a piece may end anywhere in the line.
    cases.push_back({"marked lines skipped, written large",
                     [](const CallLog& c) {
                       const Automaton line = seq({chr('#'), many(range(' ', '~')), chr('\n')});
                       return compiled(many(then_do(line, c.direct_handler("line"))));
                     },
                     "# a\n\xff", "#" + std::string(40, 'a') + "\n#\n#" + std::string(30, '#') + "\n", true, 2});
    // Names over four ranges with a call for each byte: the stay loop tests its
    // byte by one look into a set of the bytes, not by a chain of compares. Written
    // large, a name's first byte, which makes the loop's call, goes on into the
    // loop, and a text or a piece may end after any byte of it.
    for (const std::size_t flatten_rows : {std::size_t{256}, std::size_t{2}})
      cases.push_back({flatten_rows < 256 ? "names over four ranges, written large" : "names over four ranges",
                       [](const CallLog& c) {
                         const Automaton name_byte =
                             alt({range('0', '9'), range('A', 'Z'), chr('_'), range('a', 'z')});
                         return compiled(many(seq(many1(then_do(name_byte, c.direct_handler("n"))), chr(' '))));
                       },
                       "09AZ_az@[`{ \xff", "ab_Z09 z ", true, flatten_rows});
    // A trie of words, most of its rows data whose bases are rows of code that
    // test every group of their own: the data must still hold those rows.
    for (const std::size_t code_rows : {std::size_t{2}, std::size_t{6}})
      cases.push_back({"keyword trie, rows of code as bases of data",
                       [](const CallLog& c) {
                         const Automaton words = keywords({{"abc", c.direct_handler("abc")},
                                                           {"abd"},
                                                           {"acb", c.handler("acb")},
                                                           {"bca"},
                                                           {"bcb"},
                                                           {"cab"},
                                                           {"cba"},
                                                           {"ccc"},
                                                           {"aab"}});
                         return compiled(many(seq(words, chr(' '))));
                       },
                       "abcd ", "abc abd bca ", true, 4, code_rows});
    // A trie of longer words written large: as code, the letters of a word past
    // its first are a run of rows that the text is tested against at once, and
    // the texts part from the runs anywhere or end inside them; as data, rows
    // that lead on to the next by one letter, entered from rows listed in full.
    for (const std::size_t code_rows : {std::size_t{256}, std::size_t{2}})
      cases.push_back({code_rows < 256 ? "trie of longer words written large, as data" : "trie of longer words written large",
                       [](const CallLog& c) {
                         const Automaton words = keywords({{"abcabca", c.handler("long")},
                                                           {"abcb"},
                                                           {"acab"},
                                                           {"bbca"},
                                                           {"bcab"},
                                                           {"caa"},
                                                           {"cbcb"}});
                         return compiled(many(then_do(seq(words, chr(' ')), c.direct_handler("word"))));
                       },
                       "abc ", "abcabca abcb caa bcab abcabca acab cbcb bbca abcb ", true, 4, code_rows});
    // A keyword set joined by alt whose words begin with eight letters, written
    // large: the first letters' switch goes to runs of rows that end at the space,
    // which one test by class takes at once (note [runs by class]); a word longer
    // than a run goes on from its end; one word calls a handler of its own.
    cases.push_back({"keywords by first letter written large",
                     [](const CallLog& c) {
                       std::vector<Automaton> items;
                       for (std::string_view word :
                            {"abcdefghab", "bcd", "cdefghab", "defgh", "efg", "fgha", "gabcdefh"})
                         items.push_back(literal(word));
                       items.push_back(then_do(literal("hab"), c.direct_handler("hab")));
                       return compiled(many(then_do(seq(alt(items), chr(' ')), c.handler("word"))));
                     },
                     "abcdefgh ", "bcd abcdefghab hab cdefghab defgh efg fgha gabcdefh bcd efg hab ", true, 4});
    // A trie whose words share one handler, which receives the word's index or the
    // value given with it: called directly, and through the thunk of a handler
    // that no run is told of.
    cases.push_back({"keyword trie with one handler",
                     [](const CallLog& c) {
                       const Automaton words =
                           keywords({"abc", "abd", "ab", "b", "bca", "cab"}, c.logged("word"), "word");
                       return compiled(many(seq(words, alt(chr(' '), chr_with(',', c.direct_char_handler("comma"))))));
                     },
                     "abcd ,", "abc ab,b ", true});
    for (const std::size_t code_rows : {std::size_t{256}, std::size_t{2}})
      cases.push_back({code_rows < 256 ? "keyword values through a thunk, mostly as data"
                                       : "keyword values through a thunk",
                       [](const CallLog& c) {
                         const Automaton words = keywords({{"abc", 'x'}, {"ba", 'y'}, {"a", 'z'}, {"bb", 0}},
                                                          [logged = c.logged("value")](int v) { logged(v); });
                         return compiled(many(seq(words, chr(' '))));
                       },
                       "abc ", "abc a ba ", false, code_rows < 256 ? std::size_t{4} : std::size_t{256}, code_rows});
    cases.push_back({"handler names with every byte",
                     [](const CallLog& c) {
                       return compiled(many(alt(chr_with('a', c.char_handler(std::string("a\0b\xff\"\\?", 8))),
                                                chr_with('b', c.direct_char_handler(std::string("\0", 1))))));
                     },
                     "abc", "", true});
    cases.push_back({"empty table", [](const CallLog&) { return TransitionTable{}; }, "a", "", true});

    for (std::uint32_t seed = 1; seed <= 24; ++seed)
      cases.push_back({"random grammar " + std::to_string(seed),
                       [seed](const CallLog& c) { return random_grammar(seed, seed, c); },
                       std::string("abcd\0\xff", 6), seed % 4 == 0 ? "abcabcaadb" : "", seed % 2 == 0});
    // Random grammars in the large form: every row goes on to a base where one is near.
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
      cases.push_back({"random grammar " + std::to_string(seed) + ", written large",
                       [seed](const CallLog& c) { return random_grammar(seed, seed, c); },
                       std::string("abcd\0\xff", 6), seed % 2 == 0 ? "abcabcaadb" : "", seed % 2 == 0, 0});
    // And with rows as data: none of code, one, or two; steps from code to data
    // and back, calls by chain, the steps at the end of the text.
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
      cases.push_back({"random grammar " + std::to_string(seed) + ", rows as data",
                       [seed](const CallLog& c) { return random_grammar(seed + 100, seed, c); },
                       std::string("abcd\0\xff", 6), seed % 2 == 0 ? "abcabcaadb" : "", seed % 2 == 0, 0, seed % 3});
    // Random grammars with captures, in the three forms.
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
      cases.push_back({"random grammar with captures " + std::to_string(seed),
                       [seed](const CallLog& c) { return random_capturing_grammar(seed, seed, c); },
                       std::string("abcd\0\xff", 6), seed % 4 == 0 ? "abcabcaadb" : "", seed % 2 == 0});
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
      cases.push_back({"random grammar with captures " + std::to_string(seed) + ", written large",
                       [seed](const CallLog& c) { return random_capturing_grammar(seed + 50, seed, c); },
                       std::string("abcd\0\xff", 6), seed % 2 == 0 ? "abcabcaadb" : "", seed % 2 == 0, 0});
    for (std::uint32_t seed = 1; seed <= 6; ++seed)
      cases.push_back({"random grammar with captures " + std::to_string(seed) + ", rows as data",
                       [seed](const CallLog& c) { return random_capturing_grammar(seed + 150, seed, c); },
                       std::string("abcd\0\xff", 6), seed % 2 == 0 ? "abcabcaadb" : "", seed % 2 == 0, 0, seed % 3});
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
      cases.push_back({"random table " + std::to_string(seed) + ", rows as data",
                       [seed](const CallLog& c) { return random_table(seed + 100, c); }, std::string("ab\0\xff", 4),
                       seed % 3 == 0 ? "abba" : "", seed % 2 == 1, 0, seed % 2});
    for (std::uint32_t seed = 1; seed <= 24; ++seed)
      cases.push_back({"random table " + std::to_string(seed),
                       [seed](const CallLog& c) { return random_table(seed, c); }, std::string("ab\0\xff", 4),
                       seed % 3 == 0 ? "abba" : "", seed % 2 == 1});
    return cases;
  }();
  return all;
}

// An emitted case: its index in generated_cases() and its struct.
template <std::size_t kIndex, class Code>
struct Emitted {
  static constexpr std::size_t index = kIndex;
  using code = Code;
};

// The cases that tests bind by name. The build emits them once more, on their own,
// as generated_cases::named::All in generated/named_cases.h, so that those tests
// compile the code of these cases only; the first is case 0.
inline constexpr std::string_view kNamedCases[] = {"grammar numbers", "direct number",
                                                   "handler names with every byte"};

// Calls `f` with the Emitted of `Cases` (a std::tuple of them) named `name`; false
// if there is none. `f` is compiled for every case of `Cases`.
template <class Cases, class F>
bool with_case(std::string_view name, F f) {
  bool found = false;
  std::apply(
      [&](auto... cases) {
        auto one = [&]<class Case>(Case) {
          if (generated_cases()[Case::index].name != name) return;
          found = true;
          f(Case{});
        };
        (one(cases), ...);
      },
      Cases{});
  return found;
}

}  // namespace tabparse::testing
