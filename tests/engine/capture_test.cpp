// capture(g, f): what f receives, and when, against the model's own run, in every
// form a Parser runs: the reference run over its table, the Program over the whole
// text, directly calling and not, and runs in pieces over every split of short
// texts and over pieces of 1, 7 and 64 KiB of long ones; the bytes a run in pieces
// keeps, and its limit.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "engine/resumable.h"
#include "engine/runner.h"
#include "tests/engine/random_automata.h"
#include "tests/engine/splits.h"
#include "tests/support/call_log.h"
#include "tests/support/reference.h"
#include "tests/support/texts.h"

namespace tabparse {
namespace {

using testing::CallLog;
using testing::Log;
using testing::Pieces;

bool accept() { return true; }
bool reject() { return false; }

// The handlers a grammar is built with: called through thunks, or of the one type
// that a run can be told to call directly.
struct Handlers {
  const CallLog& log;
  bool direct;
  TextHandler text(const std::string& name) const {
    return direct ? log.direct_text_handler(name) : log.text_handler(name);
  }
  CharHandler ch(const std::string& name) const {
    return direct ? log.direct_char_handler(name) : log.char_handler(name);
  }
  Handler plain(const std::string& name) const { return direct ? log.direct_handler(name) : log.handler(name); }
};
using Build = std::function<Automaton(const Handlers&)>;

Automaton digit() { return range('0', '9'); }
Automaton letter() { return range('a', 'z'); }

// The calls of one run, with how it ended.
template <class Run>
Log logged(const CallLog& log, Run&& run) {
  log.take();
  Log out;
  try {
    const bool accepted = run();
    out = log.take();
    out.push_back(accepted ? "accept" : "reject");
  } catch (const Error& e) {
    out = log.take();
    out.push_back(e.what());
  }
  return out;
}

// The pieces of `text` of `size` bytes each, the last perhaps shorter.
Pieces cut(std::string_view text, std::size_t size) {
  Pieces pieces;
  for (std::size_t at = 0; at < text.size(); at += size) pieces.push_back(text.substr(at, size));
  return pieces;
}

// Runs `build` over `text` in every form and checks that each makes the calls of
// the model's run; returns those.
Log every_form(const Build& build, std::string_view text) {
  SCOPED_TRACE(::testing::Message() << "text '" << text << "'");
  const CallLog log;
  const Automaton grammar = build(Handlers{log, false});
  const Log model = logged(log, [&] {
    const testing::Outcome outcome = testing::reference_run(grammar, text).outcome;
    if (outcome == testing::Outcome::OutOfBounds) throw IndexOutOfBounds();
    return outcome == testing::Outcome::Accept;
  });
  const auto parser = make_parser(accept, reject, grammar);
  EXPECT_EQ(logged(log, [&] { return run(accept, reject, parser.table(), text); }), model) << "table";
  EXPECT_EQ(logged(log, [&] { return parser(text); }), model) << "Program";

  const Automaton direct_grammar = build(Handlers{log, true});
  const auto direct = make_parser(accept, reject, direct_grammar, CallDirectly<testing::Logged>{});
  EXPECT_EQ(logged(log, [&] { return direct(text); }), model) << "Program, direct";
  // The same program run without its direct types falls back to thunks.
  EXPECT_EQ(logged(log, [&] { return direct.program().run(accept, reject, text); }), model) << "Program, thunks";

  std::vector<Pieces> splits;
  if (text.size() <= 6) {
    splits = testing::splits_of(text);
  } else {
    for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{64} << 10}) splits.push_back(cut(text, size));
  }
  for (const Pieces& pieces : splits) {
    testing::PieceEnd end;
    EXPECT_EQ(logged(log, [&] { return testing::run_in_pieces(parser, pieces, end); }), model)
        << "in " << pieces.size() << " pieces";
    EXPECT_EQ(logged(log, [&] { return testing::run_in_pieces(direct, pieces, end); }), model)
        << "direct, in " << pieces.size() << " pieces";
  }
  return model;
}

struct Case {
  const char* what;
  Build build;
  std::string text;
  Log calls;  // the model's, with how it ended
};

