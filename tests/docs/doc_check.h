#pragma once
// What a program of a page's C++ blocks (written by doc_check.cpp) runs on: the
// headers every block may use, and the checks that its //=> claims become. A
// failed check names the page and line, and the program goes on to the next one.

#include <cassert>
#include <concepts>
#include <cstddef>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace doc_check {

inline const char* page = "";
inline int checks = 0;
inline int failures = 0;
inline int snippets = 0;

inline std::ostream& at(int line) { return std::cerr << std::flush << page << ":" << line << ": "; }

template <class T>
std::string shown(const T& value) {
  std::ostringstream out;
  if constexpr (std::is_same_v<T, bool>) {
    out << (value ? "true" : "false");
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out << '"' << std::string_view(value) << '"';
  } else if constexpr (requires(std::ostream & os) { os << value; }) {
    out << value;
  } else {
    out << "(a value that cannot be printed)";
  }
  return out.str();
}

template <class A, class B>
bool same(const A& a, const B& b) {
  if constexpr (std::is_integral_v<A> && std::is_integral_v<B> && !std::is_same_v<A, bool> && !std::is_same_v<B, bool>)
    return std::cmp_equal(a, b);
  else if constexpr (std::is_convertible_v<const A&, std::string_view> &&
                     std::is_convertible_v<const B&, std::string_view>)
    return std::string_view(a) == std::string_view(b);
  else
    return a == b;
}

template <class A, class B>
void equal(const A& actual, const B& expected, int line, const char* code, const char* claim) {
  ++checks;
  if (same(actual, expected)) return;
  ++failures;
  at(line) << code << " gives " << shown(actual) << ", where the page says " << claim << "\n";
}

inline void raised_nothing(int line, const char* code, const char* type) {
  ++checks;
  ++failures;
  at(line) << code << " raised nothing, where the page says it raises " << type << "\n";
}

inline void what_is(const std::exception& error, std::string_view what, int line) {
  ++checks;
  if (what == error.what()) return;
  ++failures;
  at(line) << "the error says " << shown(error.what()) << ", where the page says " << shown(what) << "\n";
}

inline void run_snippet(int line, void (*run)()) {
  ++snippets;
  try {
    run();
  } catch (const std::exception& e) {
    ++failures;
    at(line) << "the block raised " << e.what() << "\n";
  }
}

// Whether the file at `path` (from the source tree's root) is `text` (whole) or
// holds its lines in a row (!whole).
inline void file_holds(const std::string& source, const std::string& path, std::string_view text, bool whole,
                       int line) {
  ++checks;
  std::ifstream in(source + "/" + path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string file = content.str();
  if (in.is_open() && (whole ? file == text : file.find(text) != std::string::npos)) return;
  ++failures;
  if (!in.is_open())
    at(line) << "no file " << path << "\n";
  else
    at(line) << "the block is not " << (whole ? "the file " : "a part of ") << path << " as it is now\n";
}

inline int report() {
  std::cout << page << ": " << snippets << " blocks run, " << checks << " checks, " << failures << " failed"
            << std::endl;
  return failures == 0 ? 0 : 1;
}

}  // namespace doc_check
