/*
 * Flattens planned rows into integer arrays and prints them as C++ source. data_rows walks the
 * text rows in ascending order, lists each one's exceptions by class and closes it with a
 * catch-all entry, then adds the end rows. Both passes share one Steps object, so equal steps get
 * the same index into `next` and `how`. write_arrays spells out the finished arrays.
 */
#include "engine/emit_data.h"

#include <map>
#include <tuple>

#include "engine/error.h"

namespace tabparse::emit_data {

namespace {

using emit_plan::Group;
using emit_plan::Plan;
using emit_plan::RowPlan;

// Numbers the distinct steps and call lists as they are first met.
class Steps {
 public:
  // Chain 0 is the empty call list, so the 0 that chain() returns for no calls names a real entry.
  Steps(const Plan& plan, DataRows& data) : plan_(plan), data_(data) { data_.chains.emplace_back(); }

  std::uint32_t operator()(const FusedStep& step) {
    const auto key = std::make_tuple(step.then, step.next, step.calls, step.consumes);
    // The new number is the size of `next`, so `next` and `how` must each grow by exactly one
    // entry per new step.
    const auto [it, added] = number_.try_emplace(key, static_cast<std::uint32_t>(data_.next.size()));
    if (!added) return it->second;
    const bool advance = step.then == Then::Consume || (!goes_on(step.then) && step.consumes);
    const auto row = plan_.text_rows.find(step.next);
    const bool to_code = goes_on(step.then) && row != plan_.text_rows.end() && !row->second.data;
    data_.next.push_back(static_cast<std::uint32_t>(goes_on(step.then) ? step.next : 0));
    // Packs `then` in bits 0 to 2, advance in bit 3, to_code in bit 4 and the chain from bit 5 up.
    // Chain 2 with advance set and to_code clear adds 64 + 8 = 72 to the value of `then`, which
    // must stay below 8.
    data_.how.push_back(static_cast<std::uint32_t>(step.then) | std::uint32_t{advance} << 3 |
                        std::uint32_t{to_code} << 4 | chain(step.calls) << 5);
    return it->second;
  }

 private:
  std::uint32_t chain(const std::vector<const CalleeBase*>& calls) {
    if (calls.empty()) return 0;
    const auto [it, added] = chain_.try_emplace(calls, static_cast<std::uint32_t>(data_.chains.size()));
    if (added) data_.chains.push_back(calls);
    return it->second;
  }

  const Plan& plan_;
  DataRows& data_;
  // Call lists compare by callee address and order, so the same callees in another order form
  // another chain.
  std::map<std::tuple<Then, std::size_t, std::vector<const CalleeBase*>, bool>, std::uint32_t> number_;
  std::map<std::vector<const CalleeBase*>, std::uint32_t> chain_;
};

// The group that most classes of a row without a base fall in, the first on a
// tie: its step is the row's last entry, and only the other classes are listed.
std::size_t widest(const RowPlan& p) {
  std::size_t best = 0;
  for (std::size_t g = 1; g < p.groups.size(); ++g)
    if (p.groups[g].class_count > p.groups[best].class_count) best = g;
  return best;
}

std::string numbers(const char* type, const char* name, const std::vector<std::uint32_t>& values) {
  std::string out = std::string("  static constexpr ") + type + " " + name + "[] = {";
  // Starting at the limit makes the first value open an indented line.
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
  Steps step_of(plan, data);
  data.first.assign(rows + 1, 0);
  const std::size_t width = plan.classes.end_class();
  std::size_t row = 0;
  for (const auto& [at, p] : plan.text_rows) {
    // Rows missing from the plan get an empty range: with text rows 0 and 3, and four entries in
    // row 0, `first` begins 0, 4, 4, 4.
    for (; row <= at; ++row) data.first[row] = static_cast<std::uint32_t>(data.key.size());
    // Every row, even one whose code tests every group: a row of data may have
    // it as its base.
    data.has_rows = true;
    const std::size_t rest = p.base != kNoBase ? p.groups.size() : widest(p);
    for (std::size_t c = 0; c < width; ++c) {
      const auto g = static_cast<std::size_t>(p.group_of[c]);
      if (p.base != kNoBase ? !p.differs[c] : g == rest) continue;
      data.key.push_back(static_cast<std::uint32_t>(c));
      data.to.push_back(step_of(p.groups[g].step));
    }
    // This entry must come last, since it matches whatever the listed classes did not.
    data.key.push_back(kAnyClass);
    data.to.push_back(p.base != kNoBase ? kBaseLink + static_cast<std::uint32_t>(p.base)
                                        : step_of(p.groups[rest].step));
  }
  // Fills the trailing rows and first[rows], so that row r always ends at first[r + 1].
  for (; row <= rows; ++row) data.first[row] = static_cast<std::uint32_t>(data.key.size());
  for (const auto& [at, step] : plan.end_rows) {
    data.end_row.push_back(static_cast<std::uint32_t>(at));
    data.end_to.push_back(step_of(step));
  }
  return data;
}

std::string write_arrays(const DataRows& data) {
  std::string out;
  if (data.has_rows) {
    out += numbers("std::uint32_t", "kDataFirst", data.first);
    // Keys are printed as 16-bit values, so each must fit; a larger constant in the braces would
    // not compile.
    out += numbers("std::uint16_t", "kDataKey", data.key);
    out += numbers("std::uint32_t", "kDataTo", data.to);
  }
  out += numbers("std::uint32_t", "kDataNext", data.next);
  out += numbers("std::uint32_t", "kDataHow", data.how);
  out += numbers("std::uint32_t", "kEndRow", data.end_row);
  out += numbers("std::uint32_t", "kEndTo", data.end_to);
  return out;
}

}  // namespace tabparse::emit_data
