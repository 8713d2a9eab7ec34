#pragma once
// Captures as a run sees them. capture(g, on_text) (engine/combinators.h) puts
// three kinds of step into the grammar, each a Handler whose callable is a
// CaptureOp, so that every pass of construction carries them as it carries any
// handler call, and only the forms of a run tell them apart:
//
//   Mark(slot)           before g: g's text starts here
//   Capture(slot, f)     after g succeeds: f gets the text from the slot's mark to here
//   Unmark(slot)         after g fails: the slot is no longer open
//
// All calls of one step are made at one position, before its byte is consumed,
// so a Mark and a Capture in one step give an empty text. Slots are numbered by
// nesting: a capture takes 1 + the highest slot inside it, so nested captures never
// share one and siblings may; the number of slots is known once the grammar is.
//
// OpenCaptures is what a run keeps for them: a mark per slot, as an offset into the
// whole text, and, between the pieces of a run in pieces, the bytes from the
// earliest open mark on. So the memory a run in pieces holds is bounded by the
// longest capture still open, not by the text; its limit (1 MiB unless set) makes
// a longer one raise CaptureTooLong rather than grow without bound. A capture
// that opens and ends in one piece is handed over as a view into that piece, with
// no copy.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/callback.h"
#include "engine/error.h"

namespace tabparse::detail {

enum class CaptureKind : std::uint8_t { Mark = 1, Unmark = 2, Capture = 3 };

// The callable of a capture's step. Only the forms of a run know what it does:
// called as a plain handler it raises, since it has no position to work with.
struct CaptureOp {
  CaptureKind kind;
  std::uint32_t slot;
  TextHandler on_text;  // Capture's alone

  [[noreturn]] void operator()() const { throw InvalidArgument("a capture's step called without a run"); }
};

// The CaptureOp that `callee` holds, or null for any other handler.
inline const CaptureOp* capture_op(const CalleeBase* callee) noexcept {
  if (callee == nullptr || callee->type != Handler::type_of<CaptureOp>()) return nullptr;
  return &Handler::stored<CaptureOp>(callee);
}
// What the forms of a run record of a capture's step: slot << 2 | its kind; 0 for
// any other callee.
inline std::uint32_t capture_code(const CalleeBase* callee) noexcept {
  const CaptureOp* op = capture_op(callee);
  return op == nullptr ? 0u : op->slot << 2 | static_cast<std::uint32_t>(op->kind);
}
// The place among `direct` (CallDirectly::types) that decides how a run calls
// `callee`: a Capture's is its handler's; a Mark or Unmark calls nothing of the
// author's, and has none.
inline std::size_t call_place(const CalleeBase& callee, std::span<const void* const> direct) noexcept {
  if (const CaptureOp* op = capture_op(&callee))
    return op->kind == CaptureKind::Capture ? direct_place(*op->on_text.callee(), direct) : kNotDirect;
  return direct_place(callee, direct);
}
// The handler that makes the step of `op`, named for dumps: "mark 0",
// "capture 0 name", "unmark 0".
Handler capture_handler(CaptureOp op);

// How many slots the captures among `callees` use: 1 + the highest, 0 for none.
template <class Callees>
std::size_t capture_slots(const Callees& callees) {
  std::size_t slots = 0;
  for (const auto& callee : callees)
    if (const CaptureOp* op = capture_op(&*callee)) slots = std::max<std::size_t>(slots, op->slot + std::size_t{1});
  return slots;
}

// The default of OpenCaptures' limit: 1 MiB.
inline constexpr std::size_t kDefaultCaptureLimit = std::size_t{1} << 20;

class OpenCaptures {
 public:
  static constexpr std::size_t kClosed = static_cast<std::size_t>(-1);

  OpenCaptures() = default;
  explicit OpenCaptures(std::size_t slots) : marks_(slots, kClosed) {}

  std::size_t slots() const noexcept { return marks_.size(); }
  // The most bytes that a run in pieces keeps for its open captures; past it, the
  // piece that would need more raises CaptureTooLong.
  std::size_t limit() const noexcept { return limit_; }
  void set_limit(std::size_t bytes) noexcept { limit_ = bytes; }
  // Bytes kept now from pieces before the current one.
  std::size_t kept() const noexcept { return kept_.size(); }

