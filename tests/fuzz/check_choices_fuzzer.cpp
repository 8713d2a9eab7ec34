// Fuzzes check_choices: over any grammar (combinators, or one time in eight a
// hand-made automaton) it raises nothing and returns, and every report it makes on
// a grammar of combinators is confirmed by running the combinator its path names,
// found in the grammar as the decoder built it:
//   - alt(a, b): b accepts the example whole, the alt does not; where a fails
//     inside a commit, the alt fails where a fails, having read something;
//   - seq(a, b): the example is a text that a accepts whole followed by one that b
//     accepts whole, and the seq does not accept it whole;
//   - a gain (a report that names a part to commit), at an alt, an option or a
//     repetition: the whole grammar accepts the example whole, and rejects it
//     with commit put around the part; the part named is the combinator's first
//     operand (a many1's operand), and somewhere in the example it reads some
//     bytes and fails, after which an alt's second alternative accepts;
// each of them compiled by make_parser. A part that make_parser refuses on its own
// runs by the reference instead: check_choices runs parts on the whole grammar's
// states, so a loop inside a part that no run of the grammar reaches is no fault
// to it, while the part compiled alone reaches the loop from its own head; the
// reference tells every run that does not meet the loop.
//
// Grammars are kept small: the check runs every operand of every combinator.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check_choices.h"
#include "engine/combinators.h"
#include "engine/construct/structure.h"
#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "tests/fuzz/automaton_decoder.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/grammar_decoder.h"
#include "tests/fuzz/logged_handlers.h"
#include "tests/support/reference.h"

namespace {

using namespace tabparse;
using namespace tabparse::fuzz;

constexpr std::size_t kMaxChoiceStates = 160;
constexpr int kMaxChoiceDepth = 8;

auto make(const Automaton& a) { return make_parser([] { return true; }, [] { return false; }, a); }

bool accepts_whole(const decltype(make(Automaton{}))& parser, std::string_view text) {
  const Ended<bool> ended = parse(parser, text);
  return ended.result && ended.consumed == text.size();
}

// One step of a path: a combinator, the operand taken from it (from 1; 0 when it
// names none), and how many times the step repeats ("alt[2] × 3").
struct PathStep {
  std::string kind;
  std::size_t operand = 0;
  std::size_t times = 1;
};

// "alt[2] × 1,000" as the step and its count.
std::size_t read_count(std::string& item, const std::string& path) {
  const std::size_t times = item.find(" \u00d7 ");
  if (times == std::string::npos) return 1;
  std::size_t n = 0;
  for (char c : item.substr(times + 4)) {
    if (c >= '0' && c <= '9')
      n = n * 10 + static_cast<std::size_t>(c - '0');
    else if (c != ',')
      fail("a path step repeated an unreadable number of times: " + path);
  }
  item.resize(times);
  return n;
}

// The steps of a path, a group of steps repeated ("(seq[1] > many) × 3") written
// out as its steps that many times.
std::vector<PathStep> read_path(const std::string& path) {
  std::vector<PathStep> steps;
  std::size_t group = std::string::npos;  // where the open group's steps begin
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = path.find(" > ", from);
    std::string item = path.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (item.front() == '(') {
      if (group != std::string::npos) fail("a group inside a group: " + path);
      group = steps.size();
      item.erase(0, 1);
    }
    std::size_t group_times = 0;
    if (group != std::string::npos && item.find(')') != std::string::npos) {
      const std::size_t close = item.find(')');
      std::string count = item.substr(close + 1);
      item.resize(close);
      count = "x" + count;
      group_times = read_count(count, path);
      if (count != "x" || group_times < 2) fail("a group without its count: " + path);
    }
    PathStep step;
    step.times = read_count(item, path);
    if (const std::size_t mark = item.find('['); mark != std::string::npos) {
      if (item.back() != ']') fail("a path step with an unreadable operand: " + path);
      step.operand = std::stoul(item.substr(mark + 1, item.size() - mark - 2));
      item.resize(mark);
    }
    step.kind = item;
    steps.push_back(step);
    if (group_times > 0) {
      const std::vector<PathStep> once(steps.begin() + static_cast<std::ptrdiff_t>(group), steps.end());
      for (std::size_t n = 1; n < group_times; ++n) steps.insert(steps.end(), once.begin(), once.end());
      group = std::string::npos;
    }
    if (end == std::string::npos) {
      if (group != std::string::npos) fail("a group left open: " + path);
      return steps;
    }
    from = end + 3;
  }
}

