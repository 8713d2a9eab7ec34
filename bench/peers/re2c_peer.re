// The benchmark's job as a re2c lexer: each match is one item (blanks, a number up
// to the end of its fraction digits); the action turns the matched digits into the
// number with the handlers' arithmetic and adds it. The first byte that starts no
// item, or the end of the line, ends the run.

#include <cstdint>
#include <string>

#include "bench/peers/peers.h"

namespace numbers_peers {

double re2c_total(const std::string& line) {
  // The lexer reads the NUL after the line's last byte as its end sentinel; a NUL
  // inside the line is an ordinary byte (the `$` rule checks YYLIMIT).
  using Byte = unsigned char;
  const Byte* YYCURSOR = reinterpret_cast<const Byte*>(line.c_str());
  const Byte* const YYLIMIT = YYCURSOR + line.size();
  const Byte* YYMARKER = nullptr;
  const Byte* minus;
  const Byte* integer;
  const Byte* fraction;
  /*!stags:re2c format = "const Byte* @@ = nullptr;\n"; */
  double total = 0.0;
  for (;;) {
    /*!re2c
      re2c:define:YYCTYPE = Byte;
      re2c:yyfill:enable = 0;
      re2c:eof = 0;
      re2c:tags = 1;

      digit = [0-9];

      " "* @minus "-"? @integer digit* "," @fraction digit* {
        const double sign = integer != minus ? -1.0 : 1.0;
        std::uint64_t int_part = 0;
        for (const Byte* p = integer; p + 1 != fraction; ++p)
          int_part = int_part * 10u + static_cast<std::uint64_t>(*p - '0');
        double frac_part = 0.0;
        double frac_scale = 0.1;
        for (const Byte* p = fraction; p != YYCURSOR; ++p) {
          frac_part = frac_part + static_cast<double>(*p - '0') * frac_scale;
          frac_scale = 0.1 * frac_scale;
        }
        total = total + (static_cast<double>(static_cast<std::int64_t>(int_part)) + frac_part) * sign;
        continue;
      }
      * { return total; }
      $ { return total; }
    */
  }
}

}  // namespace numbers_peers
