#pragma once
// How input symbols are written.
//
// show_symbol, for dumps (whose goldens rely on it): a printable character between
// single quotes, any other byte as its decimal code, and kEndOfInput (256) as `end`.
//
// comment_symbol, for the emitter's plan and the comments of generated code: as
// show_symbol, but with no backslash, which would join a `//` comment to the next
// line: a backslash by its code, and a quote between quotes.
//
// describe_symbol, for messages to a grammar's author: a printable character
// between single quotes ('a', ' ', '\''), the usual escapes for tab, line feed
// and carriage return ('\n'), NUL, any other byte in hexadecimal (0xE9), and
// kEndOfInput as `end of text`.

#include <string>

namespace tabparse {

inline std::string show_symbol(int code) {
  if (code == 256) return "end";
  if (code == '\'' || code == '\\') return std::string("'\\") + static_cast<char>(code) + "'";
  if (code >= 32 && code <= 126) return std::string("'") + static_cast<char>(code) + "'";
  return std::to_string(code);
}

inline std::string comment_symbol(int code) {
  if (code == 256) return "end";
  if (code >= 32 && code <= 126 && code != '\\') return std::string("'") + static_cast<char>(code) + "'";
  return std::to_string(code);
}

inline std::string describe_symbol(int code) {
  switch (code) {
    case 256: return "end of text";
    case 0: return "NUL";
    case '\t': return "'\\t'";
    case '\n': return "'\\n'";
    case '\r': return "'\\r'";
    case '\'': return "'\\''";
    case '\\': return "'\\\\'";
    default: break;
  }
  if (code >= 32 && code <= 126) return std::string("'") + static_cast<char>(code) + "'";
  if (code < 0 || code > 256) return "code " + std::to_string(code);
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[code >> 4] + kHex[code & 15];
}

}  // namespace tabparse
