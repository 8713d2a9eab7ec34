#include "bench/large/large_grammars.h"

#include "engine/combinators.h"

namespace large {

using namespace tabparse;

namespace {

// A fixed linear congruential generator, the one tools/grammar_probe draws from.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  std::uint64_t operator()() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }

 private:
  std::uint64_t state_;
};

Automaton one_of(std::string_view chars) {
  std::vector<Automaton> options;
  for (char c : chars) options.push_back(chr(static_cast<unsigned char>(c)));
  return alt(options);
}

}  // namespace

std::vector<std::string> words(std::size_t count) {
  Draw draw(12345);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    const int length = 3 + static_cast<int>(draw() % 8);
    std::string word;
    for (int j = 0; j < length; ++j) word += static_cast<char>('a' + draw() % 26);
    out.push_back(std::move(word));
  }
  return out;
}

Automaton keywords(const std::vector<std::string>& list, Counts& counts) {
  std::vector<Automaton> all;
  for (const std::string& word : list) all.push_back(literal(word));
  const Handler count(Count{&counts}, "word");
  return many(then_do(seq(alt(all), chr(' ')), count));
}

Automaton lexer(Counts& counts) {
  const Handler token(Count{&counts}, "token");
  const CharHandler hash(Hash{&counts}, "name_char");
  const Automaton letter_hashed =
      alt({range_with('a', 'z', hash), range_with('A', 'Z', hash), chr_with('_', hash)});
  const Automaton name = seq(letter_hashed, many(alt(letter_hashed, range_with('0', '9', hash))));
  const Automaton digits = many1(range('0', '9'));
  const Automaton number = seq(digits, optional(seq(chr('.'), digits)));
  const Automaton escape = seq(chr('\\'), one_of("nrt\\\"0"));
  const Automaton string = seq({chr('"'), many(alt(escape, alt({range(' ', '!'), range('#', '['), range(']', '~')}))),
                                chr('"')});
  // Two-character operators before their first character alone: alt takes the
  // first that succeeds, and does not give back what a failed one consumed.
  const Automaton op = alt({seq(chr('='), optional(chr('='))), seq(chr('!'), optional(chr('='))),
                            seq(chr('<'), optional(one_of("=<"))), seq(chr('>'), optional(one_of("=>"))),
                            seq(chr('&'), optional(chr('&'))), seq(chr('|'), optional(chr('|'))),
                            seq(chr('+'), optional(one_of("+="))), seq(chr('-'), optional(one_of("-=>"))),
                            seq(chr('*'), optional(chr('='))), one_of("(){}[];,.%^~?:")});
  // A slash starts a comment or is division.
  const Automaton slash = seq(chr('/'), optional(alt(seq(chr('/'), many(alt(range(' ', '~'), chr('\t')))), chr('='))));
  const Automaton blank = many1(one_of(" \t\r\n"));
  return many(alt({then_do(name, token), then_do(number, token), then_do(string, token), then_do(slash, token),
                   then_do(op, token), blank}));
}

std::string keywords_text(const std::vector<std::string>& accepted, std::size_t bytes) {
  Draw draw(4242);
  std::string out;
  while (out.size() < bytes && !accepted.empty()) out += accepted[draw() % accepted.size()] + ' ';
  return out;
}

std::string lexer_text(std::size_t bytes) {
  static const char* const kLines[] = {
      "fn parse_number(text: str, at: int) -> int {\n",
      "  let value = 0; // the digits so far\n",
      "  while (at < len(text) && is_digit(text[at])) {\n",
      "    value = value * 10 + (text[at] - 48); at += 1;\n",
      "  }\n",
      "  if (value >= 3.25 || name_2 != \"a \\\"quoted\\\" word\\n\") { return -value; }\n",
      "  x <<= 2; y = x / 7 % 3; flags |= 0x1f; ok = !done && ready;\n",
      "  return value; /* not a comment here */ }\n",
  };
  Draw draw(777);
  std::string out;
  while (out.size() < bytes) out += kLines[draw() % 8];
  return out;
}

}  // namespace large
