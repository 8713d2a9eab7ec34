#include "engine/construct/tabulate.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace tabparse::detail {

namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// The codes of lo..hi that name a byte: an empty range (first > last) when none
// does. No range covers kEndOfInput.
std::pair<int, int> bytes_of(int lo, int hi) { return {std::max(lo, 0), std::min(hi, 255)}; }

// Where a step leads in the table: a table's own row 2 is the whole run's
// failure, which is what kFailTarget means from anywhere.
int table_target(int target) { return target == kFailTarget ? kRejectState : target; }

// The selection rule of automaton.h, over classes: each range over the classes it
// covers (AtEnd over kEndOfInput's), later ranges over earlier ones, then the last
// default wherever no range wrote (a negative target, kFailTarget aside, counts as
// unwritten).
void tabulate_row(const State& state, const SymbolClasses& classes, std::vector<Step>& row) {
  row.assign(classes.count, kUndefinedStep);
  Step fallback = kUndefinedStep;
  auto fill = [&](int lo, int hi, const Step& step) {
    const auto [first, last] = bytes_of(lo, hi);
    if (first > last) return;
    for (std::size_t c = classes.of(first); c <= classes.of(last); ++c) row[c] = step;
  };
  for (const Transition& t : state) {
    const int target = table_target(t.target);
    std::visit(Overloaded{
                   [&](const CharRange& r) { fill(r.lo, r.hi, Step{Move::Consume, target, nullptr}); },
                   [&](const CharRangeAction& r) {
                     fill(r.lo, r.hi, Step{Move::ConsumeCall, target, r.handler.callee()});
                   },
                   [&](const Otherwise&) { fallback = Step{Move::Stay, target, nullptr}; },
                   [&](const Epsilon&) { fallback = Step{Move::Stay, target, nullptr}; },
                   [&](const Action& a) { fallback = Step{Move::StayCall, target, a.handler.callee()}; },
                   [&](const AtEnd&) { row[classes.end_class()] = Step{Move::Stay, target, nullptr}; },
               },
               t.label);
  }
  for (Step& step : row)
    if (step.target < 0) step = fallback;
}

}  // namespace

// Each end of a range starts a class, so no range covers part of one.
SymbolClasses classes_cut_by(std::span<const State> states) {
  std::array<bool, 257> cut{};
  auto cut_at = [&](int lo, int hi) {
    const auto [first, last] = bytes_of(lo, hi);
    if (first > last) return;
    cut[static_cast<std::size_t>(first)] = true;
    cut[static_cast<std::size_t>(last) + 1] = true;
  };
  for (const State& state : states)
    for (const Transition& t : state) {
      if (const auto* r = std::get_if<CharRange>(&t.label)) cut_at(r->lo, r->hi);
      if (const auto* r = std::get_if<CharRangeAction>(&t.label)) cut_at(r->lo, r->hi);
    }
  SymbolClasses classes;
  std::size_t c = 0;
  for (std::size_t code = 0; code < 256; ++code) {
    if (cut[code] && code > 0) ++c;
    classes.of_byte[code] = static_cast<std::uint8_t>(c);
  }
  classes.count = c + 2;
  return classes;
}

// tabulate_row, for one symbol.
Step tabulate_symbol(const State& state, int symbol) {
  Step range = kUndefinedStep;
  Step fallback = kUndefinedStep;
  auto covers = [symbol](int lo, int hi) {
    const auto [first, last] = bytes_of(lo, hi);
    return symbol >= first && symbol <= last;
  };
  for (const Transition& t : state) {
    std::visit(Overloaded{
                   [&](const CharRange& r) {
                     if (covers(r.lo, r.hi)) range = Step{Move::Consume, t.target, nullptr};
                   },
                   [&](const CharRangeAction& r) {
                     if (covers(r.lo, r.hi)) range = Step{Move::ConsumeCall, t.target, r.handler.callee()};
                   },
                   [&](const Otherwise&) { fallback = Step{Move::Stay, t.target, nullptr}; },
                   [&](const Epsilon&) { fallback = Step{Move::Stay, t.target, nullptr}; },
                   [&](const Action& a) { fallback = Step{Move::StayCall, t.target, a.handler.callee()}; },
                   [&](const AtEnd&) {
                     if (symbol == kEndOfInput) range = Step{Move::Stay, t.target, nullptr};
                   },
               },
               t.label);
  }
  return range.target < 0 && range.target != kFailTarget ? fallback : range;
}

CompactTable tabulate_compact(const Automaton& a) {
  std::vector<std::shared_ptr<const CalleeBase>> owners;
  for (const State& state : a)
    for (const Transition& t : state) {
      if (const auto* r = std::get_if<CharRangeAction>(&t.label); r && r->handler) owners.push_back(r->handler.handle());
      if (const auto* act = std::get_if<Action>(&t.label); act && act->handler) owners.push_back(act->handler.handle());
    }
  std::sort(owners.begin(), owners.end());
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());

  CompactTable table(classes_cut_by(a), a.size(), std::move(owners));
  std::vector<Step> row;
  for (std::size_t i = 0; i < a.size(); ++i) {
    tabulate_row(a[i], table.classes(), row);
    for (std::size_t c = 0; c < row.size(); ++c) table.set(i, c, row[c]);
  }
  return table;
}

Row tabulate_state(const State& state) {
  const SymbolClasses classes = classes_cut_by(std::span<const State>(&state, 1));
  std::vector<Step> steps;
  tabulate_row(state, classes, steps);
  Row row;
  for (int symbol = 0; symbol < kRowWidth; ++symbol) row[static_cast<std::size_t>(symbol)] = steps[classes.of(symbol)];
  return row;
}

TransitionTable tabulate(const Automaton& a) { return expand(tabulate_compact(a)); }

}  // namespace tabparse::detail
