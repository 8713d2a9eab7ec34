#include "engine/check_choices.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/construct/example_text.h"
#include "engine/construct/part_runs.h"
#include "engine/construct/structure.h"
#include "engine/text/symbol.h"

namespace tabparse {

using namespace detail;

namespace {

// What a symbol of `text` at `at` is called: a character, or the end of the text.
std::string at_symbol(std::string_view text, std::size_t at) {
  return describe_symbol(at < text.size() ? static_cast<unsigned char>(text[at]) : kEndOfInput);
}

// A part by its author's name where it has one.
std::string kind_of(const Node& node) {
  if (!node.name.empty()) return std::string(node.name);
  return node.leaf() ? "a primitive" : std::string(node.kind);
}

class Checker {
 public:
  Checker(const Structure& structure, PartRuns& runs) : structure_(structure), runs_(runs) {}

  // Every combinator from the root down, each before its operands, in the order
  // written, from a list of those still to visit.
  void visit_all() {
    std::vector<int> unvisited{0};
    while (!unvisited.empty()) {
      const int node = unvisited.back();
      unvisited.pop_back();
      const Node& here = structure_[node];
      if (here.kind == "alt") check_alt(node);
      if (here.kind == "seq") check_seq(node);
      // A many1's second operand is a copy of its first: its reports would repeat.
      const bool many1 = here.kind == "many1" || here.kind == "many1_after";
      for (std::size_t i = many1 ? 1 : here.operand_count(); i-- > 0;) unvisited.push_back(here.operands[i]);
    }
  }

  std::vector<ChoiceReport> reports;

 private:
  static constexpr std::size_t kExamples = 8;

  bool accepts_whole(int node, std::string_view text) {
    const std::optional<PartRuns::Ended> ended = runs_.run(node, text);
    return ended && ended->accepted && ended->offset == text.size();
  }

  // Both operands run as parsers of their own (make_parser would refuse the
  // others, and say why); the combinator then does too.
  bool runnable(const Node& node) const {
    return runs_.runnable(node.operands[0]) && runs_.runnable(node.operands[1]);
  }

  void check_alt(int node) {
    const Node& here = structure_[node];
    if (!runnable(here)) return;
    const int first = here.operands[0];
    const int second = here.operands[1];
    for (const std::string& text : runs_.accepted_texts(second, kExamples)) {
      if (!accepts_whole(second, text) || accepts_whole(node, text)) continue;
      const std::optional<PartRuns::Ended> a = runs_.run(first, text);
      if (!a) continue;
      const std::string read(text.substr(0, a->offset));
      std::string what;
      if (a->accepted && a->offset == 0)
        what = "the first alternative succeeds without reading anything, so the second, which accepts it, is never tried";
      else if (a->accepted)
        what = "the first alternative accepts " + quoted(read) + " and the second, which accepts all of it, is never tried";
      else if (a->offset > 0 && a->fails_all)
        what = "the first alternative reads " + quoted(read) + " and fails at " + at_symbol(text, a->offset) +
               " inside a commit, so the second, which accepts " + quoted(text) + ", is never tried";
      else if (a->offset > 0)
        what = "the first alternative reads " + quoted(read) + " and fails at " + at_symbol(text, a->offset) +
               "; the second, which accepts " + quoted(text) + ", then starts at " + at_symbol(text, a->offset) +
               ", not at its beginning";
      else
        continue;
      report(node, text, what);
      return;
    }
  }

  void check_seq(int node) {
    const Node& here = structure_[node];
    if (!runnable(here)) return;
    const int first = here.operands[0];
    const int second = here.operands[1];
    const std::vector<std::string> firsts = runs_.accepted_texts(first, kExamples);
    const std::vector<std::string> seconds = runs_.accepted_texts(second, kExamples);
    for (const std::string& u : firsts)
      for (const std::string& v : seconds) {
        const std::string text = u + v;
        if (!accepts_whole(first, u) || !accepts_whole(second, v) || accepts_whole(node, text)) continue;
        const std::optional<PartRuns::Ended> a = runs_.run(first, text);
        if (!a || a->offset <= u.size()) continue;  // not the first part's doing
        const std::string read(text.substr(0, a->offset));
        std::string what = "the first part (" + kind_of(structure_[first]) + ") reads " + quoted(read);
        if (a->accepted)
          what += " and gives nothing back, so the second, which accepts " + quoted(v) + ", starts at " +
                  at_symbol(text, a->offset);
        else
          what += " and fails at " + at_symbol(text, a->offset) + ", where it could have stopped after " + quoted(u) +
                  " for the second, which accepts " + quoted(v);
        report(node, text, what);
        return;
      }
  }

  void report(int node, const std::string& text, const std::string& what) {
    std::string path = structure_.path_of(node);
    std::string message = path + ": on " + quoted(text) + ", " + what;
    reports.push_back(ChoiceReport{std::move(path), text, std::move(message)});
  }

  const Structure& structure_;
  PartRuns& runs_;
};

}  // namespace

std::vector<ChoiceReport> check_choices(const Automaton& grammar) {
  if (grammar.size() < 3) return {};
  const Structure structure(grammar);
  PartRuns runs(grammar, structure);
  Checker checker(structure, runs);
  checker.visit_all();
  return std::move(checker.reports);
}

}  // namespace tabparse
