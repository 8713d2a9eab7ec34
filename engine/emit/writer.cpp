#include "engine/emit/writer.h"

#include <algorithm>
#include <cstdint>

#include "engine/run/captures.h"
#include "engine/text/step_text.h"

namespace tabparse::detail::emit_code {

namespace {

const char* exit_label(Then then) {
  switch (then) {
    case Then::Accept: return "accept";
    case Then::Reject: return "reject";
    default: return "out_of_bounds";
  }
}

// A run fed in pieces reports where it stopped: past the exit's symbol when the
// step that reached the exit consumed it. A whole run never reads p again there.
std::string consumed(const FusedStep& step, bool at_end) { return step.consumes && !at_end ? "++p; " : ""; }

}  // namespace

std::string Writer::calls(const std::vector<const CalleeBase*>& calls, const std::string& code,
                          const std::string& indent) const {
  std::string out;
  for (const CalleeBase* callee : calls) {
    const std::size_t number = numbers_.at(callee);
    const std::size_t place = print_.callee_fingerprints[number].place;
    const std::string c = "c[" + std::to_string(number) + "]";
    if (const std::uint32_t capture = print_.callee_fingerprints[number].capture; capture != 0) {
      // note [generated captures] in engine/generated.h
      const std::string mode = large_ ? "tabparse::generated::Mode::Feed" : "kMode";
      const std::string marks = large_ ? "tabparse::generated::no_marks" : "m";
      const std::string slot = std::to_string(capture >> 2) + "u";
      switch (static_cast<CaptureKind>(capture & 3)) {
        case CaptureKind::Mark:
          out += indent + "tabparse::generated::mark<" + mode + ">(" + marks + ", o, " + slot + ", p);\n";
          break;
        case CaptureKind::Unmark:
          out += indent + "tabparse::generated::unmark<" + mode + ">(" + marks + ", o, " + slot + ");\n";
          break;
        case CaptureKind::Capture:
          if (!large_ && place != kNotDirect) {
            held_[number] = true;
            // The callees a run holds nothing for are called as before, in code of
            // the same form, which g++ compiles as it did.
            out += indent + "if constexpr (tabparse::generated::kHeld<" + std::to_string(place) +
                   ", Direct...>) tabparse::generated::capture_held<kMode>(h" + std::to_string(number) + ", m, o, " +
                   slot + ", p); else tabparse::generated::capture<kMode, " + std::to_string(place) + ", Direct...>(" +
                   c + ", m, o, " + slot + ", p);\n";
            break;
          }
          out += indent + "tabparse::generated::capture<" + mode + ", " +
                 (place == kNotDirect ? std::string("tabparse::kNotDirect") : std::to_string(place)) + ", Direct...>(" +
                 c + ", " + marks + ", o, " + slot + ", p);\n";
          break;
      }
      continue;
    }
    if (place == kNotDirect) {
      out += indent + "tabparse::generated::thunk(" + c + ", " + code + ");\n";
    } else if (!large_) {
      // A small plan's run is flattened: tabparse::generated::call_at, or the copy
      // the run holds (note [held handlers] in engine/generated.h).
      held_[number] = false;
      out += indent + "if constexpr (tabparse::generated::kHeld<" + std::to_string(place) +
             ", Direct...>) tabparse::generated::call_held<" + std::to_string(place) + ", Direct...>(h" +
             std::to_string(number) + ", " + code + "); else tabparse::generated::call_at<" + std::to_string(place) +
             ", Direct...>(" + c + ", " + code + ");\n";
    } else {
      out += indent + "tabparse::call_at<" + std::to_string(place) + ", Direct...>(" + c + ", " + code + ");\n";
    }
  }
  return out;
}

std::string Writer::holds() const {
  std::string out;
  for (const auto& [number, text] : held_)
    out += "    [[maybe_unused]] const auto h" + std::to_string(number) + " = tabparse::generated::hold<" +
           std::to_string(print_.callee_fingerprints[number].place) + ", " + (text ? "true" : "false") +
           ", Direct...>(c, " + std::to_string(number) + ");\n";
  return out;
}

bool Writer::passes_code(const std::vector<const CalleeBase*>& calls) const {
  for (const CalleeBase* callee : calls)
    if (print_.callee_fingerprints[numbers_.at(callee)].capture == 0) return true;
  return false;
}

std::size_t Writer::capture_slots() const {
  std::size_t slots = 0;
  for (const CalleeFingerprint& callee : print_.callee_fingerprints)
    if (callee.capture != 0) slots = std::max<std::size_t>(slots, (callee.capture >> 2) + std::size_t{1});
  return slots;
}

std::string Writer::names(const std::vector<const CalleeBase*>& calls) const {
  std::string out;
  for (const CalleeBase* callee : calls) out += (out.empty() ? "" : ", ") + comment_name(callee->name);
  return out.empty() ? "no call" : out;
}

std::string Writer::go(const FusedStep& step, bool at_end) {
  switch (step.then) {
    case Then::Advance:
    case Then::Hold:
      if (at_end) return jump(end_label(step.next));
      if (plan_.text_rows.at(step.next).data) return to_data(step.next);
      return to_row(step.next);
    case Then::Accept:
    case Then::Reject:
    case Then::OutOfBounds:
      return consumed(step, at_end) + jump(exit_label(step.then));
  }
  return "";
}

std::string Writer::to_data(std::size_t row) {
  const auto cell = data_.cell_of.find(row);
  if (cell == data_.cell_of.end()) return "row = " + std::to_string(row) + "; " + jump("data");
  return "d = " + std::to_string(cell->second) + "u; " + jump("dense");
}

// note [one loop head]
// A small plan's rows jump to each other in any order, and a cycle of them that
// a run may enter at several rows is a loop with many heads. The compilers keep a
// handler's global in a register across a loop of one head only: over the many
// heads g++ read `numbers`' running total back from memory at each number, which
// made each number wait on the store of the one before (0.67 of the hand loop on
// short numbers). So a step goes straight on only to a row written after its own;
// one to a row written at or before it sets `next` and goes to the hub, one switch
// before the rows that every run enters by as well, so that every cycle of rows
// passes the hub, the one head of the loop. A step that stays in its row is a
// loop of its own inside it and goes straight on. Where the compiler does not
// need the hub (engine/generated.h: kOneLoopHead, which is false under clang and
// for a run whose direct types are all Methods), the step goes straight on.
std::string Writer::to_row(std::size_t row) {
  if (large_ || position_.at(row) > position_.at(current_)) return jump(text_label(row));
  const std::string straight = jump(text_label(row));
  return "if constexpr (tabparse::generated::kOneLoopHead<Direct...>) { next = " + std::to_string(row) + "; " +
         jump("hub") + " } else { " + straight + " }";
}

std::string Writer::text_ends(std::size_t row) {
  if (!large_) return go(FusedStep{{}, Then::Hold, row, false}, true);
  // One return for every row: with a return at each row's end test, clang kept
  // the result's address and the callees in stack slots across the rows.
  return "{ row = " + std::to_string(row) + "; " + jump("text_end") + " }";
}

std::string Writer::jump(const std::string& label) {
  ++used_[label];
  return "goto " + label + ";";
}

bool Writer::referenced(const std::string& label) const {
  const auto it = used_.find(label);
  return it != used_.end() && it->second > 0;
}

std::string comment_name(std::string_view name) {
  if (name.empty()) return "_";
  std::string out;
  for (char c : name) out += (c >= 32 && c <= 126 && c != '\\') ? c : '?';
  return out;
}

std::string test_of(const std::vector<std::pair<int, int>>& ranges) {
  std::string out;
  for (const auto& [lo, hi] : ranges) {
    if (!out.empty()) out += " || ";
    if (lo == hi)
      out += "s == " + std::to_string(lo) + "u";
    else if (lo == 0)
      out += "s <= " + std::to_string(hi) + "u";
    else if (hi == 255)
      out += "s >= " + std::to_string(lo) + "u";
    else
      out += "s - " + std::to_string(lo) + "u <= " + std::to_string(hi - lo) + "u";
  }
  return out;
}

std::string where(const FusedStep& step) { return "then " + show_then(step.then, "state " + std::to_string(step.next)); }

}  // namespace tabparse::detail::emit_code
