#include "engine/check_choices.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/compile.h"
#include "engine/construct/example_text.h"
#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/construct/part_runs.h"
#include "engine/construct/structure.h"
#include "engine/text/symbol.h"

namespace tabparse {

using namespace detail;

namespace {

// What a symbol of `text` at `at` is called: a character, or the end of the text.
std::string at_symbol(std::string_view text, std::size_t at) {
  // The cast keeps a byte above 127 from becoming a negative code where char is signed.
  return describe_symbol(at < text.size() ? static_cast<unsigned char>(text[at]) : kEndOfInput);
}

// A part by its author's name where it has one.
std::string kind_of(const Node& node) {
  if (!node.name.empty()) return std::string(node.name);
  return node.leaf() ? "a primitive" : std::string(node.kind);
}

// What the whole grammar's table says: where a run accepts from, for texts that
// the grammar gains; nothing for a grammar that make_parser refuses.
struct WholeRun {
  CompactTable table;
  std::vector<int> row_of;  // by state: its row, or -1 for a forwarding state
};

std::optional<WholeRun> whole_run(const Automaton& grammar) {
  std::optional<WholeRun> whole;
  try {
    whole.emplace(WholeRun{compile(grammar), {}});
  } catch (const InvalidArgument&) {  // refused, or no grammar of combinators at all
    return std::nullopt;
  }
  whole->row_of.assign(grammar.size(), -1);
  int row = 0;
  for (int s = 0; s < static_cast<int>(grammar.size()); ++s)
    if (!is_forwarding(grammar, s)) whole->row_of[static_cast<std::size_t>(s)] = row++;
  if (static_cast<std::size_t>(row) != whole->table.rows()) return std::nullopt;
  return whole;
}

class Checker {
 public:
  // `whole` and `completions` (of its table) are both there or both not.
  Checker(const Structure& structure, PartRuns& runs, const WholeRun* whole, const Completions* completions)
      : structure_(structure), runs_(runs), whole_(whole), completions_(completions) {}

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
      if (whole_ != nullptr) check_gain(node);
      // A many1's second operand is a copy of its first: its reports would repeat.
      const bool many1 = here.kind == "many1" || here.kind == "many1_after";
      for (std::size_t i = many1 ? 1 : here.operand_count(); i-- > 0;) unvisited.push_back(here.operands[i]);
    }
  }

  std::vector<ChoiceReport> reports;

 private:
  static constexpr std::size_t kExamples = 8;

