/*
 * Words the messages of the two errors that point into a table, each as a fixed prefix, the place
 * at fault and the reason.
 */
#include "engine/error.h"

#include <string>

#include "engine/text/symbol.h"

namespace tabparse {

std::string MalformedGrammar::format(int state, int symbol, const std::string& why, const std::string& path,
                                     const std::string& where) {
  std::string at = path.empty() ? std::string() : "in " + path + ", ";
  // A known where already tells in words which symbols lead here, so the symbol is left out and
  // the state moves into parentheses.
  if (!where.empty()) {
    at += where + " (state " + std::to_string(state) + ")";
  } else {
    at += "state " + std::to_string(state);
    if (symbol != kAnySymbol) at += " at " + detail::describe_symbol(symbol);
  }
  return "malformed grammar: " + at + ": " + why;
}

std::string GeneratedCodeMismatch::format(int state, int symbol, const std::string& why) {
  std::string at = "state " + std::to_string(state);
  if (symbol != kAnySymbol) at += " at " + detail::describe_symbol(symbol);
  return "generated code does not match the parser: " + at + ": " + why;
}

}  // namespace tabparse
