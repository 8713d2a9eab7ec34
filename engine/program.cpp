#include "engine/program.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tabparse {

// The built program. Rows point into `rows` and into `calls`: both are filled once,
// at construction, and never change, so copies of a Program share one Code.
struct Program::Code {
  std::vector<Row> rows;
  std::vector<Call> calls;  // the steps' call lists, each ending in an empty Call
  std::size_t call_count = 0;
  std::vector<std::shared_ptr<const CalleeBase>> callees;  // keeps the handlers alive
};

// Where each row goes among the rows (note [successor follows]). A row's usual
// successor is the other row that most of its codes lead to by a consuming step,
// the lower one on a tie. From the start row on, each row is followed by its usual
// successor until that one is placed already; the lowest row not yet placed then
// starts the next run.
std::vector<std::size_t> Program::placement(const std::vector<Row>& rows) {
  const std::size_t count = rows.size();
  std::vector<std::size_t> usual(count, count);  // count: none
  std::vector<std::size_t> votes(count, 0);      // back to zero after each row
  for (std::size_t row = 0; row < count; ++row) {
    const Row& steps = rows[row];
    auto target = [&](std::size_t column) { return static_cast<std::size_t>(steps.next[column] - rows.data()); };
    auto counts = [&](std::size_t column) {
      return steps.next[column] != nullptr && steps.next[column] != &steps &&
             then_of(steps.then[column]) == Then::Consume;
    };
    std::size_t most = 0;
    for (std::size_t column = 0; column < kRowWidth; ++column) {
      if (!counts(column)) continue;
      const std::size_t next = target(column);
      const std::size_t votes_for_next = ++votes[next];
      if (votes_for_next > most || (votes_for_next == most && next < usual[row])) {
        most = votes_for_next;
        usual[row] = next;
      }
    }
    for (std::size_t column = 0; column < kRowWidth; ++column)
      if (counts(column)) votes[target(column)] = 0;
  }
  std::vector<std::size_t> place(count, count);  // count: not placed yet
  std::size_t placed = 0;
  for (std::size_t first = 0; first < count; ++first)
    for (std::size_t row = first; row < count && place[row] == count; row = usual[row]) place[row] = placed++;
  return place;
}

// Moves each row to rows[place[row]], in place, and points every step at its
// target's new place.
void Program::place_rows(std::vector<Row>& rows, const std::vector<std::size_t>& place) {
  const Row* const base = rows.data();
  for (Row& steps : rows)
    for (const Row*& next : steps.next)
      if (next != nullptr) next = base + place[static_cast<std::size_t>(next - base)];
  // Each cycle of the permutation is closed by swapping its rows round it.
  std::vector<std::size_t> where = place;
  for (std::size_t row = 0; row < rows.size(); ++row)
    while (where[row] != row) {
      const std::size_t to = where[row];
      std::swap(rows[row], rows[to]);
      std::swap(where[row], where[to]);
    }
}

// The longest range of codes whose steps make the same calls, consume and stay in
// `row` (note [staying in a row]); at most 255 codes, so that its span fits a byte.
Program::StayRange Program::stay_range(const Row& row) {
  auto stays = [&row](std::size_t code) {
    return row.next[code] == &row && row.then[code] == static_cast<std::uint8_t>(Then::Consume);
  };
  std::size_t best_lo = 0;
  std::size_t best_span = 0;
  for (std::size_t lo = 0; lo < 256;) {
    std::size_t hi = lo;
    while (hi < 256 && hi - lo < 255 && stays(hi) && row.calls[hi] == row.calls[lo]) ++hi;
    if (hi - lo > best_span) {
      best_lo = lo;
      best_span = hi - lo;
    }
    lo = hi > lo ? hi : lo + 1;
  }
  return StayRange{static_cast<unsigned char>(best_lo), static_cast<unsigned char>(best_span)};
}

Program::Program(const TransitionTable& table, std::span<const void* const> direct) : direct_(direct.data()) {
  auto code = std::make_shared<Code>();
  const std::size_t rows = table.rows.size();
  code->rows.resize(rows);
  code->callees = table.callees;

  // Call lists are shared where equal; the previous column's is checked first,
  // since neighbouring columns mostly lead the same way. The empty list comes
  // first, at 0; the steps hold it as null.
  std::map<std::vector<const CalleeBase*>, std::size_t> lists{{{}, 0}};
  code->calls.push_back(Call{nullptr, nullptr, kEndOfList});
  std::vector<std::size_t> list_of(rows * kRowWidth, 0);

  // A callee's number (note [call numbers]), without kLastCall. `direct` holds the
  // Handler types, then the CharHandler types, so an index past kFirstDirect is
  // the number.
  auto number = [direct](const CalleeBase* callee) {
    const std::size_t place = direct_place(*callee, direct);
    return place == kNotDirect ? kThroughThunk : kFirstDirect + static_cast<unsigned>(place);
  };

  FusedStep chain;
  for (std::size_t row = 0; row < rows; ++row) {
    // A run never reads the rows of the exits, since it ends on entering them, and
    // no step leads to them; their steps stay empty.
    if (is_exit(static_cast<int>(row))) continue;
    Row& steps = code->rows[row];
    std::vector<const CalleeBase*> previous_calls;
    std::size_t previous_list = 0;
    for (int symbol = 0; symbol < kRowWidth; ++symbol) {
      fuse_step(table, row, symbol, chain);
      const auto column = static_cast<std::size_t>(symbol);
      const bool goes_on = chain.then == Then::Consume || chain.then == Then::Stay;
      steps.next[column] = goes_on ? code->rows.data() + chain.next : nullptr;
      const bool ends = !goes_on;
      steps.then[column] = static_cast<std::uint8_t>(static_cast<unsigned>(chain.then) |
                                                      (ends && chain.consumes ? kEndsConsumed : 0u));
      if (chain.calls != previous_calls) {
        auto [it, fresh] = lists.try_emplace(chain.calls, code->calls.size());
        if (fresh) {
          for (const CalleeBase* callee : chain.calls)
            code->calls.push_back(Call{callee->step, callee, number(callee)});
          if (!chain.calls.empty()) code->calls.back().number |= kLastCall;
          code->calls.push_back(Call{nullptr, nullptr, kEndOfList});
          code->call_count += chain.calls.size();
        }
        previous_calls = chain.calls;
        previous_list = it->second;
      }
      list_of[row * kRowWidth + column] = previous_list;
    }
  }
  // `calls` is complete: its addresses hold from here on.
  for (std::size_t row = 0; row < rows; ++row) {
    Row& steps = code->rows[row];
    for (std::size_t column = 0; column < kRowWidth; ++column) {
      const std::size_t list = list_of[row * kRowWidth + column];
      steps.calls[column] = list == 0 ? nullptr : code->calls.data() + list;
    }
    steps.stay = stay_range(steps);
    for (std::size_t symbol = steps.stay.lo; symbol < steps.stay.lo + steps.stay.span; ++symbol)
      steps.then[symbol] |= kStays;
  }

  // note [successor follows]
  const std::vector<std::size_t> place = placement(code->rows);
  place_rows(code->rows, place);
  for (Row& steps : code->rows)
    for (std::size_t column = 0; column < kRowWidth; ++column)
      if (steps.next[column] == &steps + 1) steps.then[column] |= kFollows;

  if (rows > 0) start_ = &code->rows[place[0]];
  code_ = std::move(code);
}

std::size_t Program::rows() const noexcept { return code_->rows.size(); }
std::size_t Program::fused_calls() const noexcept { return code_->call_count; }

}  // namespace tabparse
