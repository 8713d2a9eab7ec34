#include <gtest/gtest.h>
#include <iostream>
#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/parser.h"
#include "engine/error.h"

namespace tabparse {
namespace {
bool accept() { return true; }
bool reject() { return false; }

TEST(Probe, Print) {
  const Automaton letter = alt(range('A', 'Z'), range('a', 'z'));
  const Automaton name = named("header name", many1(alt({letter, chr('-')})));
  const Automaton line = seq({name, chr(':'), many(range(' ', '~')), literal("\r\n")});
  const Automaton head = seq(many(line), literal("\r\n"));
  auto show = [](const Automaton& g, std::string_view text) {
    const auto p = make_parser(accept, reject, g);
    std::cout << text.size() << " " << p.diagnose(text).message() << "\n";
  };
  show(head, "");
  show(head, "Ho");
  show(head, "Host:x\r\n");
  show(head, "Host:x\r\n;");
  show(seq(optional(chr(' ')), named("value", alt(range('0','9'), chr('"')))), "x");
  show(seq(named("digit", range('0','9')), end_of_input()), "x");
  show(named("digit", range('0','9')), "x");
  show(seq(named("number", many1(range('0', '9'))), chr(';')), "1x");
  show(seq(many(named("item", seq(chr('a'), chr('b')))), chr(';')), "abx");
  show(seq(many(named("item", seq(chr('a'), chr('b')))), chr(';')), "ax");
  show(seq(many(commit(named("item", seq(chr('a'), chr('b'))))), chr(';')), "x");
  show(seq(many(named("item", commit(seq(chr('a'), chr('b'))))), chr(';')), "x");
  show(alt(named("word", many1(range('a','z'))), named("number", many1(range('0','9')))), "-");
  show(seq(chr('x'), alt(range('-', '.'), range('0','['))), "x!");
  try { make_parser(accept, reject, seq(chr('a'), named("record", seq(chr('b'), named("value", many(optional(chr('c')))))))); } catch (const MalformedGrammar& e) { std::cout << e.what() << "\n"; }
  for (const auto& r : check_choices(named("record", seq(named("key", many(range('a','z'))), chr('a'))))) std::cout << r.message << "\n";
  for (const auto& r : check_choices(seq(chr('x'), named("value", alt(literal("ab"), literal("ac")))))) std::cout << r.message << "\n";
}
}  // namespace
}  // namespace tabparse
