#pragma once
// Grammars that accept what they should not, because a part that fails after
// consuming hands the rest of the text to whatever comes next, each written twice:
// as a new user writes it first, and with commit where it belongs. Their texts are
// in commit_test.cpp; the build also emits each committed grammar as C++
// (commit_traps_emit.cpp), under the name it has here.

#include <string_view>
#include <vector>

#include "engine/automaton.h"
#include "engine/combinators.h"

namespace tabparse::testing::traps {

inline Automaton letter() { return range('a', 'z'); }
inline Automaton digits() { return many1(range('0', '9')); }

// INI: sections, entries and comments, each ending its line, and empty lines.
// `sure` puts commit around each kind of line, which its first byte decides: an
// empty line too, or a lone CR at the end would end the lines as if it were not
// there, and the text be accepted.
inline Automaton ini(bool sure) {
  auto decided = [sure](const Automaton& a) { return sure ? commit(a) : a; };
  const Automaton name = many1(alt({letter(), range('0', '9'), chr('_')}));
  const Automaton blanks = many(chr(' '));
  const Automaton value = many(range(' ', '~'));
  const Automaton eol = alt(literal("\r\n"), chr('\n'));
  const Automaton section = decided(seq({chr('['), name, chr(']'), eol}));
  const Automaton comment = decided(seq({chr(';'), value, eol}));
  const Automaton entry = decided(seq({blanks, name, blanks, chr('='), value, eol}));
  return seq(many(alt({section, comment, entry, decided(eol)})), end_of_input());
}

// One line of letters, whose end may be the end of the text.
inline Automaton line_end(bool sure) {
  const Automaton crlf = literal("\r\n");
  return seq(many(letter()), alt({sure ? commit(crlf) : crlf, chr('\n'), end_of_input()}));
}

// Lines of letters, each ending in LF.
inline Automaton lines(bool sure) {
  const Automaton line = seq(many1(letter()), chr('\n'));
  return seq(many(sure ? commit(line) : line), end_of_input());
}

// Records such as `a=1;`.
inline Automaton records(bool sure) {
  const Automaton record = seq({many1(letter()), chr('='), digits(), chr(';')});
  return seq(many(sure ? commit(record) : record), end_of_input());
}

// One key and a number whose fraction is optional, such as `temp=3.5;`.
inline Automaton fraction(bool sure) {
  const Automaton fraction = seq(chr('.'), digits());
  return seq({many1(letter()), chr('='), digits(), optional(sure ? commit(fraction) : fraction), chr(';')});
}

struct Grammar {
  const char* name;  // the generated parser's name
  Automaton (*build)(bool sure);
};

inline const std::vector<Grammar>& grammars() {
  static const std::vector<Grammar> all = {
      {"Ini", ini}, {"LineEnd", line_end}, {"Lines", lines}, {"Records", records}, {"Fraction", fraction}};
  return all;
}

inline Automaton committed(std::string_view name) {
  for (const Grammar& g : grammars())
    if (name == g.name) return g.build(true);
  return {};
}

}  // namespace tabparse::testing::traps
