// The lexer shape of bench/large/c_lexer.h as re2c writes it: the same tokens by
// the same rules, the reserved words a rule each ahead of names, each token
// counted as the grammar's handlers count it: a name's bytes hashed, then its
// mark when it is a reserved word. The text ends at the zero byte at its limit.

#include <cstdint>

#include "bench/large/peers/large_peers.h"

namespace large_peers {

bool re2c_c_lexer(PaddedText& text, large::Counts& counts) {
  using Byte = unsigned char;
  const Byte* YYCURSOR = reinterpret_cast<const Byte*>(text.data());
  const Byte* const YYLIMIT = YYCURSOR + text.size();
  const Byte* YYMARKER = nullptr;
  for (;;) {
    const Byte* const token = YYCURSOR;
    const auto hash_name = [&] {
      for (const Byte* p = token; p != YYCURSOR; ++p) counts.hash = counts.hash * 31 + *p;
    };
    const auto word = [&](std::uint64_t mark) {
      hash_name();
      ++counts.tokens;
      ++counts.marked;
      counts.hash = counts.hash * 31 + mark;
    };
    /*!re2c
      re2c:define:YYCTYPE = Byte;
      re2c:yyfill:enable = 0;
      re2c:eof = 0;

      digit = [0-9];
      name_first = [A-Za-z_];
      name_rest = [A-Za-z_0-9];
      number_tail = ([eEpP] [+-]? | [A-Za-z_0-9.])*;
      escape = "\\" [\x20-\x7e];

      "alignas" { word(1); continue; }
      "alignof" { word(2); continue; }
      "auto" { word(3); continue; }
      "bool" { word(4); continue; }
      "break" { word(5); continue; }
      "case" { word(6); continue; }
      "char" { word(7); continue; }
      "const" { word(8); continue; }
      "constexpr" { word(9); continue; }
      "continue" { word(10); continue; }
      "default" { word(11); continue; }
      "do" { word(12); continue; }
      "double" { word(13); continue; }
      "else" { word(14); continue; }
      "enum" { word(15); continue; }
      "extern" { word(16); continue; }
      "false" { word(17); continue; }
      "float" { word(18); continue; }
      "for" { word(19); continue; }
      "goto" { word(20); continue; }
      "if" { word(21); continue; }
      "inline" { word(22); continue; }
      "int" { word(23); continue; }
      "long" { word(24); continue; }
      "nullptr" { word(25); continue; }
      "register" { word(26); continue; }
      "restrict" { word(27); continue; }
      "return" { word(28); continue; }
      "short" { word(29); continue; }
      "signed" { word(30); continue; }
      "sizeof" { word(31); continue; }
      "static" { word(32); continue; }
      "static_assert" { word(33); continue; }
      "struct" { word(34); continue; }
      "switch" { word(35); continue; }
      "thread_local" { word(36); continue; }
      "true" { word(37); continue; }
      "typedef" { word(38); continue; }
      "typeof" { word(39); continue; }
      "typeof_unqual" { word(40); continue; }
      "union" { word(41); continue; }
      "unsigned" { word(42); continue; }
      "void" { word(43); continue; }
      "volatile" { word(44); continue; }
      "while" { word(45); continue; }
      "_Atomic" { word(46); continue; }
      "_BitInt" { word(47); continue; }
      "_Complex" { word(48); continue; }
      "_Decimal128" { word(49); continue; }
      "_Decimal32" { word(50); continue; }
      "_Decimal64" { word(51); continue; }
      "_Generic" { word(52); continue; }
      "_Imaginary" { word(53); continue; }
      "_Noreturn" { word(54); continue; }
      "_Alignas" { word(55); continue; }
      "_Alignof" { word(56); continue; }
      "_Bool" { word(57); continue; }
      "_Static_assert" { word(58); continue; }
      "_Thread_local" { word(59); continue; }
      name_first name_rest* { hash_name(); ++counts.tokens; continue; }

      digit number_tail { ++counts.tokens; continue; }
      "." (digit number_tail | "..")? { ++counts.tokens; continue; }

      "//" [\t\r\x20-\xff]* { continue; }
      "/*" ([^*] | "*"+ [^*/])* "*"+ "/" { continue; }
      "/" "="? { ++counts.tokens; continue; }

      "-" [-=>]? | "+" [+=]? | "&" [&=]? | "|" [|=]? | "<" ("<" "="? | "=")? | ">" (">" "="? | "=")?
        | [=!*%^] "="? | "#" "#"? | ":" ":"? | [()[\]{};,~?] { ++counts.tokens; continue; }

      [ \t\r\n\v\f]+ { continue; }

      "'" (escape | [\x20-\x26\x28-\x5b\x5d-\x7e\x80-\xff])+ "'" { ++counts.tokens; continue; }
      "\"" (escape | [\t\x20\x21\x23-\x5b\x5d-\x7e\x80-\xff])* "\"" { ++counts.tokens; continue; }

      $ { return true; }
      * { return false; }
    */
  }
}

}  // namespace large_peers
