// Method: a member function of the object that keeps a run's state, made a handler
// of the kind its parameters make, whose type a run can be told to call directly.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/callback.h"
#include "engine/combinators.h"
#include "engine/method.h"
#include "engine/parser.h"

namespace tabparse {
namespace {

class Reader {
 public:
  void digit(int c) { seen_ += static_cast<char>(c); }
  void end_number() { seen_ += ';'; }
  void sign(int c) noexcept { seen_ += c == '-' ? 'n' : 'p'; }
  // A result, which a handler drops; const, so called on a const Reader.
  std::size_t size() const { return seen_.size(); }
  void text(std::string_view t) { seen_ += t; }
  const std::string& seen() const { return seen_; }

 private:
  std::string seen_;
};

using Digit = Method<&Reader::digit>;
using EndNumber = Method<&Reader::end_number>;
using Sign = Method<&Reader::sign>;
using Size = Method<&Reader::size>;
using Text = Method<&Reader::text>;

// Each adaptor takes exactly its member function's parameters, so it is a handler
// of that kind alone.
static_assert(std::is_invocable_v<Digit&, int> && !std::is_invocable_v<Digit&>);
static_assert(std::is_invocable_v<EndNumber&> && !std::is_invocable_v<EndNumber&, int>);
static_assert(std::is_invocable_v<Sign&, int> && !std::is_invocable_v<Sign&>);
static_assert(std::is_invocable_v<Text&, std::string_view> && !std::is_invocable_v<Text&, int> &&
              !std::is_invocable_v<Text&>);
static_assert(std::is_same_v<std::invoke_result_t<Size&>, std::size_t>);
static_assert(std::is_same_v<decltype(Size::object), const Reader*>);
// Two member functions of one signature are two types, which a run tells apart.
static_assert(!std::is_same_v<Method<&Reader::digit>, Method<&Reader::sign>>);

TEST(Method, CallsTheMemberFunctionOnItsObject) {
  Reader reader;
  const Reader& shown = reader;
  Digit{&reader}('4');
  Sign{&reader}('-');
  EndNumber{&reader}();
  Text{&reader}("ab");
  EXPECT_EQ(Size{&shown}(), 5u);
  EXPECT_EQ(reader.seen(), "4n;ab");
}

// Each stored adaptor is at its own place among CallDirectly's types, as a
// Handler or as a CharHandler by its parameters, and nowhere else.
TEST(Method, IsADirectTypeOfItsKind) {
  Reader reader;
  using Direct = CallDirectly<Digit, EndNumber, Sign, Size>;
  const CharHandler digit(Digit{&reader});
  const Handler end(EndNumber{&reader});
  const CharHandler sign(Sign{&reader});
  const Handler size(Size{&reader});
  struct Case {
    const CalleeBase* callee;
    std::size_t place;
  };
  // Handlers at 0..3, CharHandlers at 4..7.
  for (const Case c : {Case{digit.callee(), 4}, Case{end.callee(), 1}, Case{sign.callee(), 6}, Case{size.callee(), 3}})
    EXPECT_EQ(direct_place(*c.callee, Direct::types), c.place) << c.callee->type;
  EXPECT_EQ(Direct::types[0], nullptr);  // Digit takes a code: not a Handler
  EXPECT_EQ(Direct::types[5], nullptr);  // EndNumber takes none: not a CharHandler
}

// A parser told of the adaptors makes the same calls on the object as one that
// calls every handler through its thunk.
TEST(Method, ParserCallsThemDirectlyAsThroughThunks) {
  auto run = [](auto direct, std::string_view text) {
    Reader reader;
    const CharHandler digit(Digit{&reader}, "digit");
    const CharHandler sign(Sign{&reader}, "sign");
    const Handler end(EndNumber{&reader}, "end");
    const Automaton number = then_do(
        seq(optional(alt(chr_with('-', sign), chr_with('+', sign))), many1(range_with('0', '9', digit))), end);
    const Automaton numbers = seq(number, many(seq(chr(','), number)));
    const auto parser = make_parser([] { return true; }, [] { return false; }, numbers, direct);
    const bool accepted = parser(text);
    return std::to_string(accepted) + " " + reader.seen();
  };
  for (const std::string_view text : {"12,-3,+45", "7", "1,,2", ""}) {
    const std::string through_thunks = run(CallDirectly<>{}, text);
    EXPECT_EQ(run(CallDirectly<Digit, Sign, EndNumber>{}, text), through_thunks) << text;
    EXPECT_EQ(run(CallDirectly<EndNumber, Digit>{}, text), through_thunks) << text;
  }
  EXPECT_EQ(run(CallDirectly<Digit, Sign, EndNumber>{}, "12,-3,+45"), "1 12;n3;p45;");
}

}  // namespace
}  // namespace tabparse
