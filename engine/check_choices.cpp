#include "engine/check_choices.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/compile.h"
#include "engine/diagnose.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/construct/example_text.h"
#include "engine/construct/structure.h"
#include "engine/text/symbol.h"

namespace tabparse {

using namespace detail;

namespace {

// What a symbol of `text` at `at` is called: a character, or the end of the text.
std::string at_symbol(std::string_view text, std::size_t at) {
  return describe_symbol(at < text.size() ? static_cast<unsigned char>(text[at]) : kEndOfInput);
}

bool accepts_whole(const CompactTable& table, std::string_view text) {
  const Diagnosis d = diagnose(table, text);
  return d.accepted && d.offset == text.size();
}

std::string kind_of(const Node& node) { return node.kind == "primitive" ? "a primitive" : node.kind; }

class Checker {
 public:
  explicit Checker(const Automaton& grammar) : grammar_(grammar) {}

  void visit(const Node& node, const std::string& path) {
    const std::string here = path.empty() ? node.kind : path + " > " + node.kind;
    if (node.kind == "alt") check_alt(node, here);
    if (node.kind == "seq") check_seq(node, here);
    // A many1's second operand is a copy of its first: its reports would repeat.
    const bool many1 = node.kind == "many1" || node.kind == "many1_after";
    for (std::size_t i = 0; i < node.operands.size() && !(many1 && i > 0); ++i) {
      std::string step = here;
      if (node.operands.size() > 1) step += operand_mark(i);
      visit(node.operands[i], step);
    }
  }

  std::vector<ChoiceReport> reports;

 private:
  static constexpr std::size_t kExamples = 8;

  std::optional<CompactTable> table_of(const Node& node) const {
    try {
      return compile(part(grammar_, node.start, node.length));
    } catch (const Error&) {
      return std::nullopt;  // make_parser would refuse it: it says why
    }
  }

  void check_alt(const Node& node, const std::string& path) {
    const std::optional<CompactTable> whole = table_of(node);
    const std::optional<CompactTable> first = table_of(node.operands[0]);
    const std::optional<CompactTable> second = table_of(node.operands[1]);
    if (!whole || !first || !second) return;
    for (const std::string& text : accepted_texts(*second, kExamples)) {
      if (!accepts_whole(*second, text) || accepts_whole(*whole, text)) continue;
      const Diagnosis a = diagnose(*first, text);
      const std::string read(text.substr(0, a.offset));
      std::string what;
      if (a.accepted && a.offset == 0)
        what = "the first alternative succeeds without reading anything, so the second, which accepts it, is never tried";
      else if (a.accepted)
        what = "the first alternative accepts " + quoted(read) + " and the second, which accepts all of it, is never tried";
      else if (a.offset > 0 && !falls_through(node, text, a.offset))
        what = "the first alternative reads " + quoted(read) + " and fails at " + at_symbol(text, a.offset) +
               " inside a commit, so the second, which accepts " + quoted(text) + ", is never tried";
      else if (a.offset > 0)
        what = "the first alternative reads " + quoted(read) + " and fails at " + at_symbol(text, a.offset) +
               "; the second, which accepts " + quoted(text) + ", then starts at " + at_symbol(text, a.offset) +
               ", not at its beginning";
      else
        continue;
      report(path, text, what);
      return;
    }
  }

  // Whether the alt `node`, whose first alternative fails on `text` at `offset`,
  // goes on to its second there, rather than failing as a whole inside a commit:
  // with the second made to accept at once, the alt then accepts there.
  bool falls_through(const Node& node, const std::string& text, std::size_t offset) const {
    Automaton probe = part(grammar_, node.start, node.length);
    probe[static_cast<std::size_t>(node.operands[1].start - node.start)] = State{Transition{Otherwise{}, kAcceptState}};
    try {
      const Diagnosis d = diagnose(compile(probe), text);
      return d.accepted && d.offset == offset;
    } catch (const Error&) {
      return true;  // not expected: the probe only ends the alt sooner than the alt ends
    }
  }

  void check_seq(const Node& node, const std::string& path) {
    const std::optional<CompactTable> whole = table_of(node);
    const std::optional<CompactTable> first = table_of(node.operands[0]);
    const std::optional<CompactTable> second = table_of(node.operands[1]);
    if (!whole || !first || !second) return;
    const std::vector<std::string> firsts = accepted_texts(*first, kExamples);
    const std::vector<std::string> seconds = accepted_texts(*second, kExamples);
    for (const std::string& u : firsts)
      for (const std::string& v : seconds) {
        const std::string text = u + v;
        if (!accepts_whole(*first, u) || !accepts_whole(*second, v) || accepts_whole(*whole, text)) continue;
        const Diagnosis a = diagnose(*first, text);
        if (a.offset <= u.size()) continue;  // not the first part's doing
        const std::string read(text.substr(0, a.offset));
        std::string what = "the first part (" + kind_of(node.operands[0]) + ") reads " + quoted(read);
        if (a.accepted)
          what += " and gives nothing back, so the second, which accepts " + quoted(v) + ", starts at " +
                  at_symbol(text, a.offset);
        else
          what += " and fails at " + at_symbol(text, a.offset) + ", where it could have stopped after " + quoted(u) +
                  " for the second, which accepts " + quoted(v);
        report(path, text, what);
        return;
      }
  }

  void report(const std::string& path, const std::string& text, const std::string& what) {
    reports.push_back(ChoiceReport{path, text, path + ": on " + quoted(text) + ", " + what});
  }

  const Automaton& grammar_;
};

}  // namespace

std::vector<ChoiceReport> check_choices(const Automaton& grammar) {
  if (grammar.size() < 3) return {};
  Checker checker(grammar);
  checker.visit(read_structure(grammar), "");
  return std::move(checker.reports);
}

}  // namespace tabparse
