#pragma once
// ProgramPieces: how a Parser (engine/parser.h) runs in pieces (engine/resumable.h),
// through its Program's own loop. It shares what the parser built (engine/run/built.h:
// the Program and the continuations), so it reaches neither through the parser nor
// depends on the parser living: one reference count when the run starts, nothing
// per piece. A parser with nothing built (moved from) gives a run over no rows,
// whose first feed or finish raises IndexOutOfBounds.

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/callback.h"
#include "engine/run/built.h"
#include "engine/outcome.h"
#include "engine/run/program.h"

namespace tabparse::detail {

template <class OnSuccess, class OnFailure, class... Direct>
class ProgramPieces {
 public:
  using Result = std::invoke_result_t<const OnSuccess&>;
  using Cursor = Program::Cursor;

  explicit ProgramPieces(std::shared_ptr<const Built<OnSuccess, OnFailure>> built) noexcept
      : built_(std::move(built)), program_(built_ ? &built_->program : &Program::no_rows()) {}

  Cursor start() const noexcept { return program_->start(); }
  Fed<Cursor> feed(Cursor cursor, std::string_view piece, OpenCaptures* open) const {
    return program_->feed(cursor, piece, open, CallDirectly<Direct...>{});
  }
  Then finish(Cursor cursor, OpenCaptures* open) const {
    return program_->finish(cursor, open, CallDirectly<Direct...>{});
  }
  std::size_t capture_slots() const noexcept { return program_->capture_slots(); }
  // Only a run that reached an exit concludes, and a run over no rows reaches none.
  Result conclude(Then exit) const { return tabparse::conclude(exit, built_->on_success, built_->on_failure); }

 private:
  std::shared_ptr<const Built<OnSuccess, OnFailure>> built_;
  const Program* program_;
};

}  // namespace tabparse::detail