// The part that `path` names, from the root.
const Part& at_path(const Part& root, const std::string& path) {
  const Part* part = &root;
  const std::vector<PathStep> steps = read_path(path);
  for (std::size_t s = 0; s < steps.size(); ++s)
    for (std::size_t n = 0; n < steps[s].times; ++n) {
      const PathStep& step = steps[s];
      if (part->kind != step.kind) fail("the path " + path + " names " + step.kind + " where the grammar has " + part->kind);
      if (s + 1 == steps.size() && n + 1 == step.times) {
        if (step.operand != 0) fail("a path that ends in an operand: " + path);
        return *part;
      }
      // A many1 is named as one combinator over its operand, though the decoder
      // keeps the many of its copy too.
      const bool one_operand = part->operands.size() == 1 || part->kind == "many1" || part->kind == "many1_after";
      const std::size_t index = one_operand ? step.operand + 1 : step.operand;
      if (index == 0 || index > part->operands.size() || one_operand != (step.operand == 0))
        fail("the path " + path + " takes an operand that " + part->kind + " has not");
      part = &part->operands[index - 1];
    }
  fail("an empty path");
}

std::optional<decltype(make(Automaton{}))> compiled(const Automaton& a) {
  try {
    return make(a);
  } catch (const MalformedGrammar&) {
    return std::nullopt;
  }
}

// How a part runs over a text: as its parser runs it, or, where make_parser
// refuses the part alone (a loop that its own head reaches but no run of the
// grammar does), as the reference runs it, which is told wherever the text does
// not lead into the loop.
class PartRun {
 public:
  explicit PartRun(const Automaton& grammar) : grammar_(grammar), parser_(compiled(grammar)) {}

  struct Ran {
    bool told;
    bool accepted;
    std::size_t offset;  // consumed when accepted, else where it failed
  };
  Ran on(std::string_view text) const {
    if (parser_) {
      const Diagnosis d = diagnose(*parser_, text);
      return Ran{true, d.accepted, d.offset};
    }
    const testing::ReferenceResult r = testing::reference_run(grammar_, text);
    const bool told = r.outcome == testing::Outcome::Accept || r.outcome == testing::Outcome::Reject;
    return Ran{told, r.outcome == testing::Outcome::Accept, r.position};
  }
  bool accepts_whole(std::string_view text) const {
    const Ran ran = on(text);
    return ran.told && ran.accepted && ran.offset == text.size();
  }

 private:
  const Automaton& grammar_;
  std::optional<decltype(make(Automaton{}))> parser_;
};

bool is_catching(const std::string& kind) {
  for (const char* k : {"alt", "optional", "optional_else", "many", "many_after", "many1", "many1_after"})
    if (kind == k) return true;
  return false;
}

// The combinator that `path` names in the grammar's structure, as at_path finds
// it among the parts the decoder built.
int structure_at_path(const detail::Structure& structure, const std::string& path) {
  int node = 0;
  const std::vector<PathStep> steps = read_path(path);
  for (std::size_t s = 0; s < steps.size(); ++s)
    for (std::size_t n = 0; n < steps[s].times; ++n) {
      if (s + 1 == steps.size() && n + 1 == steps[s].times) return node;
      const detail::Node& here = structure[node];
      const std::size_t index = steps[s].operand == 0 ? 0 : steps[s].operand - 1;
      if (here.leaf() || index >= here.operand_count()) fail("a path the structure does not have: " + path);
      node = here.operands[index];
    }
  fail("an empty path");
}

// `grammar` with commit around its states [start, start + length), a part that
// combinators laid out: the head and exits keep their places (the exits forward
// where they did), the part's other states are its second copy, which comes
// after the head and the first copy (a step into one of them from outside, out
// of a commit's first copy, has consumed, and goes there), and the rest of the
// grammar moves up past the longer part.
Automaton with_commit(const Automaton& grammar, int start, int length) {
  const Automaton wrapped = commit(detail::part(grammar, start, length));
  const int grown = static_cast<int>(wrapped.size()) - length;
  auto moved = [&](int t) { return t == kFailTarget || t < start + kFirstInnerState ? t : t + grown; };
  auto state = [&](const State& from, auto target) {
    State to = from;
    for (Transition& t : to) t.target = target(t.target);
    return to;
  };
  Automaton result;
  for (int s = 0; s < static_cast<int>(grammar.size()); ++s) {
    if (s == start) {
      for (int w = 0; w < static_cast<int>(wrapped.size()); ++w) {
        if (w == kAcceptState || w == kRejectState)
          result.push_back(state(grammar[static_cast<std::size_t>(start + w)], moved));
        else
          result.push_back(state(wrapped[static_cast<std::size_t>(w)],
                                 [&](int t) { return t == kFailTarget ? t : t + start; }));
      }
      s += length - 1;
      continue;
    }
    result.push_back(state(grammar[static_cast<std::size_t>(s)], moved));
  }
  return result;
}

