#include "engine/program.h"

#include <limits>
#include <map>

namespace tabparse {

// Scratch state of one construction: the handlers of the Op being built, and the
// call lists already placed in calls_, so that Ops with equal lists share one.
struct Program::Built {
  std::vector<const CalleeBase*> chain;
  std::vector<const CalleeBase*> previous;  // the last list placed, and where
  std::uint64_t previous_at = 0;
  std::map<std::vector<const CalleeBase*>, std::uint64_t> placed;
};

namespace {

bool is_exit(int target) { return target == kAcceptState || target == kRejectState; }

[[noreturn]] void throw_empty_handler(std::size_t row, int symbol) {
  throw MalformedGrammar(static_cast<int>(row), symbol, "the step calls an empty handler");
}

}  // namespace

Program::Program(const TransitionTable& table) : rows_(table.rows.size()), callees_(table.callees) {
  if (rows_ > std::numeric_limits<std::uint32_t>::max() / kRowWidth)
    throw InvalidArgument("table too large for a program: " + std::to_string(rows_) + " rows");
  ops_.resize(rows_ * kRowWidth);
  Built built;
  for (std::size_t row = 0; row < rows_; ++row) {
    for (int symbol = 0; symbol < kRowWidth; ++symbol) {
      Op& op = ops_[row * kRowWidth + static_cast<std::size_t>(symbol)];
      // A run never reads the rows of the exits: it ends on entering them.
      if (row == kAcceptState || row == kRejectState) {
        op = Op{};
        op.kind = Kind::Fused;
        op.end = End::OutOfBounds;
        continue;
      }
      op = build_op(table, row, symbol, built);
    }
  }
}

Program::Op Program::build_op(const TransitionTable& table, std::size_t row, int symbol, Built& built) {
  Op op{};
  op.kind = Kind::Fused;
  built.chain.clear();
  const auto column = static_cast<std::size_t>(symbol);
  std::size_t at = row;  // the row of `step`
  Step step = table.rows[at][column];
  bool with_code = false;
  // Follow the column until a step consumes or leaves the rows (note [fusion]).
  for (std::size_t links = 0;; ++links) {
    if (!step.consumes()) {
      const bool full = step.move == Move::StayCall && built.chain.size() == kMaxFusedCalls;
      if (full || links > rows_) {
        // Cut: this Op ends before `step`; the Op at (at, symbol) takes it next.
        op.end = End::GoOn;
        op.next = static_cast<std::uint32_t>(at * kRowWidth);
        break;
      }
    }
    if (step.move == Move::StayCall || step.move == Move::ConsumeCall) {
      if (step.callee == nullptr) throw_empty_handler(at, symbol);
      built.chain.push_back(step.callee);
      with_code = step.move == Move::ConsumeCall;
    }
    op.advance = step.consumes();
    const int target = step.target;
    if (is_exit(target)) {
      op.end = target == kAcceptState ? End::Accept : End::Reject;
      break;
    }
    if (target < 0 || static_cast<std::size_t>(target) >= rows_) {
      op.end = End::OutOfBounds;
      break;
    }
    if (step.consumes()) {
      op.end = End::GoOn;
      op.next = static_cast<std::uint32_t>(static_cast<std::size_t>(target) * kRowWidth);
      break;
    }
    at = static_cast<std::size_t>(target);
    step = table.rows[at][column];
  }

  // The two forms that runs take on nearly every character get Kinds of their own.
  if (op.end == End::GoOn && op.advance == 1 && built.chain.size() <= 1 && (built.chain.empty() || with_code)) {
    if (built.chain.empty()) {
      op.kind = Kind::Consume;
    } else {
      op.kind = Kind::ConsumeCall;
      op.char_callee = static_cast<const CharHandler::Callee*>(built.chain.front());
    }
    return op;
  }

  op.with_code = with_code;
  op.count = static_cast<std::uint8_t>(built.chain.size() - (with_code ? 1 : 0));
  if (built.chain != built.previous) {
    auto [it, fresh] = built.placed.try_emplace(built.chain, calls_.size());
    // calls_ grows only here, during construction; Ops hold indices, not pointers.
    if (fresh) calls_.insert(calls_.end(), built.chain.begin(), built.chain.end());
    built.previous = built.chain;
    built.previous_at = it->second;
  }
  op.first_call = built.previous_at;
  return op;
}

}  // namespace tabparse
