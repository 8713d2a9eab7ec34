// The profile: how often a run over a text like the ones the parser will read
// takes each group, and in a large plan how often the bytes before a step foretold
// its group (note [code or table] in engine/emit/emit_plan.h).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/emit/plan_passes.h"

namespace tabparse::detail::emit_plan {

namespace {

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

}  // namespace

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
    if (row_plan.taken.empty()) row_plan.taken.assign(row_plan.groups.size(), 0);
    ++row_plan.taken[static_cast<std::size_t>(group)];
    if (foresight && foresight->foresees(row, at, group)) ++plan.foreseen[row];
    if (g.step->then == Then::Advance) {
      ++at;
      idle = 0;
      consumed_since_start = true;
      row = g.step->next;
    } else if (g.step->then == Then::Hold && ++idle <= rows) {
      row = g.step->next;
    } else {
      if (!consumed_since_start) ++at;
      row = 0;
      idle = 0;
      consumed_since_start = false;
    }
  }
}

}  // namespace tabparse::detail::emit_plan
