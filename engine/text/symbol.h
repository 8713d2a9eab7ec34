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
//
// quoted, for a text in a message: between double quotes as C writes it, so that
// every byte of a user's word prints, a NUL or a quote included.

#include <string>
#include <string_view>

namespace tabparse::detail {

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

// A byte in hexadecimal is followed by a hex digit only in hexadecimal too: C
// would read "\x00b" as one escape.
inline std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  bool after_hex = false;
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    const bool hex_digit = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    const bool as_hex = code < 32 || code >= 127 || (after_hex && hex_digit);
    if (ch == '"' || ch == '\\') (out += '\\') += ch;
    else if (ch == '\n') out += "\\n";
    else if (ch == '\t') out += "\\t";
    else if (ch == '\r') out += "\\r";
    else if (!as_hex) out += ch;
    else ((out += "\\x") += kHex[code >> 4]) += kHex[code & 15];
    after_hex = as_hex && ch != '\n' && ch != '\t' && ch != '\r';
  }
  return out + "\"";
}

}  // namespace tabparse::detail
