#include "engine/emit/emit_plan.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/error.h"
#include "engine/run/layout.h"
#include "engine/text/code_ranges.h"
#include "engine/text/step_text.h"

namespace tabparse::emit_plan {

namespace {

// A fused step with `next` cleared where it means nothing, so equal steps compare equal.
FusedStep fused(const CompactTable& table, std::size_t row, std::size_t c, FusedStep& scratch) {
  fuse_step(table, row, c, scratch);
  FusedStep step = scratch;
  if (!goes_on(step.then)) step.next = 0;
  return step;
}

// Steps that reach an exit with and without consuming their symbol differ: a run
// in pieces reports where it stopped.
bool same(const FusedStep& a, const FusedStep& b) {
  return a.then == b.then && a.next == b.next && a.calls == b.calls && a.consumes == b.consumes;
}

// Fills each group's classes and ranges.
void describe(RowPlan& plan, const std::vector<std::vector<CodeRange>>& of_class) {
  for (Group& g : plan.groups) g.classes.clear();
  for (std::size_t c = 0; c < plan.group_of.size(); ++c)
    plan.groups[static_cast<std::size_t>(plan.group_of[c])].classes.push_back(c);
  for (Group& g : plan.groups) {
    std::vector<CodeRange> ranges;
    for (std::size_t c : g.classes) ranges.insert(ranges.end(), of_class[c].begin(), of_class[c].end());
    g.ranges = joined(std::move(ranges));
  }
}

// What plan_row reuses from row to row, so that a plan of hundreds of thousands
// of rows allocates little more than the groups it keeps.
struct RowScratch {
  std::vector<FusedStep> steps;      // of each class
  std::vector<std::size_t> leaders;  // of each group, its first class
};

RowPlan plan_row(const CompactTable& table, std::size_t row, RowScratch& scratch) {
  RowPlan plan;
  const SymbolClasses& classes = table.classes();
  const std::size_t width = classes.end_class();
  scratch.steps.resize(width);
  scratch.leaders.clear();
  plan.group_of.assign(width, -1);
  for (std::size_t c = 0; c < width; ++c) {
    FusedStep& step = scratch.steps[c];
    fuse_step(table, row, c, step);
    if (!goes_on(step.then)) step.next = 0;  // as fused() leaves it, so equal steps compare equal
    std::size_t g = 0;
    while (g < scratch.leaders.size() && !same(scratch.steps[scratch.leaders[g]], step)) ++g;
    if (g == scratch.leaders.size()) scratch.leaders.push_back(c);
    plan.group_of[c] = static_cast<int>(g);
  }
  plan.groups.resize(scratch.leaders.size());
  for (std::size_t g = 0; g < plan.groups.size(); ++g) plan.groups[g].step = scratch.steps[scratch.leaders[g]];
  // What ordering the tests needs of the groups' classes and ranges, counted
  // without them: a range is a longest run of codes of one group.
  for (std::size_t c = 0; c < width; ++c) ++plan.groups[static_cast<std::size_t>(plan.group_of[c])].class_count;
  int before = -1;
  for (int code = 0; code < 256; ++code) {
    const int g = plan.group_of[classes.of_byte[static_cast<std::size_t>(code)]];
    Group& group = plan.groups[static_cast<std::size_t>(g)];
    if (group.codes == 0) group.first_code = code;
    ++group.codes;
    if (g != before) ++group.range_count;
    before = g;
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
Plan plan_rows(const CompactTable& table) {
  Plan plan;
  plan.classes = table.classes();
  RowScratch row_scratch;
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
      plan.end_rows.emplace(row, fused(table, row, plan.classes.end_class(), scratch));
      end_queue.push_back(row);
    }
  };
  plan.text_rows.emplace(0, RowPlan{});
  while (!text_queue.empty()) {
    const std::size_t row = text_queue.back();
    text_queue.pop_back();
    RowPlan& row_plan = plan.text_rows[row] = plan_row(table, row, row_scratch);
    for (const Group& g : row_plan.groups) {
      if (g.step.then == Then::Stay && g.step.calls.empty()) endless(row, g.first_code);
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

// A guess at each step's group from its row and the kHistory bytes before it: the
// group last taken after the same row and bytes, kept in a table of fixed size, as
// a processor's branch predictor keeps one (note [code or table] in emit_plan.h).
class Foresight {
 public:
  explicit Foresight(std::string_view text) : text_(text), slots_(std::size_t{1} << kSlotBits) {}

  // Whether the guess for the step at `row` before the byte at `at` is `group`;
  // then remembers `group` as the guess there. `at` never goes back.
  bool foresees(std::size_t row, std::size_t at, int group) {
    for (; hashed_ < at; ++hashed_) {
      window_ = window_ * kFactor + static_cast<unsigned char>(text_[hashed_]);
      if (hashed_ >= kHistory) window_ -= kDropped * static_cast<unsigned char>(text_[hashed_ - kHistory]);
    }
    const std::uint64_t key = (window_ ^ (row * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    Slot& slot = slots_[key >> (64 - kSlotBits)];
    const auto tag = static_cast<std::uint32_t>(key);
    const bool hit = slot.tag == tag && slot.group == group;
    slot = Slot{tag, group};
    return hit;
  }

 private:
  static constexpr std::size_t kHistory = 16;
  static constexpr int kSlotBits = 16;
  static constexpr std::uint64_t kFactor = 0x100000001B3ULL;
  // kFactor to the power kHistory: what the byte leaving the window weighs.
  static constexpr std::uint64_t kDropped = [] {
    std::uint64_t f = 1;
    for (std::size_t i = 0; i < kHistory; ++i) f *= kFactor;
    return f;
  }();
  struct Slot {
    std::uint32_t tag = 0;
    int group = -1;
  };

  std::string_view text_;
  std::vector<Slot> slots_;
  std::uint64_t window_ = 0;  // a hash of the kHistory bytes before hashed_
  std::size_t hashed_ = 0;
};

// Counts the groups that a run over `profile` takes, and in a large plan the steps
// of each row that Foresight foresaw (only a large plan chooses rows of data),
// without calling any handler. After an exit the run starts again at row 0, a
// byte further on if the exit came without any byte consumed.
void count_profile(Plan& plan, std::string_view profile, std::size_t rows) {
  std::optional<Foresight> foresight;
  if (plan.large) {
    foresight.emplace(profile);
    plan.foreseen.assign(rows, 0);
  }
  std::size_t row = 0;
  std::size_t idle = 0;  // steps in a row that consumed nothing
  bool consumed_since_start = false;
  for (std::size_t at = 0; at < profile.size();) {
    RowPlan& row_plan = plan.text_rows.at(row);
    const std::size_t c = plan.classes.of_byte[static_cast<unsigned char>(profile[at])];
    const int group = row_plan.group_of[c];
    Group& g = row_plan.groups[static_cast<std::size_t>(group)];
    ++g.taken;
    if (foresight && foresight->foresees(row, at, group)) ++plan.foreseen[row];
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

// The weight of a group for the layout decisions: the profile's count first, its
// codes among equals and where there is no profile.
std::uint64_t weight(const Group& g) { return g.taken * 512 + g.codes; }

// The order of a row's tests (note [generated rows]): the groups most often taken
// first, those of fewer ranges first among equals and among the rarely taken; the
// last group is tested by no test. Of the groups that consume and stay in the
// row, layout::stay_choice picks the row's stay loop.
void order_tests(std::size_t row, RowPlan& plan) {
  // Groups taken less than once in a thousand entries count as never taken, so
  // that the last, untested group is a wide one such as a failure's.
  std::uint64_t entries = 0;
  for (const Group& g : plan.groups) entries += g.taken;
  auto taken = [&](const Group& g) { return g.taken * 1000 < entries ? 0 : -static_cast<std::int64_t>(g.taken); };
  auto before = [&](int a, int b) {
    const Group& x = plan.groups[static_cast<std::size_t>(a)];
    const Group& y = plan.groups[static_cast<std::size_t>(b)];
    return std::make_tuple(taken(x), x.range_count, x.first_code) <
           std::make_tuple(taken(y), y.range_count, y.first_code);
  };
  std::vector<layout::StayWay> ways;
  std::vector<int> way_group;
  for (std::size_t g = 0; g < plan.groups.size(); ++g) {
    const Group& x = plan.groups[g];
    if (x.step.then != Then::Consume || x.step.next != row) continue;
    ways.push_back(layout::StayWay{x.taken, x.codes});
    way_group.push_back(static_cast<int>(g));
  }
  const std::size_t stay = layout::stay_choice(ways);
  if (stay < ways.size()) plan.stay = way_group[stay];
  for (std::size_t g = 0; g < plan.groups.size(); ++g) plan.order.push_back(static_cast<int>(g));
  std::sort(plan.order.begin(), plan.order.end(), before);
  plan.coded = plan.order.size();
}

// The rows written as code in the order written: runs of usual successors
// (layout::placement), weighted by the profile's counts.
std::vector<std::size_t> order_rows(const Plan& plan, std::size_t rows) {
  std::vector<std::size_t> usual(rows, rows);
  std::vector<bool> unreached(rows, true);
  std::vector<std::uint64_t> votes(rows, 0);
  std::vector<layout::Lead> leads;
  std::size_t written = 0;
  for (const auto& [row, p] : plan.text_rows) {
    if (p.data) continue;
    ++written;
    unreached[row] = false;
    leads.clear();
    for (const Group& g : p.groups)
      if (g.step.then == Then::Consume) leads.push_back(layout::Lead{g.step.next, weight(g)});
    usual[row] = layout::usual_successor(row, leads, votes, rows);
  }
  const std::vector<std::size_t> place = layout::placement(usual, unreached);
  std::vector<std::size_t> order(written);
  for (const auto& [row, p] : plan.text_rows)
    if (!p.data) order[place[row]] = row;
  return order;
}

// In a large plan, a row's data goes on to that of at most this many other rows
// before one that lists every class of its own.
constexpr std::size_t kBaseDepth = 4;

// Without a profile, a large plan's row of code tests this many of its groups and
// leaves the others to its data.
constexpr std::size_t kFewestTests = 4;

// In a large plan, the most steps that the rows of data listed in full hold
// together (note [rows as data] in emit_plan.h).
constexpr std::size_t kDenseSteps = std::size_t{1} << 18;

// Whether a row that a profile takes `taken` times runs faster as code than as
// a row of data listed in full (note [code or table] in emit_plan.h): its usual
// group, or Foresight's guess, is right at least three steps in four, or its
// steps call handlers in at least one in four.
bool pays_as_code(const RowPlan& p, std::uint64_t taken, std::uint64_t foreseen) {
  std::uint64_t usual = foreseen;
  std::uint64_t calling = 0;
  for (const Group& g : p.groups) {
    usual = std::max(usual, g.taken);
    if (!g.step.calls.empty()) calling += g.taken;
  }
  return usual * 4 >= taken * 3 || calling * 4 >= taken;
}

// note [wide stays] in emit_plan.h: the most ranges a wide stay loop tests, and
// the fewest bytes its runs average in the profile.
constexpr std::size_t kWideRanges = 4;
constexpr std::uint64_t kWideRun = 16;

bool stays_wide(const RowPlan& p) {
  if (p.stay < 0) return false;
  const Group& stay = p.groups[static_cast<std::size_t>(p.stay)];
  if (!stay.step.calls.empty() || stay.codes == 256 || stay.range_count > kWideRanges) return false;
  // Each run ends in one of the row's other steps.
  std::uint64_t runs = 0;
  for (const Group& g : p.groups) runs += g.taken;
  runs -= stay.taken;
  return stay.taken > 0 && stay.taken >= kWideRun * runs;
}

// note [rows as data] in emit_plan.h: marks every text row past the `budget`
// hottest as data, and lists the hottest rows of data in full. With a profile,
// the rows it never takes are data whatever the budget, and so are those that
// run faster as data (pays_as_code); without one, rows are ranked by the fewest
// steps from row 0.
void choose_data_rows(Plan& plan, std::size_t budget) {
  std::map<std::size_t, std::size_t> distance{{0, 0}};
  std::vector<std::size_t> queue{0};
  for (std::size_t at = 0; at < queue.size(); ++at) {
    for (const Group& g : plan.text_rows.at(queue[at]).groups)
      if (goes_on(g.step.then) && distance.try_emplace(g.step.next, distance[queue[at]] + 1).second)
        queue.push_back(g.step.next);
  }
  struct Rank {
    std::uint64_t taken;
    std::size_t distance;
    std::size_t row;
  };
  std::vector<Rank> ranks;
  for (auto& [row, p] : plan.text_rows) {
    std::uint64_t taken = 0;
    for (const Group& g : p.groups) taken += g.taken;
    p.data = true;
    if (!plan.profiled || taken > 0) ranks.push_back(Rank{taken, distance.at(row), row});
  }
  std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
    return std::tie(b.taken, a.distance, a.row) < std::tie(a.taken, b.distance, b.row);
  });
  const std::size_t width = plan.classes.end_class();
  std::size_t code = 0;
  std::size_t dense = 0;
  for (const Rank& rank : ranks) {
    RowPlan& p = plan.text_rows.at(rank.row);
    if (code < budget && (!plan.profiled || pays_as_code(p, rank.taken, plan.foreseen[rank.row]))) {
      p.data = false;
      ++code;
    } else if (rank.taken > 0 && p.groups.size() > 1 && dense + width <= kDenseSteps) {
      // A row of one group has one entry either way.
      p.dense = true;
      dense += width;
    }
  }
  // note [rows as data]: the groups a row of code tests.
  for (auto& [row, p] : plan.text_rows) {
    if (p.data) {
      p.coded = 0;
      p.stay = -1;
      continue;
    }
    std::size_t coded = 0;
    if (plan.profiled) {
      while (coded < p.order.size() && p.groups[static_cast<std::size_t>(p.order[coded])].taken > 0) ++coded;
    } else {
      coded = std::min(p.order.size(), kFewestTests);
    }
    // A stay loop is code or nothing; a row that ends in the one group left over
    // tests it as its else.
    if (coded + 1 == p.order.size()) ++coded;
    p.coded = coded;
    if (p.stay >= 0 && std::find(p.order.begin(), p.order.begin() + static_cast<std::ptrdiff_t>(coded), p.stay) ==
                           p.order.begin() + static_cast<std::ptrdiff_t>(coded))
      p.stay = -1;
  }
}

// Gives the rows of a large plan their bases (RowPlan::base), whose data they go
// on to, each reached through at most kBaseDepth others. Code never goes on to a
// base: a base's tests after a row's own made the hot paths longer by a test and
// a jump per base.
void find_bases(Plan& plan) {
  const std::size_t width = plan.classes.end_class();
  std::vector<std::size_t> rows;
  std::vector<std::uint32_t> ids;
  std::vector<bool> data;
  std::map<std::tuple<Then, std::size_t, std::vector<const CalleeBase*>, bool>, std::uint32_t> id_of;
  for (const auto& [row, p] : plan.text_rows) {
    rows.push_back(row);
    // A row of one group reads no code: there is nothing to go on to.
    // A row listed in full is read by a loop of its own, which goes to no base.
    data.push_back(p.groups.size() > 1 && !p.dense);
    std::vector<std::uint32_t> group_ids;
    for (const Group& g : p.groups) {
      const auto key = std::make_tuple(g.step.then, g.step.next, g.step.calls, g.step.consumes);
      group_ids.push_back(id_of.try_emplace(key, static_cast<std::uint32_t>(id_of.size())).first->second);
    }
    for (std::size_t c = 0; c < width; ++c) ids.push_back(group_ids[static_cast<std::size_t>(p.group_of[c])]);
  }
  const std::vector<std::size_t> base = similar_rows(ids, width, kBaseDepth, data);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t base_i = base[i];
    if (base_i == kNoBase) continue;
    RowPlan& p = plan.text_rows.at(rows[i]);
    p.base = rows[base_i];
    p.differs.assign(width, false);
    for (std::size_t c = 0; c < width; ++c) p.differs[c] = ids[i * width + c] != ids[base_i * width + c];
  }
}

// Where a step leads; a run in pieces that ends at an exit stops past the symbol
// when it consumed it.
std::string where(const FusedStep& step) {
  const std::string then = show_then(step.then, "state " + std::to_string(step.next));
  return goes_on(step.then) || !step.consumes ? then : then + ", consumed";
}

std::string calls(const FusedStep& step, const std::map<const CalleeBase*, std::size_t>& number) {
  std::string out;
  for (const CalleeBase* callee : step.calls) out += " c" + std::to_string(number.at(callee));
  return out.empty() ? "" : " calls" + out + ",";
}

}  // namespace

std::string print(const Plan& plan, const std::map<const CalleeBase*, std::size_t>& number) {
  const auto ranges = class_ranges(plan.classes);
  auto row_text = [&](std::size_t row) {
    RowPlan p = plan.text_rows.at(row);
    describe(p, ranges);
    std::string out = "state " + std::to_string(row);
    if (p.data && p.base != kNoBase) out += ", else as state " + std::to_string(p.base);
    if (p.dense) out += ", listed in full";
    if (p.wide) out += ", staying 16 bytes at a time";
    out += ":\n";
    for (std::size_t i = 0; i < p.order.size(); ++i) {
      const auto g = static_cast<std::size_t>(p.order[i]);
      const Group& group = p.groups[g];
      if (p.data && p.base != kNoBase &&
          std::none_of(group.classes.begin(), group.classes.end(), [&](std::size_t c) { return p.differs[c]; }))
        continue;
      const char* how = p.order[i] == p.stay ? "stay"
                        : i >= p.coded       ? "data"
                        : i + 1 == p.order.size() ? "else"
                                                  : "test";
      out += std::string("  ") + how + " " + comment_ranges(group.ranges, group.ranges.size()) + ":" +
             calls(group.step, number) + " then " + where(group.step);
      if (plan.profiled) out += " (taken " + std::to_string(group.taken) + ")";
      out += "\n";
    }
    return out;
  };
  std::string out = std::to_string(plan.classes.count) + " classes; rows in the order written:\n";
  for (std::size_t row : plan.row_order) out += row_text(row);
  std::string data;
  for (const auto& [row, p] : plan.text_rows)
    if (p.data) data += row_text(row);
  if (!data.empty()) out += "rows written as data:\n" + data;
  out += "at the end of the text:\n";
  for (const auto& [row, step] : plan.end_rows)
    out += "state " + std::to_string(row) + ":" + calls(step, number) + " then " + where(step) + "\n";
  return out;
}

Plan plan_table(const CompactTable& table, std::string_view profile, std::size_t flatten_rows,
                std::size_t code_rows) {
  Plan plan = plan_rows(table);
  plan.profiled = !profile.empty();
  plan.large = plan.text_rows.size() > flatten_rows;
  count_profile(plan, profile, table.rows());
  for (auto& [row, row_plan] : plan.text_rows) order_tests(row, row_plan);
  if (plan.large) {
    choose_data_rows(plan, code_rows);
    find_bases(plan);
  }
  if (plan.profiled)
    for (auto& [row, row_plan] : plan.text_rows) row_plan.wide = stays_wide(row_plan);
  plan.row_order = order_rows(plan, table.rows());
  const auto ranges = class_ranges(plan.classes);
  for (std::size_t row : plan.row_order) describe(plan.text_rows.at(row), ranges);
  return plan;
}

}  // namespace tabparse::emit_plan
