#include "engine/compact.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>
#include <utility>
#include <variant>

#include "engine/error.h"

namespace tabparse {

std::size_t SymbolClasses::of(int symbol) const {
  if (symbol == kEndOfInput) return end_class();
  if (symbol < 0 || symbol > 255) throw IndexOutOfBounds();
  return of_byte[static_cast<std::size_t>(symbol)];
}

int SymbolClasses::first_symbol(std::size_t c) const {
  if (c != end_class())
    for (std::size_t code = 0; code < of_byte.size(); ++code)
      if (of_byte[code] == c) return static_cast<int>(code);
  return kEndOfInput;
}

std::size_t SymbolClasses::size(std::size_t c) const {
  if (c == end_class()) return 1;
  return static_cast<std::size_t>(std::count(of_byte.begin(), of_byte.end(), c));
}

CompactTable::CompactTable(SymbolClasses classes, std::size_t rows,
                           std::vector<std::shared_ptr<const CalleeBase>> owners)
    : classes_(classes),
      steps_(rows * classes.count, Packed{kUndefinedTarget, static_cast<std::uint32_t>(Move::Stay)}),
      owners_(std::move(owners)) {}

std::size_t CompactTable::index(std::size_t row, std::size_t c) const {
  if (c >= classes_.count || row >= rows()) throw IndexOutOfBounds();
  return row * classes_.count + c;
}

Step CompactTable::at(std::size_t row, std::size_t c) const {
  const Packed packed = steps_[index(row, c)];
  return Step{static_cast<Move>(packed.callee_and_move & ((1U << kMoveBits) - 1)), packed.target,
              callee_list_[packed.callee_and_move >> kMoveBits]};
}

std::uint32_t CompactTable::callee_index(const CalleeBase* callee) {
  if (callee == nullptr) return 0;
  const auto [it, fresh] = callee_indices_.try_emplace(callee, static_cast<std::uint32_t>(callee_list_.size()));
  if (fresh) {
    if (callee_list_.size() > (std::numeric_limits<std::uint32_t>::max() >> kMoveBits)) {
      callee_indices_.erase(it);
      throw std::length_error("a table calls more handlers than it can number");
    }
    callee_list_.push_back(callee);
  }
  return it->second;
}

void CompactTable::set(std::size_t row, std::size_t c, const Step& step) {
  const std::size_t at = index(row, c);
  steps_[at] = Packed{step.target, callee_index(step.callee) << kMoveBits | static_cast<std::uint32_t>(step.move)};
}

std::size_t CompactTable::bytes() const noexcept {
  // A node of the map holds its pair and a link; its buckets are a pointer each.
  constexpr std::size_t kNode = sizeof(std::pair<const CalleeBase* const, std::uint32_t>) + sizeof(void*);
  return sizeof(*this) + steps_.capacity() * sizeof(Packed) + callee_list_.capacity() * sizeof(const CalleeBase*) +
         callee_indices_.size() * kNode + callee_indices_.bucket_count() * sizeof(void*) +
         owners_.capacity() * sizeof(std::shared_ptr<const CalleeBase>);
}

CompactTable CompactTable::with_columns(const SymbolClasses& merged, const std::vector<std::size_t>& from) const {
  CompactTable result;
  result.classes_ = merged;
  result.callee_list_ = callee_list_;
  result.callee_indices_ = callee_indices_;
  result.owners_ = owners_;
  const std::size_t n = rows();
  result.steps_.reserve(n * merged.count);
  for (std::size_t row = 0; row < n; ++row)
    for (std::size_t c = 0; c < merged.count; ++c) result.steps_.push_back(steps_[index(row, from[c])]);
  return result;
}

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

// The classes that the ranges of `states` cut the codes into: each end of a range
// starts a class, so no range covers part of one.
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

// The selection rule of automaton.h, over classes: each range over the classes it
// covers, later ranges over earlier ones, then the last default wherever no range
// wrote (a negative target counts as unwritten).
void tabulate_row(const State& state, const SymbolClasses& classes, std::vector<Step>& row) {
  row.assign(classes.count, kUndefinedStep);
  Step fallback = kUndefinedStep;
  auto fill = [&](int lo, int hi, const Step& step) {
    const auto [first, last] = bytes_of(lo, hi);
    if (first > last) return;
    for (std::size_t c = classes.of(first); c <= classes.of(last); ++c) row[c] = step;
  };
  for (const Transition& t : state) {
    std::visit(Overloaded{
                   [&](const CharRange& r) { fill(r.lo, r.hi, Step{Move::Consume, t.target, nullptr}); },
                   [&](const CharRangeAction& r) {
                     fill(r.lo, r.hi, Step{Move::ConsumeCall, t.target, r.handler.callee()});
                   },
                   [&](const Otherwise&) { fallback = Step{Move::Stay, t.target, nullptr}; },
                   [&](const Epsilon&) { fallback = Step{Move::Stay, t.target, nullptr}; },
                   [&](const Action& a) { fallback = Step{Move::StayCall, t.target, a.handler.callee()}; },
               },
               t.label);
  }
  for (Step& step : row)
    if (step.target < 0) step = fallback;
}

bool is_plain_stay_inward(const Step& step) { return step.move == Move::Stay && !is_exit(step.target); }

// The hash of a step, for finding equal columns.
std::uint64_t hash(const Step& step) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(step.target)) * 0x9e3779b97f4a7c15ULL ^
         static_cast<std::uint64_t>(step.move) ^ reinterpret_cast<std::uintptr_t>(step.callee) * 31;
}

