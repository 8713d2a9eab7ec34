#!/usr/bin/env bash
# Writes the lexer generator's input for a word list (one word a line): the same
# job as the keyword grammar of large_grammars.h, each word followed by a space,
# counted, until the end of the text.
#
#   bash bench/large/re2c_words.sh WORDS.txt > words.re
set -euo pipefail
cat <<'HEAD'
// Counts the words of the list, each followed by a space, up to the end of the text.
#include <cstddef>

long re2c_words(const unsigned char* YYCURSOR, const unsigned char* YYLIMIT) {
  using Byte = unsigned char;
  const Byte* YYMARKER = nullptr;
  long words = 0;
  for (;;) {
    /*!re2c
      re2c:define:YYCTYPE = Byte;
      re2c:yyfill:enable = 0;
      re2c:eof = 0;

HEAD
printf '      word = '
sed 's/.*/"&"/' "$1" | paste -sd'|'
cat <<'TAIL'
;
      word " " { ++words; continue; }
      $ { return words; }
      * { return -1; }
    */
  }
}
TAIL
