#pragma once
// How input symbols are written in dumps and error messages: a printable
// character between single quotes, any other byte as its decimal code, and
// kEndOfInput (256) as `end`.

#include <string>

namespace tabparse {

inline std::string show_symbol(int code) {
  if (code == 256) return "end";
  if (code == '\'' || code == '\\') return std::string("'\\") + static_cast<char>(code) + "'";
  if (code >= 32 && code <= 126) return std::string("'") + static_cast<char>(code) + "'";
  return std::to_string(code);
}

}  // namespace tabparse
