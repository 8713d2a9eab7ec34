#include "engine/emit/emit_data.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/error.h"

namespace tabparse::detail::emit_data {

namespace {

using emit_plan::Group;
using generated::kAnyKey;
using generated::kBaseLink;
using generated::kDenseKey;
using generated::step_how;
using emit_plan::Plan;
using emit_plan::RowPlan;

// Numbers the distinct steps and call lists as they are first met. The rows
// listed in full have their cells (DataRows::cell_of) before kDenseFrom is known.
class Steps {
 public:
  Steps(const Plan& plan, DataRows& data) : data_(data) {
    data_.chains.emplace_back();
    for (std::size_t row : plan.row_order) place_.emplace(row, static_cast<std::uint32_t>(place_.size()));
  }

  std::uint32_t operator()(const FusedStep& step) {
    const auto key = std::make_tuple(step.then, step.next, step.calls, step.consumes);
    const auto [it, added] = number_.try_emplace(key, static_cast<std::uint32_t>(data_.next.size()));
    if (!added) return it->second;
    const bool on = goes_on(step.then);
    const bool advance = step.then == Then::Advance || (!on && step.consumes);
    const auto place = on ? place_.find(step.next) : place_.end();
    const auto dense = on ? data_.cell_of.find(step.next) : data_.cell_of.end();
    data_.next.push_back(static_cast<std::uint32_t>(on ? step.next : 0));
    data_.go.push_back(place != place_.end() ? place->second : dense != data_.cell_of.end() ? dense->second : 0);
    data_.how.push_back(
        step_how(step.then, advance, place != place_.end(), dense != data_.cell_of.end(), chain(step.calls)));
    return it->second;
  }

 private:
  std::uint32_t chain(const std::vector<const CalleeBase*>& calls) {
    if (calls.empty()) return 0;
    const auto [it, added] = chain_.try_emplace(calls, static_cast<std::uint32_t>(data_.chains.size()));
    if (added) data_.chains.push_back(calls);
    return it->second;
  }