void confirm_gain(const Part& root, const Part& node, const ChoiceReport& report) {
  if (!is_catching(node.kind)) fail("a gain reported on a " + node.kind + ": " + report.message);
  const Part& part = at_path(root, report.commit);
  if (&part != &node.operands[0]) fail("a gain whose part to commit is not its combinator's operand: " + report.message);
  const auto whole = compiled(root.grammar);
  if (!whole) fail("a gain reported on a grammar that make_parser refuses: " + report.message);
  const std::string& text = report.example;
  if (!accepts_whole(*whole, text)) fail("the grammar does not accept the example of a gain: " + report.message);
  // With commit around the part (a many1's is around the copy that its many
  // repeats, where the part fails), the grammar rejects the example.
  {
    const detail::Structure structure(root.grammar);
    const detail::Node& at = structure[structure_at_path(structure, report.path)];
    const bool many1 = node.kind == "many1" || node.kind == "many1_after";
    const detail::Node& wrapped = structure[many1 ? structure[at.operands[1]].operands[0] : at.operands[0]];
    const auto sure = compiled(with_commit(root.grammar, wrapped.start, wrapped.length));
    if (!sure) fail("the grammar with commit around the part of a gain is refused: " + report.message);
    if (diagnose(*sure, text).accepted) fail("commit around the part of a gain leaves its example accepted: " + report.message);
  }
  // A many1's part fails in the copy that its many repeats, the same grammar.
  const PartRun alone(part.grammar);
  std::optional<PartRun> second;
  if (node.kind == "alt") second.emplace(node.operands[1].grammar);
  for (std::size_t from = 0; from < text.size(); ++from) {
    const std::string_view rest = std::string_view(text).substr(from);
    const PartRun::Ran ran = alone.on(rest);
    if (!ran.told || ran.accepted || ran.offset == 0) continue;
    if (!second) return;
    const PartRun::Ran then = second->on(rest.substr(ran.offset));
    if (then.told && then.accepted) return;
  }
  fail("the part of a gain reads nothing of its example before it fails: " + report.message);
}

void confirm(const Part& root, const ChoiceReport& report) {
  if (report.message.rfind(report.path + ": ", 0) != 0) fail("a report whose message does not name its path: " + report.message);
  const Part& node = at_path(root, report.path);
  if (!report.commit.empty()) {
    confirm_gain(root, node, report);
    return;
  }
  if (node.kind != "alt" && node.kind != "seq") fail("a report on a " + node.kind + ": " + report.message);
  const PartRun whole(node.grammar);
  const PartRun first(node.operands[0].grammar);
  const PartRun second(node.operands[1].grammar);
  const std::string& text = report.example;
  if (whole.accepts_whole(text)) fail("the " + node.kind + " accepts the example of its report: " + report.message);
  if (node.kind == "alt") {
    if (!second.accepts_whole(text))
      fail("the second alternative does not accept the example of its report: " + report.message);
    if (report.message.find(" inside a commit, ") != std::string::npos) {
      const PartRun::Ran a = first.on(text);
      const PartRun::Ran alt = whole.on(text);
      if (!a.told || a.accepted || a.offset == 0 || !alt.told || alt.accepted || alt.offset != a.offset)
        fail("the alt of a report goes on where its first alternative fails inside a commit: " + report.message);
    }
    return;
  }
  for (std::size_t cut = 0; cut <= text.size(); ++cut)
    if (first.accepts_whole(text.substr(0, cut)) && second.accepts_whole(text.substr(cut))) return;
  fail("the example of a seq's report is no text of the first part followed by one of the second: " + report.message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const Recorders recorders = make_recorders();
  if (in.below(8) == 7) {
    (void)check_choices(decode_automaton(in, recorders));  // nothing to confirm it against
    return 0;
  }
  const Part root = GrammarDecoder(in, recorders, kMaxChoiceStates, kMaxChoiceDepth, true).part();
  for (const ChoiceReport& report : check_choices(root.grammar)) confirm(root, report);
  return 0;
}