// For each of the `width` columns of a table of `n` rows whose steps `step(row, c)`
// gives, the class it belongs to: equal columns share one, but the last column,
// kEndOfInput's, keeps its own. Classes are numbered in the order of their first
// column.
template <class StepOf>
std::vector<std::size_t> equal_columns(std::size_t n, std::size_t width, const StepOf& step) {
  std::vector<std::uint64_t> sums(width, 0);
  for (std::size_t row = 0; row < n; ++row)
    for (std::size_t c = 0; c < width; ++c) sums[c] = sums[c] * 0x100000001b3ULL + hash(step(row, c));
  std::vector<std::size_t> class_of(width);
  std::vector<std::size_t> firsts;  // the first column of each class
  for (std::size_t c = 0; c < width; ++c) {
    class_of[c] = firsts.size();
    for (std::size_t k = 0; k < firsts.size() && c + 1 < width; ++k) {
      const std::size_t other = firsts[k];
      if (sums[other] != sums[c]) continue;
      bool equal = true;
      for (std::size_t row = 0; row < n && equal; ++row) equal = step(row, other) == step(row, c);
      if (equal) {
        class_of[c] = k;
        break;
      }
    }
    if (class_of[c] == firsts.size()) firsts.push_back(c);
  }
  return class_of;
}

// The classes that `class_of` makes of the columns that `column_of` gives each
// byte, and the column each new class takes its steps from.
template <class ColumnOf>
std::pair<SymbolClasses, std::vector<std::size_t>> merged_classes(const std::vector<std::size_t>& class_of,
                                                                   const ColumnOf& column_of) {
  SymbolClasses merged;
  merged.count = class_of.back() + 1;
  for (std::size_t code = 0; code < 256; ++code)
    merged.of_byte[code] = static_cast<std::uint8_t>(class_of[column_of(code)]);
  std::vector<std::size_t> from(merged.count);
  for (std::size_t c = class_of.size(); c-- > 0;) from[class_of[c]] = c;
  return {merged, std::move(from)};
}

}  // namespace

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

// Resolves each (row, class) once: a chain ends at a step that is not a plain
// inward Stay, or at an entry already resolved, and every entry on the way gets
// the chain's result. So the cost is linear in the table, however long the chains.
// An entry not yet resolved still holds its own step, so the table is rewritten in
// place. Rows are visited in the same order as a chain-by-chain pass would visit
// them, so an out-of-range target is reported where that pass would report it.
CompactTable collapse(CompactTable table) {
  enum : std::uint8_t { kOpen, kOnPath, kDone };
  const std::size_t n = table.rows();
  const std::size_t width = table.width();
  std::vector<std::uint8_t> marks(n * width, kOpen);
  std::vector<std::size_t> path;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_exit(static_cast<int>(i))) continue;
    for (std::size_t c = 0; c < width; ++c) {
      std::size_t row = i;
      Step resolved;
      for (;;) {
        std::uint8_t& m = marks[row * width + c];
        if (m == kDone) {
          resolved = table.at(row, c);
          break;
        }
        if (m == kOnPath)
          throw MalformedGrammar(static_cast<int>(row), table.classes().first_symbol(c), kStayCycle);
        m = kOnPath;
        path.push_back(row);
        const Step step = table.at(row, c);
        if (!is_plain_stay_inward(step)) {
          resolved = step;
          break;
        }
        if (step.target < 0 || static_cast<std::size_t>(step.target) >= n) throw IndexOutOfBounds();
        row = static_cast<std::size_t>(step.target);
      }
      for (const std::size_t on_path : path) {
        table.set(on_path, c, resolved);
        marks[on_path * width + c] = kDone;
      }
      path.clear();
    }
  }
  return table;
}

void check_handlers(const CompactTable& table) {
  const SymbolClasses& classes = table.classes();
  for (std::size_t row = 0; row < table.rows(); ++row) {
    if (is_exit(static_cast<int>(row))) continue;  // a run never reads an exit's row
    std::size_t symbols = 0;
    int first = MalformedGrammar::kAnySymbol;
    for (std::size_t c = 0; c < table.width(); ++c) {
      const Step step = table.at(row, c);
      if ((step.move == Move::ConsumeCall || step.move == Move::StayCall) && step.callee == nullptr) {
        if (symbols == 0) first = classes.first_symbol(c);
        symbols += classes.size(c);
      }
    }
    if (symbols > 0)
      throw MalformedGrammar(static_cast<int>(row), symbols == 1 ? first : MalformedGrammar::kAnySymbol,
                             "a step calls an empty handler");
  }
}

CompactTable merge_columns(const CompactTable& table) {
  const std::vector<std::size_t> class_of =
      equal_columns(table.rows(), table.width(), [&](std::size_t row, std::size_t c) { return table.at(row, c); });
  const auto [merged, from] =
      merged_classes(class_of, [&](std::size_t code) { return std::size_t{table.classes().of_byte[code]}; });
  return table.with_columns(merged, from);
}

CompactTable compact(const TransitionTable& table) {
  const std::size_t n = table.rows.size();
  const std::vector<std::size_t> class_of =
      equal_columns(n, kRowWidth, [&](std::size_t row, std::size_t c) { return table.rows[row][c]; });
  const auto [classes, from] = merged_classes(class_of, [](std::size_t code) { return code; });
  CompactTable result(classes, n, table.callees);
  for (std::size_t row = 0; row < n; ++row)
    for (std::size_t c = 0; c < classes.count; ++c) result.set(row, c, table.rows[row][from[c]]);
  return result;
}

TransitionTable expand(const CompactTable& table) {
  TransitionTable result;
  result.callees = table.callees();
  const std::size_t n = table.rows();
  result.rows.resize(n);
  for (std::size_t row = 0; row < n; ++row)
    for (int symbol = 0; symbol < kRowWidth; ++symbol)
      result.rows[row][static_cast<std::size_t>(symbol)] = table(row, symbol);
  return result;
}

}  // namespace tabparse