  // The piece a run is about to read, which follows every piece before it.
  void enter(const unsigned char* begin) noexcept {
    begin_ = begin;
    shift_ = base_ - address(begin);
  }
  // Marks `slot` at `at`, a position in the current piece.
  void mark(std::uint32_t slot, const unsigned char* at) noexcept { marks_[slot] = address(at) + shift_; }
  void unmark(std::uint32_t slot) noexcept { marks_[slot] = kClosed; }
  bool is_open(std::size_t slot) const noexcept { return marks_[slot] != kClosed; }
  // The text from `slot`'s mark to `at`, closing the slot: a view into the current
  // piece when the mark lies in it, else into the bytes kept, which take the
  // piece's bytes up to `at`.
  std::string_view text(std::uint32_t slot, const unsigned char* at) {
    const std::size_t from = marks_[slot];
    if (from == kClosed) not_open();
    marks_[slot] = kClosed;
    const std::size_t end = address(at) + shift_;
    // In this piece: the mark is the address it was made at, shifted.
    if (from >= base_) return {reinterpret_cast<const char*>(from - shift_), end - from};
    const std::size_t to = end - base_;
    // It began in an earlier piece: the kept bytes run from kept_from_ to base_,
    // and this piece's up to `at` are appended once, whatever asks for them.
    const std::size_t have = kept_from_ + kept_.size() - base_;
    if (to > have) {
      check(kept_.size() + (to - have));
      kept_.append(reinterpret_cast<const char*>(begin_) + have, to - have);
    }
    return {kept_.data() + (from - kept_from_), base_ + to - from};
  }
  // The current piece, `size` bytes from where `enter` was told, has been read:
  // keeps its bytes from the earliest open mark on, and drops the rest.
  void leave(std::size_t size) {
    const std::size_t earliest = marks_.empty() ? kClosed : *std::min_element(marks_.begin(), marks_.end());
    const std::size_t end = base_ + size;
    if (earliest == kClosed) {
      kept_.clear();
      kept_from_ = end;
    } else if (earliest >= base_) {
      check(end - earliest);
      kept_.assign(reinterpret_cast<const char*>(begin_) + (earliest - base_), end - earliest);
      kept_from_ = earliest;
    } else {
      const std::size_t have = kept_from_ + kept_.size() - base_;  // of this piece, appended by text()
      check(end - earliest);
      kept_.erase(0, earliest - kept_from_);
      kept_from_ = earliest;
      if (size > have) kept_.append(reinterpret_cast<const char*>(begin_) + have, size - have);
    }
    base_ = end;
  }
  // A run that reads no more pieces: the end of the text reads no byte, so its
  // captures take their text from the bytes kept.
  void enter_end() noexcept {
    begin_ = nullptr;
    shift_ = base_;
  }

 private:
  // A position as an address, so that one addition makes it an offset into the
  // whole text (shift_), with no test for the end of the text, whose position is
  // null; unsigned, so that the addition wraps where the difference is negative.
  static std::size_t address(const unsigned char* at) noexcept { return reinterpret_cast<std::uintptr_t>(at); }
  // Only a table made by hand can capture a slot that is not open.
  [[noreturn]] static void not_open() { throw InvalidArgument("a capture of a slot that is not open"); }
  void check(std::size_t bytes) const {
    if (bytes > limit_) throw CaptureTooLong(limit_);
  }

  std::vector<std::size_t> marks_;  // offsets into the whole text; kClosed when not open
  std::string kept_;                // the bytes from kept_from_ on, of earlier pieces and perhaps this one
  std::size_t kept_from_ = 0;
  std::size_t base_ = 0;  // where the current piece starts in the whole text
  const unsigned char* begin_ = nullptr;
  std::size_t shift_ = 0;  // base_ less begin_'s address: added to a position's address, its offset
  std::size_t limit_ = kDefaultCaptureLimit;
};

}  // namespace tabparse::detail
