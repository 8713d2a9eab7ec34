// Error texts built from the author's words (a generated parser's names, a
// handler's name) hold every byte of them, escaped: what() is a C string, and a
// NUL in a word would end it there.

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/combinators.h"
#include "engine/emit.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "tests/engine/run_cases.h"

namespace tabparse {
namespace {

bool accept() { return true; }
bool reject() { return false; }

// The text of what `raise` raised; empty if it raised nothing.
std::string error_text(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing was raised";
  return "";
}

TEST(ErrorWords, EveryByteOfAWordIsInTheMessage) {
  const std::string with_nul("a\0b", 3);
  const TransitionTable table = testing::blank_table(3, {});
  EmitOptions named;
  named.name = with_nul;
  EmitOptions in_namespace;
  in_namespace.name_space = "n::" + with_nul;
  const Handler round(Handler([] {}, with_nul));
  const struct {
    std::function<void()> raise;
    std::string escaped;
  } cases[] = {
      {[&] { (void)emit_parser(table, {}, named); }, "the generated parser's name \"a\\x00\\x62\" is not"},
      {[&] { (void)emit_parser(table, {}, in_namespace); },
       "the generated parser's namespace \"n::a\\x00\\x62\" holds \"a\\x00\\x62\", which is not"},
      {[&] { (void)make_parser(accept, reject, seq(chr('x'), many(then_do(optional(chr('a')), round)))); },
       "each time round it calls \"a\\x00\\x62\""},
  };
  for (const auto& c : cases) {
    const std::string text = error_text(c.raise);
    EXPECT_NE(text.find(c.escaped), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos) << text;
    EXPECT_EQ(text.back(), ')') << text;  // Name("message"), whole
  }
}

}  // namespace
}  // namespace tabparse
