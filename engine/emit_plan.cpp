#include "engine/emit_plan.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/error.h"

namespace tabparse::emit_plan {

namespace {

// A fused step with `next` cleared where it means nothing, so equal steps compare equal.
FusedStep fused(const TransitionTable& table, std::size_t row, int symbol, FusedStep& scratch) {
  fuse_step(table, row, symbol, scratch);
  FusedStep step = scratch;
  if (!goes_on(step.then)) step.next = 0;
  return step;
}

// Steps that reach an exit with and without consuming their symbol differ: a run
// in pieces reports where it stopped.
bool same(const FusedStep& a, const FusedStep& b) {
  return a.then == b.then && a.next == b.next && a.calls == b.calls && a.consumes == b.consumes;
}

RowPlan plan_row(const TransitionTable& table, std::size_t row, FusedStep& scratch) {
  RowPlan plan;
  for (int code = 0; code < 256; ++code) {
    FusedStep step = fused(table, row, code, scratch);
    int group = -1;
    for (std::size_t g = 0; g < plan.groups.size(); ++g)
      if (same(plan.groups[g].step, step)) {
        group = static_cast<int>(g);
        break;
      }
    if (group < 0) {
      group = static_cast<int>(plan.groups.size());
      plan.groups.push_back(Group{std::move(step), {}, 0, 0});
    }
    Group& g = plan.groups[static_cast<std::size_t>(group)];
    if (!g.ranges.empty() && g.ranges.back().second == code - 1)
      g.ranges.back().second = code;
    else
      g.ranges.emplace_back(code, code);
    ++g.codes;
    plan.group_of[static_cast<std::size_t>(code)] = group;
  }
  return plan;
}

// note [endless runs] in emit.h
[[noreturn]] void endless(std::size_t row, int symbol) {
  throw MalformedGrammar(static_cast<int>(row), symbol,
                         symbol == kEndOfInput
                             ? "at the end of the text a run here goes round a cycle of steps that call no handler, "
                               "for ever"
                             : "a run here goes round a cycle of steps that consume nothing and call no handler, "
                               "for ever");
}

// Every row that a run can enter, with text ahead or at the end of the text.
Plan plan_rows(const TransitionTable& table) {
  Plan plan;
  FusedStep scratch;
  std::vector<std::size_t> text_queue{0};
  std::vector<std::size_t> end_queue;
  auto enter_text = [&](std::size_t row) {
    if (!plan.text_rows.contains(row)) {
      plan.text_rows.emplace(row, RowPlan{});
      text_queue.push_back(row);
    }
  };
  auto enter_end = [&](std::size_t row) {
    if (!plan.end_rows.contains(row)) {
      plan.end_rows.emplace(row, fused(table, row, kEndOfInput, scratch));
      end_queue.push_back(row);
    }
  };
  plan.text_rows.emplace(0, RowPlan{});
  while (!text_queue.empty()) {
    const std::size_t row = text_queue.back();
    text_queue.pop_back();
    RowPlan& row_plan = plan.text_rows[row] = plan_row(table, row, scratch);
    for (const Group& g : row_plan.groups) {
      if (g.step.then == Then::Stay && g.step.calls.empty()) endless(row, g.ranges.front().first);
      if (goes_on(g.step.then)) enter_text(g.step.next);
    }
    enter_end(row);
  }
  while (!end_queue.empty()) {
    const std::size_t row = end_queue.back();
    end_queue.pop_back();
    const FusedStep& step = plan.end_rows[row];
    if (goes_on(step.then)) enter_end(step.next);
  }
  // At the end of the text each row has one step, so the rows form chains that
  // end in an exit or in a cycle; a cycle without calls would never end.
  enum : std::uint8_t { kOpen, kOnPath, kDone };
  std::map<std::size_t, std::uint8_t> mark;
  for (const auto& [first, unused] : plan.end_rows) {
    std::vector<std::size_t> path;
    std::size_t row = first;
    for (;;) {
      std::uint8_t& m = mark[row];
      if (m == kDone) break;
      if (m == kOnPath) {
        const auto cycle = std::find(path.begin(), path.end(), row);
        if (std::all_of(cycle, path.end(), [&](std::size_t r) { return plan.end_rows[r].calls.empty(); }))
          endless(row, kEndOfInput);
        break;
      }
      m = kOnPath;
      path.push_back(row);
      const FusedStep& step = plan.end_rows[row];
      if (!goes_on(step.then)) break;
      row = step.next;
    }
    for (std::size_t r : path) mark[r] = kDone;
  }
  return plan;
}

// Counts the groups that a run over `profile` takes, without calling any handler.
// After an exit the run starts again at row 0, a byte further on if the exit came
// without any byte consumed.
void count_profile(Plan& plan, std::string_view profile, std::size_t rows) {
  std::size_t row = 0;
  std::size_t idle = 0;  // steps in a row that consumed nothing
  bool consumed_since_start = false;
  for (std::size_t at = 0; at < profile.size();) {
    RowPlan& row_plan = plan.text_rows.at(row);
    Group& g = row_plan.groups[static_cast<std::size_t>(
        row_plan.group_of[static_cast<unsigned char>(profile[at])])];
    ++g.taken;
    if (g.step.then == Then::Consume) {
      ++at;
      idle = 0;
      consumed_since_start = true;
      row = g.step.next;
    } else if (g.step.then == Then::Stay && ++idle <= rows) {
      row = g.step.next;
    } else {
      if (!consumed_since_start) ++at;
      row = 0;
      idle = 0;
      consumed_since_start = false;
    }
  }
}

// The order of a row's tests (note [generated rows]): the groups most often taken
// first, those of fewer ranges first among equals and among the rarely taken; the last group is tested by no
// test. Of the groups that consume and stay in the row, the one most often taken
// becomes the row's stay loop.
void order_tests(std::size_t row, RowPlan& plan) {
  // Groups taken less than once in a thousand entries count as never taken, so
  // that the last, untested group is a wide one such as a failure's.
  std::uint64_t entries = 0;
  for (const Group& g : plan.groups) entries += g.taken;
  auto taken = [&](const Group& g) { return g.taken * 1000 < entries ? 0 : -static_cast<std::int64_t>(g.taken); };
  auto before = [&](int a, int b) {
    const Group& x = plan.groups[static_cast<std::size_t>(a)];
    const Group& y = plan.groups[static_cast<std::size_t>(b)];
    return std::make_tuple(taken(x), x.ranges.size(), x.ranges.front().first) <
           std::make_tuple(taken(y), y.ranges.size(), y.ranges.front().first);
  };
  for (std::size_t g = 0; g < plan.groups.size(); ++g) {
    const FusedStep& step = plan.groups[g].step;
    if (step.then != Then::Consume || step.next != row) continue;
    const auto group = static_cast<int>(g);
    const Group& x = plan.groups[g];
    if (plan.stay < 0) {
      plan.stay = group;
    } else {
      const Group& y = plan.groups[static_cast<std::size_t>(plan.stay)];
      if (std::make_tuple(x.taken, x.codes) > std::make_tuple(y.taken, y.codes)) plan.stay = group;
    }
  }
  for (std::size_t g = 0; g < plan.groups.size(); ++g) plan.order.push_back(static_cast<int>(g));
  std::sort(plan.order.begin(), plan.order.end(), before);
}

}  // namespace

Plan plan_table(const TransitionTable& table, std::string_view profile) {
  Plan plan = plan_rows(table);
  count_profile(plan, profile, table.rows.size());
  for (auto& [row, row_plan] : plan.text_rows) order_tests(row, row_plan);
  return plan;
}

std::vector<std::size_t> row_order(const Plan& plan) {
  std::vector<std::size_t> order;
  std::set<std::size_t> written;
  for (const auto& [first, unused] : plan.text_rows) {
    for (std::size_t row = first; !written.contains(row);) {
      written.insert(row);
      order.push_back(row);
      const RowPlan& p = plan.text_rows.at(row);
      std::size_t next = row;
      for (int g : p.order) {
        const FusedStep& step = p.groups[static_cast<std::size_t>(g)].step;
        if (goes_on(step.then) && step.next != row) {
          next = step.next;
          break;
        }
      }
      if (next == row) break;
    }
  }
  return order;
}

}  // namespace tabparse::emit_plan