  // A few short texts that the part of `node` accepts whole, found once for the
  // checks of a combinator and the ways to the parts after it.
  const std::vector<std::string>& accepted(int node) {
    const auto [at, fresh] = accepted_.try_emplace(node);
    if (fresh) at->second = runs_.accepted_texts(node, kExamples);
    return at->second;
  }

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
    for (const std::string& text : accepted(second)) {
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
    const std::vector<std::string> firsts = accepted(first);
    const std::vector<std::string> seconds = accepted(second);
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

  // A text that the whole grammar accepts only because a part that read some of
  // it failed and what holds the part went on from the byte where it failed, as
  // if the part were not there: an alt's first alternative (the second then
  // starts there), an option's part or a repetition's (the option or the
  // repetition then ends there). The text is built from three that are each
  // found by running: one that leads a run of the grammar to the part's head, one
  // that the part reads before it fails, and what the rest of the grammar reads
  // from the byte where it failed to the end; the grammar's own run then confirms
  // the whole.
  void check_gain(int node) {
    const Node& here = structure_[node];
    int part = -1;
    const char* named = nullptr;
    const char* goes_on = nullptr;
    if (here.kind == "alt") {
      part = here.operands[0];
      named = "the first alternative";
      goes_on = "where the second then starts and accepts";
    } else if (here.kind == "optional" || here.kind == "optional_else") {
      part = here.operands[0];
      named = "the optional part";
      goes_on = "where the option ends as if the part were not there";
    } else if (here.kind == "many" || here.kind == "many_after") {
      part = here.operands[0];
      named = "the repeated part";
      goes_on = "where the repetition ends as if the part were not there";
    } else if (here.kind == "many1" || here.kind == "many1_after") {
      // What fails part way and is let go is the copy that the many repeats.
      const Node& repeated = structure_[here.operands[1]];
      if (repeated.leaf()) return;
      part = repeated.operands[0];
      named = "the repeated part";
      goes_on = "where the repetition ends as if the part were not there";
    } else {
      return;
    }
    if (!runs_.runnable(part)) return;
    const int written = here.kind == "many1" || here.kind == "many1_after" ? here.operands[0] : part;
    // An alt's second alternative must take over where the first fails: besides
    // the shortest way on from there, each short text that it accepts, and the
    // shortest way on from where the grammar's run stands after it.
    const std::vector<std::string> seconds =
        here.kind == "alt" ? accepted(here.operands[1]) : std::vector<std::string>{};
    std::optional<std::string> best;
    std::string what;
    for (const PartRuns::Failure& failure : runs_.failures(part, kFailures)) {
      const int row = whole_->row_of[static_cast<std::size_t>(failure.row)];
      if (row < 0) continue;
      const auto at_row = static_cast<std::size_t>(row);
      std::optional<std::string> before;
      for (const int symbol : failure.symbols) {
        std::vector<std::string> rests;
        if (const std::optional<std::string> on = completions_->from(at_row, symbol)) rests.push_back(*on);
        for (const std::string& second : seconds) {
          if (second.empty() || runs_.class_of(static_cast<unsigned char>(second[0])) != runs_.class_of(symbol)) continue;
          const std::optional<std::size_t> then = row_after(at_row, second);
          if (!then) continue;
          if (const std::optional<std::string> on = completions_->from_row(*then)) rests.push_back(second + *on);
        }
        if (rests.empty()) continue;
        if (!before) before = prefix(part, runs_.class_of(static_cast<unsigned char>(failure.read[0])));
        if (!before) break;
        for (const std::string& rest : rests) {
          const std::string text = *before + failure.read + rest;
          if (best && best->size() <= text.size()) continue;
          // The part fails where it was found to; an alt's second alternative
          // takes over there (else the alt fails too, and what holds it is the
          // place to name); the grammar accepts the whole.
          const std::optional<PartRuns::Ended> alone = runs_.run(part, failure.read + rest);
          if (!alone || alone->accepted || alone->fails_all || alone->offset != failure.read.size()) continue;
          if (here.kind == "alt") {
            const std::optional<PartRuns::Ended> second = runs_.run(here.operands[1], rest);
            if (!second || !second->accepted) continue;
          }
          if (!accepted_whole(text)) continue;
          best = text;
          const std::string at = at_symbol(rest, 0);
          what = std::string(named) + " reads " + quoted(failure.read) + " " + after(*before) + " and fails at " + at +
                 ", " + goes_on + "; a commit around " + named + " (" + structure_.path_of(written) +
                 ") would reject the text at " + at;
        }
      }
    }
    if (!best) return;
    std::string path = structure_.path_of(node);
    std::string message = path + ": the grammar accepts " + abbreviated(*best) + ": " + what;
    reports.push_back(ChoiceReport{std::move(path), *best, std::move(message), structure_.path_of(written)});
  }

  // A text after which a run of the whole grammar, with a symbol of class c
  // next, enters the head of `node`: found from the node up to the root, each
  // combinator adding what comes before its operand (a seq's first part, which
  // must accept and stop before that symbol; an alt's first alternative, which
  // must fail there without reading), kept for each node and class.
  std::optional<std::string> prefix(int node, std::size_t c) {
    struct Climb {
      std::uint64_t key;
      std::string piece;
    };
    auto key_of = [this](int n, std::size_t k) {
      return static_cast<std::uint64_t>(n) * (static_cast<std::uint64_t>(runs_.class_of(kEndOfInput)) + 1) + k;
    };
    std::vector<Climb> climbed;
    int reached = -1;  // an entry kept before, where the climb stops
    bool ok = true;
    for (int x = node; ok;) {
      const std::uint64_t key = key_of(x, c);
      if (const auto known = prefixes_.find(key); known != prefixes_.end()) {
        reached = known->second;
        break;
      }
      const int parent = structure_[x].parent;
      if (parent < 0) {
        climbed.push_back(Climb{key, ""});
        break;
      }
      const Node& holder = structure_[parent];
      const bool second = holder.operands[1] == x;
      std::string piece;
      const bool after_first =
          second && (holder.kind == "seq" || holder.kind == "many1" || holder.kind == "many1_after");
      if (after_first) {
        ok = false;
        const int first = holder.operands[0];
        const std::string next(1, static_cast<char>(runs_.readable(c)));
        for (const std::string& text : accepted(first)) {
          const std::optional<PartRuns::Ended> ended = runs_.run(first, text + next);
          if (!ended || !ended->accepted || ended->offset != text.size()) continue;
          piece = text;
          ok = true;
          break;
        }
      } else if (second && holder.kind == "alt") {
        const std::optional<PartRuns::Ended> ended =
            runs_.run(holder.operands[0], std::string(1, static_cast<char>(runs_.readable(c))));
        ok = ended && !ended->accepted && !ended->fails_all && ended->offset == 0;
      }
      climbed.push_back(Climb{key, piece});
      if (!ok) break;
      if (!piece.empty()) c = runs_.class_of(static_cast<unsigned char>(piece[0]));
      x = parent;
    }
    // Kept from the top down, each entry after the one above it; where the top
    // fails, or what it stopped at has none, none below it has one either.
    int up = ok ? reached : -2;
    for (std::size_t i = climbed.size(); i-- > 0;) {
      int entry = -2;
      if (up != -2) {
        entry = static_cast<int>(entries_.size());
        entries_.push_back(Entry{up, std::move(climbed[i].piece)});
      }
      prefixes_.emplace(climbed[i].key, entry);
      up = entry;
    }
    reached = up;
    if (reached == -2) return std::nullopt;
    // Read back from the node up: each entry's text comes after the one above it.
    std::vector<const std::string*> pieces;
    for (int e = reached; e >= 0; e = entries_[static_cast<std::size_t>(e)].up)
      pieces.push_back(&entries_[static_cast<std::size_t>(e)].piece);
    std::string text;
    for (std::size_t i = pieces.size(); i-- > 0;) text += *pieces[i];
    return text;
  }

  static constexpr std::size_t kFailures = 16;

  // The row that the grammar's run stands in after reading all of `text` from
  // `row`; nothing if it ends before.
  std::optional<std::size_t> row_after(std::size_t row, std::string_view text) const {
    const CompactTable& table = whole_->table;
    for (std::size_t i = 0; i < text.size();) {
      const Step step = table(row, static_cast<unsigned char>(text[i]));
      if (step.target < 0 || static_cast<std::size_t>(step.target) >= table.rows() || is_exit(step.target))
        return std::nullopt;
      row = static_cast<std::size_t>(step.target);
      if (step.consumes()) ++i;
    }
    return row;
  }

  bool accepted_whole(const std::string& text) const {
    try {
      const Diagnosis ran = diagnose(whole_->table, text);
      return ran.accepted && ran.offset == text.size();
    } catch (const InvalidArgument&) {
      return false;
    }
  }

  struct Entry {
    int up;  // the entry above; -1 at the root
    std::string piece;
  };

  const Structure& structure_;
  PartRuns& runs_;
  const WholeRun* whole_;
  const Completions* completions_;
  std::unordered_map<int, std::vector<std::string>> accepted_;
  std::unordered_map<std::uint64_t, int> prefixes_;  // by node and class: an entry, or -2 for none
  std::vector<Entry> entries_;
};

}  // namespace

std::vector<ChoiceReport> check_choices(const Automaton& grammar) {
  if (grammar.size() < 3) return {};
  const Structure structure(grammar);
  PartRuns runs(grammar, structure);
  const std::optional<WholeRun> whole = whole_run(grammar);
  std::optional<Completions> completions;
  if (whole) completions.emplace(whole->table);
  Checker checker(structure, runs, whole ? &*whole : nullptr, completions ? &*completions : nullptr);
  checker.visit_all();
  return std::move(checker.reports);
}

}  // namespace tabparse
