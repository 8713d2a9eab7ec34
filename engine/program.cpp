#include "engine/program.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

namespace tabparse {

// The built program. Ops point into `ops` and at `fused`, fused steps into `calls`:
// all are filled once, at construction, and never change, so copies of a Program
// share one Code.
struct Program::Code {
  std::vector<Op> ops;  // kRowWidth per row, row by row
  std::vector<Fused> fused;
  std::vector<const CalleeBase*> calls;
  std::vector<std::shared_ptr<const CalleeBase>> callees;  // keeps the handlers alive
};

// Where the chain of steps from one entry leads, along its column: the handlers it
// calls, whether it consumes, and how it ends. The row is an index until the Ops
// that it points into exist.
struct Program::Chain {
  std::vector<const CalleeBase*> calls;  // Handlers, then the CharHandler if with_code
  bool with_code = false;
  bool advance = false;
  End end = End::GoOn;
  std::size_t next = 0;  // the row, when it goes on
};

void Program::follow(const TransitionTable& table, std::size_t row, int symbol, Chain& chain) {
  const std::size_t rows = table.rows.size();
  const auto column = static_cast<std::size_t>(symbol);
  chain.calls.clear();
  chain.with_code = false;
  chain.advance = false;
  std::size_t at = row;  // the row of `step`
  Step step = table.rows[at][column];
  for (std::size_t links = 0;; ++links) {
    const bool full = step.move == Move::StayCall && chain.calls.size() == kMaxFusedCalls;
    if (!step.consumes() && (full || links > rows)) {
      // Cut short (note [fusion]): the entry at (at, symbol) takes `step` next.
      chain.end = End::GoOn;
      chain.next = at;
      return;
    }
    if (step.move == Move::StayCall || step.move == Move::ConsumeCall) {
      if (step.callee == nullptr)
        throw MalformedGrammar(static_cast<int>(at), symbol, "the step calls an empty handler");
      chain.calls.push_back(step.callee);
      chain.with_code = step.move == Move::ConsumeCall;
    }
    chain.advance = step.consumes();
    const int target = step.target;
    if (is_exit(target)) {
      chain.end = target == kAcceptState ? End::Accept : End::Reject;
      return;
    }
    if (target < 0 || static_cast<std::size_t>(target) >= rows) {
      chain.end = End::OutOfBounds;
      return;
    }
    if (step.consumes()) {
      chain.end = End::GoOn;
      chain.next = static_cast<std::size_t>(target);
      return;
    }
    at = static_cast<std::size_t>(target);
    step = table.rows[at][column];
  }
}

Program::Program(const TransitionTable& table) {
  auto code = std::make_shared<Code>();
  const std::size_t rows = table.rows.size();
  code->ops.resize(rows * kRowWidth);
  code->callees = table.callees;

  // Fused steps and call lists are shared where equal; the previous column's are
  // checked first, since neighbouring columns mostly lead the same way.
  using FusedKey = std::tuple<std::size_t, std::size_t, bool, bool, End>;
  std::map<std::vector<const CalleeBase*>, std::size_t> call_lists;
  std::map<FusedKey, std::size_t> fused_steps;
  std::vector<std::size_t> fused_calls;  // per fused step, its first call's index
  std::vector<std::pair<std::size_t, std::size_t>> fused_ops;  // (op, fused step)

  Chain chain;
  for (std::size_t row = 0; row < rows; ++row) {
    std::vector<const CalleeBase*> previous_calls;
    std::size_t previous_at = 0;
    FusedKey previous_key{};
    std::size_t previous_fused = SIZE_MAX;
    // A run never reads the rows of the exits, since it ends on entering them, and
    // no Op leads to them; their Ops stay empty.
    if (is_exit(static_cast<int>(row))) continue;
    for (int symbol = 0; symbol < kRowWidth; ++symbol) {
      follow(table, row, symbol, chain);
      const auto column = static_cast<std::size_t>(symbol);
      Op& op = code->ops[row * kRowWidth + column];
      op.next = chain.end == End::GoOn ? code->ops.data() + chain.next * kRowWidth : nullptr;
      if (chain.end == End::GoOn && chain.advance && chain.calls.size() <= 1 &&
          (chain.calls.empty() || chain.with_code)) {
        op.word = chain.calls.empty() ? 0 : reinterpret_cast<std::uintptr_t>(chain.calls.front());
        continue;
      }
      if (chain.calls != previous_calls) {
        auto [it, fresh] = call_lists.try_emplace(chain.calls, code->calls.size());
        if (fresh) code->calls.insert(code->calls.end(), chain.calls.begin(), chain.calls.end());
        previous_calls = chain.calls;
        previous_at = it->second;
      }
      const FusedKey key{previous_at, chain.calls.size(), chain.with_code, chain.advance, chain.end};
      if (key != previous_key || previous_fused == SIZE_MAX) {
        auto [it, fresh] = fused_steps.try_emplace(key, fused_steps.size());
        if (fresh) {
          code->fused.push_back(Fused{nullptr, static_cast<std::uint8_t>(chain.calls.size() - (chain.with_code ? 1 : 0)),
                                      chain.with_code, chain.advance, chain.end});
          fused_calls.push_back(previous_at);
        }
        previous_key = key;
        previous_fused = it->second;
      }
      fused_ops.emplace_back(row * kRowWidth + column, previous_fused);
    }
  }
  // Every vector is complete: turn indices into pointers.
  for (std::size_t i = 0; i < code->fused.size(); ++i) code->fused[i].calls = code->calls.data() + fused_calls[i];
  for (const auto& [op, fused] : fused_ops)
    code->ops[op].word = reinterpret_cast<std::uintptr_t>(&code->fused[fused]) | 1u;

  if (rows > 0) start_ = code->ops.data();
  code_ = std::move(code);
}

std::size_t Program::rows() const noexcept { return code_->ops.size() / kRowWidth; }
std::size_t Program::fused_calls() const noexcept { return code_->calls.size(); }

}  // namespace tabparse
