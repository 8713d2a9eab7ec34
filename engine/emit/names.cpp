// The names a generated header gives its struct and namespace: C++ identifiers
// that are no keyword, not reserved, and none the header itself uses.

#include <string>
#include <string_view>

#include "engine/text/symbol.h"
#include "engine/emit/write.h"
#include "engine/error.h"

namespace tabparse::detail::emit_code {

namespace {

bool is_identifier(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Keywords and alternative tokens of C++20: never a name.
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};

// Names the header itself uses, in the struct and around it: a struct or a
// namespace of one of these names would hide it or clash with it.
constexpr std::string_view kTaken[] = {"tabparse", "std", "kRows", "kDirectTypes", "kCallees", "kSteps",
                                       "kClassOf", "run", "feed", "finish", "run_bytes", "text_rows", "end_rows",
                                       "kDataFirst", "kDataKey", "kDataTo", "kDataNext", "kDataHow", "kEndRow",
                                       "kEndTo", "kDataGo", "kDataDense", "kDenseFrom", "kDenseRow", "step_of_data_row",
                                       "data_calls", "kCaptureSlots"};

// Why `name` cannot name the struct or a namespace, or empty when it can.
std::string refusal(std::string_view name, bool global) {
  if (!is_identifier(name)) return "is not a C++ identifier";
  for (std::string_view keyword : kKeywords)
    if (name == keyword) return "is a C++ keyword";
  if (name.find("__") != std::string_view::npos || (name[0] == '_' && name.size() > 1 && name[1] >= 'A' && name[1] <= 'Z'))
    return "is reserved to the implementation";
  if (global && name[0] == '_') return "is reserved in the global namespace";
  for (std::string_view taken : kTaken)
    if (name == taken) return "is a name the generated header uses";
  return "";
}

}  // namespace

void check_names(const EmitOptions& options) {
  if (const std::string why = refusal(options.name, options.name_space.empty()); !why.empty())
    throw InvalidArgument("the generated parser's name " + quoted(options.name) + " " + why);
  std::string_view rest = options.name_space;
  while (!rest.empty()) {
    const std::size_t colons = rest.find("::");
    const std::string_view part = rest.substr(0, colons);
    if (const std::string why = refusal(part, rest.size() == options.name_space.size()); !why.empty())
      throw InvalidArgument("the generated parser's namespace " + quoted(options.name_space) + " holds " +
                            quoted(part) + ", which " + why);
    rest = colons == std::string_view::npos ? std::string_view() : rest.substr(colons + 2);
    if (colons != std::string_view::npos && rest.empty())
      throw InvalidArgument("the generated parser's namespace " + quoted(options.name_space) + " ends in '::'");
  }
}

}  // namespace tabparse::detail::emit_code