TEST(Capture, HandsOverWhatItsPartConsumed) {
  const std::vector<Case> cases = {
      {"a number", [](const Handlers& h) { return capture(many1(digit()), h.text("n")); }, "123", {"n[123]", "accept"}},
      {"an empty capture",
       [](const Handlers& h) { return seq(capture(many(digit()), h.text("n")), chr('x')); },
       "x",
       {"n[]", "accept"}},
      {"an empty text", [](const Handlers& h) { return capture(many(digit()), h.text("n")); }, "", {"n[]", "accept"}},
      {"nested: the inner first, when it ends",
       [](const Handlers& h) {
         return capture(
             seq({capture(many1(letter()), h.text("key")), chr('='), capture(many(digit()), h.text("value"))}),
             h.text("pair"));
       },
       "ab=12",
       {"key[ab]", "value[12]", "pair[ab=12]", "accept"}},
      {"in order with per-byte and plain handlers",
       [](const Handlers& h) {
         return seq(then_do(capture(many1(range_with('0', '9', h.ch("d"))), h.text("n")), h.plain("done")),
                    chr_with(';', h.ch("end")));
       },
       "12;",
       {"d('1')", "d('2')", "n[12]", "done", "end(';')", "accept"}},
      {"siblings share a slot",
       [](const Handlers& h) {
         const Automaton item = capture(many1(letter()), h.text("w"));
         return seq(item, many(seq(chr(','), item)));
       },
       "ab,c,de",
       {"w[ab]", "w[c]", "w[de]", "accept"}},
      {"an alternative that fails part way calls nothing",
       [](const Handlers& h) {
         return alt(capture(literal("ab"), h.text("first")), capture(many1(letter()), h.text("second")));
       },
       "ac",
       // Nothing is given back: the second alternative starts after the 'a'.
       {"second[c]", "accept"}},
      {"many whose last item fails part way",
       [](const Handlers& h) { return many(capture(seq(letter(), digit()), h.text("item"))); },
       "a1b2c",
       {"item[a1]", "item[b2]", "accept"}},
      {"optional that fails part way",
       [](const Handlers& h) {
         return seq(optional(capture(literal("ab"), h.text("ab"))), capture(many(letter()), h.text("rest")));
       },
       "axy",
       {"rest[xy]", "accept"}},
      {"a capture that fails ends the run with no call",
       [](const Handlers& h) { return capture(seq(letter(), digit()), h.text("x")); },
       "ab",
       {"reject"}},
      {"under commit",
       [](const Handlers& h) { return many(commit(capture(seq(letter(), digit()), h.text("item")))); },
       "a1b2",
       {"item[a1]", "item[b2]", "accept"}},
      {"under commit, failing after its first byte",
       [](const Handlers& h) { return many(commit(capture(seq(letter(), digit()), h.text("item")))); },
       "a1bc",
       {"item[a1]", "reject"}},
      {"commit inside a capture",
       [](const Handlers& h) {
         return alt(capture(seq(chr('a'), commit(seq(chr('b'), chr('c')))), h.text("abc")),
                    capture(chr('x'), h.text("x")));
       },
       "abd",
       {"reject"}},
      {"at the end of the text, after the last piece",
       [](const Handlers& h) { return capture(seq(many1(letter()), many(digit())), h.text("all")); },
       "abcdefgh123456789",
       {"all[abcdefgh123456789]", "accept"}},
      // A row's stay loop tests a range of codes, and in a grammar with captures
      // stays on the way's other codes too: '0'..'2' is the range, the letters lie
      // apart from it, with one handler per byte or none.
      {"a stay over codes apart",
       [](const Handlers& h) {
         return seq(capture(many1(alt({range('0', '2'), range('a', 'c'), chr('x')})), h.text("w")), chr(';'));
       },
       "a0x1cb2xx0;",
       {"w[a0x1cb2xx0]", "accept"}},
      {"a stay over codes apart, calling a handler per byte",
       [](const Handlers& h) {
         const CharHandler c = h.ch("c");
         const Automaton code = alt({range_with('0', '2', c), range_with('a', 'c', c), chr_with('x', c)});
         return seq(capture(many1(code), h.text("w")), chr(';'));
       },
       "b0x2;",
       {"c('b')", "c('0')", "c('x')", "c('2')", "w[b0x2]", "accept"}},
      {"a stay loop leaves its way for another way of the row",
       [](const Handlers& h) {
         return seq(capture(many1(alt(range_with('0', '2', h.ch("d")), range_with('a', 'c', h.ch("l")))), h.text("w")),
                    chr(';'));
       },
       "0a1bc2;",
       {"d('0')", "l('a')", "d('1')", "l('b')", "l('c')", "d('2')", "w[0a1bc2]", "accept"}},
      {"a stay over codes apart that ends on a code between them",
       [](const Handlers& h) {
         return capture(many1(alt({range('0', '2'), range('a', 'c'), chr('x')})), h.text("w"));
       },
       "0ax1y",
       {"w[0ax1]", "accept"}},
      {"a capture of the end of the text",
       [](const Handlers& h) { return seq(many1(letter()), capture(end_of_input(), h.text("end"))); },
       "ab",
       {"end[]", "accept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(every_form(c.build, c.text), c.calls);
  }
}

// Long captures over pieces of 1, 7 and 64 KiB, nested and side by side.
TEST(Capture, CrossesPieces) {
  const Build lines = [](const Handlers& h) {
    const Automaton word = capture(many1(letter()), h.text("word"));
    const Automaton line = capture(seq(word, many(seq(chr(' '), word))), h.text("line"));
    return many(seq(line, chr('\n')));
  };
  std::string text;
  Log expected;
  for (std::size_t i = 0; i < 40; ++i) {
    std::string line;
    for (std::size_t w = 0; w <= i % 5; ++w) {
      const std::string word(1 + (i * 7 + w * 3) % 11, static_cast<char>('a' + (i + w) % 26));
      expected.push_back("word[" + word + "]");
      line += (w == 0 ? "" : " ") + word;
    }
    expected.push_back("line[" + line + "]");
    text += line + "\n";
  }
  expected.push_back("accept");
  EXPECT_EQ(every_form(lines, text), expected);
  // One capture over 100 KiB: it crosses a 64 KiB piece's end.
  const std::string big(100 << 10, 'q');
  EXPECT_EQ(every_form([](const Handlers& h) { return capture(many1(letter()), h.text("w")); }, big),
            (Log{"w[" + big + "]", "accept"}));
}

// Random grammars with captures among their combinators, over every text of up
// to four symbols and longer random ones: every form makes the model's calls.
TEST(Capture, RandomGrammarsRunAlikeInEveryForm) {
  std::size_t captured = 0;
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    const Build build = [seed](const Handlers& h) {
      testing::RandomAutomata random(
          seed, [&h](const std::string& n) { return h.plain(n); }, [&h](const std::string& n) { return h.ch(n); },
          [&h](const std::string& n) { return h.text(n); });
      return random.grammar(4);
    };
    try {
      (void)make_parser(accept, reject, build(Handlers{CallLog(), false}));
    } catch (const Error&) {
      continue;  // a repetition of a part that can succeed without consuming, a bare head
    }
    std::vector<std::string> texts = testing::texts_over("abc", 3);
    std::mt19937 rng(seed);
    for (int i = 0; i < 4; ++i) {
      std::string text(8 + rng() % 24, 'a');
      for (char& ch : text) ch = static_cast<char>('a' + rng() % 4);
      texts.push_back(text);
    }
    for (const std::string& text : texts) {
      const Log calls = every_form(build, text);
      for (const std::string& call : calls)
        if (call.find('[') != std::string::npos) ++captured;
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(captured, 500u);  // the grammars do capture
}

// A run in pieces keeps the bytes of the captures still open and no more: a
// finished capture frees them, a longer one than the limit raises.
TEST(Capture, KeepsOnlyOpenCapturesUpToItsLimit) {
  const CallLog log;
  const auto parser = make_parser(accept, reject, many(seq(capture(many1(letter()), log.text_handler("w")), chr(','))));
  {
    auto run = parser.start();
    EXPECT_EQ(run.capture_limit(), std::size_t{1} << 20);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_FALSE(run.feed("abc"));
      EXPECT_EQ(run.capture_bytes(), 3u);
      ASSERT_FALSE(run.feed(","));
      EXPECT_EQ(run.capture_bytes(), 0u);
    }
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(log.take().size(), 1000u);
  }
  {
    auto run = parser.start();
    run.set_capture_limit(4);
    ASSERT_FALSE(run.feed("abc,abcdefgh,ab"));  // in one piece: a view, not kept
    ASSERT_FALSE(run.feed("cd"));               // "abcd" kept: at the limit
    try {
      (void)run.feed("e");
      FAIL() << "no error past the limit";
    } catch (const CaptureTooLong& e) {
      EXPECT_EQ(e.message(), "capture longer than 4 bytes");
      EXPECT_EQ(e.limit(), 4u);
    }
    EXPECT_THROW((void)run.feed(","), RunEnded);
    EXPECT_EQ(log.take(), (Log{"w[abc]", "w[abcdefgh]"}));
  }
}

// Errors of a grammar with captures: an empty handler, a run in pieces without
// its open captures.
TEST(Capture, RefusesWhatItCannotRun) {
  EXPECT_THROW(capture(chr('a'), TextHandler{}), InvalidArgument);
  const auto parser = make_parser(accept, reject, capture(chr('a'), TextHandler([](std::string_view) {})));
  EXPECT_THROW((void)parser.program().feed(parser.program().start(), "a"), InvalidArgument);
  EXPECT_EQ(parser.program().capture_slots(), 1u);
}

// A capture changes no accepted language: the choice checks find the same faults
// through it, with the capture in their path, and a diagnosis stops at the same
// place for the same reason.
TEST(Capture, ChangesNoChoiceNorDiagnosis) {
  const TextHandler f([](std::string_view) {}, "f");
  auto c = [&f](const Automaton& a) { return capture(a, f); };
  struct Pair {
    Automaton plain;
    Automaton captured;
  };
  const std::vector<Pair> pairs = {
      {many(alt(literal("a"), literal("ab"))), many(c(alt(c(literal("a")), c(literal("ab")))))},
      {seq({many1(chr('a')), chr('b'), chr(';')}), seq({c(many1(chr('a'))), c(chr('b')), chr(';')})},
      {many(commit(seq(chr('a'), chr('b')))), many(c(commit(c(seq(chr('a'), chr('b'))))))},
      {alt(seq(chr('a'), optional(chr('b'))), literal("ab")),
       alt(c(seq(chr('a'), c(optional(chr('b'))))), literal("ab"))},
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "pair " << i);
    const std::vector<ChoiceReport> plain = check_choices(pairs[i].plain);
    const std::vector<ChoiceReport> captured = check_choices(pairs[i].captured);
    ASSERT_EQ(captured.size(), plain.size());
    for (std::size_t r = 0; r < plain.size(); ++r) {
      EXPECT_EQ(captured[r].example, plain[r].example);
      EXPECT_NE(captured[r].path.find("capture"), std::string::npos) << captured[r].path;
    }
    const auto p = make_parser(accept, reject, pairs[i].plain);
    const auto q = make_parser(accept, reject, pairs[i].captured);
    for (const std::string& text : testing::texts_over("ab;x", 3))
      EXPECT_EQ(q.diagnose(text).message(), p.diagnose(text).message()) << "text '" << text << "'";
  }
}

// Nesting takes a slot per level, whatever the siblings.
TEST(Capture, NumbersSlotsByNesting) {
  const TextHandler f([](std::string_view) {});
  const Automaton inner = capture(chr('a'), f);
  EXPECT_EQ(make_parser(accept, reject, seq(inner, inner)).program().capture_slots(), 1u);
  EXPECT_EQ(make_parser(accept, reject, capture(seq(inner, capture(inner, f)), f)).program().capture_slots(), 3u);
  EXPECT_EQ(make_parser(accept, reject, chr('a')).program().capture_slots(), 0u);
}

}  // namespace
}  // namespace tabparse
