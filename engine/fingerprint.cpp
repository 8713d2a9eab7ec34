/*
 * Flattens a table into runs of equal steps with numbered callees, and checks such a print, held
 * by generated code, against the table of a live parser. match_fingerprint prints the parser's
 * table afresh, walks both prints together with one Cursor each, and throws at the first
 * difference with both sides described. On success it returns the table's own callees in print
 * order, so that a callee number in the generated steps indexes that list.
 */
#include "engine/fingerprint.h"

#include <map>
#include <string>

#include "engine/error.h"

namespace tabparse {

TablePrint fingerprint(const TransitionTable& table, std::span<const void* const> direct) {
  TablePrint print;
  print.rows = table.rows.size();
  // Addresses serve only for lookup here; the numbers come from the order of meeting, so they are
  // the same in another process.
  std::map<const CalleeBase*, int> number;
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    for (int symbol = 0; symbol < kRowWidth; ++symbol) {
      const Step& step = table.rows[row][static_cast<std::size_t>(symbol)];
      int callee = StepRun::kNoCallee;
      if (step.callee != nullptr) {
        // The size is read before the push below, so a fresh callee's number is its index in both
        // lists: the third distinct one gets 2.
        auto [it, fresh] = number.try_emplace(step.callee, static_cast<int>(print.callees.size()));
        if (fresh) {
          print.callees.push_back(step.callee);
          print.callee_prints.push_back(CalleePrint{step.callee->name, direct_place(*step.callee, direct)});
        }
        callee = it->second;
      }
      const StepRun run{row, symbol, symbol, step.move, step.target, callee};
      // Symbols come in ascending order without gaps, so a last run of the same row ends at symbol
      // - 1 and can simply grow. Equal steps on 0 to 96 and another on 97 give the runs 0..96 and
      // 97..97.
      StepRun* last = print.steps.empty() ? nullptr : &print.steps.back();
      if (last != nullptr && last->row == row && last->move == run.move && last->target == run.target &&
          last->callee == run.callee)
        last->hi = symbol;
      else
        print.steps.push_back(run);
    }
  }
  return print;
}

namespace {

const char* move_name(Move move) {
  switch (move) {
    case Move::Consume: return "Consume";
    case Move::Stay: return "Stay";
    case Move::ConsumeCall: return "ConsumeCall";
    case Move::StayCall: return "StayCall";
  }
  return "?";
}

std::string describe(const StepRun& run, std::span<const CalleePrint> callees) {
  std::string text = move_name(run.move);
  // The generated side's number may lie past its own list; it is then printed as a number instead
  // of being looked up.
  if (run.callee != StepRun::kNoCallee && static_cast<std::size_t>(run.callee) >= callees.size()) {
    text += " handler #" + std::to_string(run.callee) + ", which the generated code does not hold";
  } else if (run.callee != StepRun::kNoCallee) {
    const CalleePrint& callee = callees[static_cast<std::size_t>(run.callee)];
    text += " " + (callee.name.empty() ? std::string("_") : std::string(callee.name));
    text += callee.place == kNotDirect ? " (through its thunk)" : " (direct type " + std::to_string(callee.place) + ")";
  }
  return text + " -> " + std::to_string(run.target);
}

// Walks a print's runs symbol by symbol, in order.
class Cursor {
 public:
  explicit Cursor(std::span<const StepRun> steps) : steps_(steps) {}
  // The run that covers (row, symbol), or null; calls come in increasing order.
  const StepRun* at(std::size_t row, int symbol) {
    // Skips the runs that end before (row, symbol) and never steps back, so a walk over the whole
    // table passes each run once.
    while (next_ < steps_.size() &&
           (steps_[next_].row < row || (steps_[next_].row == row && steps_[next_].hi < symbol)))
      ++next_;
    if (next_ == steps_.size()) return nullptr;
    const StepRun& run = steps_[next_];
    // A run that starts later leaves a gap here: the answer is null, and the run is kept for a
    // later call.
    return run.row == row && run.lo <= symbol ? &run : nullptr;
  }

 private:
  std::span<const StepRun> steps_;
  std::size_t next_ = 0;
};

}  // namespace

std::vector<const CalleeBase*> match_fingerprint(const TransitionTable& table, std::span<const void* const> direct,
                                                 std::size_t rows, std::span<const StepRun> steps,
                                                 std::span<const CalleePrint> callees) {
  TablePrint actual = fingerprint(table, direct);
  Cursor generated(steps);
  Cursor parsers(actual.steps);
  // Shared rows are compared first, so a differing step is named before a differing row count.
  // With 5 rows against 7, rows 0 to 4 are compared and the count error names state 5.
  const std::size_t common = rows < actual.rows ? rows : actual.rows;
  for (std::size_t row = 0; row < common; ++row) {
    for (int symbol = 0; symbol < kRowWidth; ++symbol) {
      const StepRun* ours = generated.at(row, symbol);
      const StepRun* theirs = parsers.at(row, symbol);
      const auto state = static_cast<int>(row);
      if (ours == nullptr) throw GeneratedCodeMismatch(state, symbol, "the generated code holds no step here");
      // Callees match by number, name and place, not by address. The generated number is checked
      // against its list before use; the parser's number needs no check, since fingerprint made it
      // together with the list.
      const bool same_callee =
          ours->callee == theirs->callee &&
          (ours->callee == StepRun::kNoCallee ||
           (static_cast<std::size_t>(ours->callee) < callees.size() &&
            callees[static_cast<std::size_t>(ours->callee)] ==
                actual.callee_prints[static_cast<std::size_t>(theirs->callee)]));
      if (ours->move != theirs->move || ours->target != theirs->target || !same_callee)
        throw GeneratedCodeMismatch(state, symbol,
                                    "generated from " + describe(*ours, callees) + ", the parser's table holds " +
                                        describe(*theirs, actual.callee_prints));
    }
  }
  if (rows != actual.rows)
    throw GeneratedCodeMismatch(static_cast<int>(common), GeneratedCodeMismatch::kAnySymbol,
                                "generated from a table of " + std::to_string(rows) +
                                    " rows, the parser's table has " + std::to_string(actual.rows));
  // Once all steps match, every callee of the table has its place in the generated list, so a
  // difference here means that the generated list holds more.
  if (callees.size() != actual.callees.size())
    throw GeneratedCodeMismatch(0, GeneratedCodeMismatch::kAnySymbol,
                                "generated for " + std::to_string(callees.size()) + " handlers, the parser's table has " +
                                    std::to_string(actual.callees.size()));
  return std::move(actual.callees);
}

}  // namespace tabparse