  DataRows& data_;
  std::map<std::tuple<Then, std::size_t, std::vector<const CalleeBase*>, bool>, std::uint32_t> number_;
  std::map<std::vector<const CalleeBase*>, std::uint32_t> chain_;
  std::map<std::size_t, std::uint32_t> place_;  // of each row of code, in the order written
};

// The class of the sparse row `at` whose step consumes, calls nothing and leads
// to row at + 1, another sparse row; `none` if it has none.
std::uint32_t follow_class(const Plan& plan, std::size_t at, const RowPlan& p, std::uint32_t none) {
  const auto next = plan.text_rows.find(at + 1);
  if (next == plan.text_rows.end() || !next->second.data || next->second.dense) return none;
  for (std::size_t c = 0; c < p.group_of.size(); ++c) {
    const FusedStep& step = *p.groups[static_cast<std::size_t>(p.group_of[c])].step;
    if (step.then == Then::Advance && step.calls.empty() && step.next == at + 1) return static_cast<std::uint32_t>(c);
  }
  return none;
}

std::string numbers(const char* type, const char* name, const std::vector<std::uint32_t>& values) {
  std::string out = std::string("  static constexpr ") + type + " " + name + "[] = {";
  std::size_t line = 100;
  for (std::uint32_t value : values) {
    const std::string text = std::to_string(value) + ",";
    if (line + text.size() > 100) {
      out += "\n     ";
      line = 5;
    }
    out += text;
    line += text.size();
  }
  return out + "\n  };\n";
}

}  // namespace

DataRows data_rows(const Plan& plan, std::size_t rows) {
  if (rows >= kBaseLink) throw InvalidArgument("a table of " + std::to_string(rows) + " rows is too large to emit");
  DataRows data;
  const std::size_t width = plan.classes.end_class();
  for (const auto& [at, p] : plan.text_rows) {
    if (!p.dense) continue;
    data.cell_of.emplace(at, static_cast<std::uint32_t>(data.dense_rows.size() * width));
    data.dense_rows.push_back(static_cast<std::uint32_t>(at));
  }
  Steps step_of(plan, data);
  data.first.assign(rows + 1, 0);
  std::size_t row = 0;
  for (const auto& [at, p] : plan.text_rows) {
    for (; row <= at; ++row) data.first[row] = static_cast<std::uint32_t>(data.key.size());
    // Every row, even one whose code tests every group: a row of data may have
    // it as its base.
    data.has_rows = true;
    if (p.dense) {
      data.key.push_back(kDenseKey);
      data.to.push_back(data.cell_of.at(at));  // kDenseFrom is added below
      for (std::size_t c = 0; c < width; ++c)
        data.dense.push_back(step_of(*p.groups[static_cast<std::size_t>(p.group_of[c])].step));
      continue;
    }
    const std::size_t rest = p.base != kNoBase ? p.groups.size() : widest_group(p);
    for (std::size_t c = 0; c < width; ++c) {
      const auto g = static_cast<std::size_t>(p.group_of[c]);
      if (p.base != kNoBase ? !p.differs[c] : g == rest) continue;
      data.key.push_back(static_cast<std::uint32_t>(c));
      data.to.push_back(step_of(*p.groups[g].step));
    }
    data.key.push_back(kAnyKey);
    data.to.push_back(p.base != kNoBase ? kBaseLink + static_cast<std::uint32_t>(p.base)
                                        : step_of(*p.groups[rest].step));
  }
  for (; row <= rows; ++row) data.first[row] = static_cast<std::uint32_t>(data.key.size());
  const auto none = static_cast<std::uint32_t>(width);
  bool follows = false;
  std::vector<std::uint32_t> follow(rows, none);
  for (const auto& [at, p] : plan.text_rows) {
    if (!p.data || p.dense) continue;
    follow[at] = follow_class(plan, at, p, none);
    follows = follows || follow[at] != none;
  }
  if (follows) data.follow = std::move(follow);
  for (const auto& [at, step] : plan.end_rows) {
    data.end_row.push_back(static_cast<std::uint32_t>(at));
    data.end_to.push_back(step_of(step));
  }
  // The places of the rows of code that some step leads to, in the order written.
  std::vector<std::uint32_t> place_of(plan.row_order.size(), 0);
  for (std::size_t step = 0; step < data.go.size(); ++step)
    if (generated::to_code(data.how[step])) place_of[data.go[step]] = 1;
  for (std::size_t place = 0; place < place_of.size(); ++place) {
    if (place_of[place] == 0) continue;
    place_of[place] = static_cast<std::uint32_t>(data.code_rows.size());
    data.code_rows.push_back(plan.row_order[place]);
  }
  for (std::size_t step = 0; step < data.go.size(); ++step)
    if (generated::to_code(data.how[step])) data.go[step] = place_of[data.go[step]];
  // Every step numbered, the cells of the rows in full are told from steps by
  // being at least their count.
  data.dense_from = static_cast<std::uint32_t>(data.next.size());
  if (data.cell_of.empty()) return data;
  for (auto& [at, cell] : data.cell_of) cell += data.dense_from;
  // Past the cells by a row's width: the loop takes a cell of d + width for a
  // move to the row listed next, which past the last row must mean no other.
  data.rows_from = data.dense_from + static_cast<std::uint32_t>(data.dense.size() + width);
  for (std::uint32_t& cell : data.dense) {
    if (data.how[cell] == step_how(Then::Advance, true, false, true, 0))
      cell = data.dense_from + data.go[cell];
    else if (data.how[cell] == generated::kPlainStep)
      cell = data.rows_from + data.next[cell];
  }
  for (std::size_t i = 0; i < data.key.size(); ++i)
    if (data.key[i] == kDenseKey) data.to[i] += data.dense_from;
  for (std::size_t step = 0; step < data.go.size(); ++step)
    if (generated::to_dense(data.how[step])) data.go[step] += data.dense_from;
  return data;
}

std::string write_arrays(const DataRows& data) {
  std::string out;
  if (data.has_rows) {
    out += numbers("std::uint32_t", "kDataFirst", data.first);
    out += numbers("std::uint16_t", "kDataKey", data.key);
    out += numbers("std::uint32_t", "kDataTo", data.to);
    if (!data.dense.empty()) {
      out += "  static constexpr std::uint32_t kDenseFrom = " + std::to_string(data.dense_from) + ";\n";
      // Two bytes a cell where every cell fits: the rows in full then take half
      // the cache lines.
      const bool halves = *std::max_element(data.dense.begin(), data.dense.end()) <= 0xFFFF;
      out += numbers(halves ? "std::uint16_t" : "std::uint32_t", "kDataDense", data.dense);
      out += numbers("std::uint32_t", "kDenseRow", data.dense_rows);
    }
    if (!data.follow.empty()) {
      const bool bytes = *std::max_element(data.follow.begin(), data.follow.end()) <= 0xFF;
      out += numbers(bytes ? "std::uint8_t" : "std::uint16_t", "kDataFollow", data.follow);
    }
  }
  out += numbers("std::uint32_t", "kDataNext", data.next);
  out += numbers("std::uint32_t", "kDataGo", data.go);
  out += numbers("std::uint32_t", "kDataHow", data.how);
  // By row where that is shorter: a large grammar's run can stop in nearly any row.
  const std::size_t by_row = data.end_row.empty() ? 0 : data.end_row.back() + 1;
  if (by_row < 2 * data.end_row.size()) {
    std::vector<std::uint32_t> end_to(by_row, static_cast<std::uint32_t>(data.how.size()));
    for (std::size_t i = 0; i < data.end_row.size(); ++i) end_to[data.end_row[i]] = data.end_to[i];
    return out + numbers("std::uint32_t", "kEndTo", end_to);
  }
  out += numbers("std::uint32_t", "kEndRow", data.end_row);
  out += numbers("std::uint32_t", "kEndTo", data.end_to);
  return out;
}

}  // namespace tabparse::detail::emit_data
