#include "engine/run/program.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/error.h"
#include "engine/run/captures.h"
#include "engine/run/fusion.h"
#include "engine/run/layout.h"

namespace tabparse::detail {

// The built program. Steps point into `entries` and into `calls`: both are filled
// once, at construction, and never change, so copies of a Program share one Code.
struct Program::Code {
  std::size_t width = 1;
  std::vector<Entry> entries;  // rows of `width` steps; none once indexed by byte
  std::vector<ByteRow> byte_rows;  // the same rows indexed by byte, for a small table
  std::vector<Call> calls;     // the steps' call lists, each ending in an empty Call
  std::vector<const CalleeBase*> listed;  // the table's callee of each of `calls`, for listing()
  std::size_t call_count = 0;
  SymbolClasses classes;
  std::array<std::uint16_t, 256> offsets{};                // where each byte's step lies in a row, in bytes
  std::vector<std::size_t> class_sizes;                    // symbols per class
  std::vector<std::shared_ptr<const CalleeBase>> callees;  // keeps the handlers alive
  std::vector<std::size_t> state_at;                       // the table's row at each place, for listing()
  std::size_t direct_places = 0;

  std::size_t rows() const { return entries.size() / width; }
  Entry* row(std::size_t i) { return entries.data() + i * width; }
  const Entry* row(std::size_t i) const { return entries.data() + i * width; }
  std::size_t row_of(const Entry* first) const { return static_cast<std::size_t>(first - entries.data()) / width; }
};

// Where each row goes among the rows (note [successor follows]): runs of usual
// successors (engine/run/layout.h), each class weighing as many codes as it holds.
std::vector<std::size_t> Program::placement(const Code& code) {
  const std::size_t count = code.rows();
  std::vector<std::size_t> usual(count, count);  // count: none
  std::vector<std::uint64_t> votes(count, 0);
  std::vector<layout::Lead> leads;
  for (std::size_t row = 0; row < count; ++row) {
    const Entry* const steps = code.row(row);
    leads.clear();
    for (std::size_t c = 0; c < code.width; ++c)
      if (steps[c].next != nullptr && then_of(steps[c].then) == Then::Advance)
        leads.push_back(layout::Lead{code.row_of(steps[c].next), code.class_sizes[c]});
    usual[row] = layout::usual_successor(row, leads, votes, count);
  }
  return layout::placement(usual);
}

// Moves each row to place[row], in place, and points every step at its target's
// new place.
void Program::place_rows(Code& code, const std::vector<std::size_t>& place) {
  for (Entry& step : code.entries)
    if (step.next != nullptr) step.next = code.row(place[code.row_of(step.next)]);
  // Each cycle of the permutation is closed by swapping its rows round it.
  std::vector<std::size_t> where = place;
  for (std::size_t row = 0; row < where.size(); ++row)
    while (where[row] != row) {
      const std::size_t to = where[row];
      std::swap_ranges(code.row(row), code.row(row) + code.width, code.row(to));
      std::swap(where[row], where[to]);
    }
}

// Flags the row's stay loop (note [staying in a row]): of the ways that consume
// and stay in `row`, one per list of calls, layout::stay_choice picks one by the
// codes it holds, and every class of it is flagged. The emitter tests the ranges of
// the way it picks; the Program tests the flags.
void Program::flag_stay_loop(Code& code, std::size_t row) {
  Entry* const steps = code.row(row);
  auto stays = [&](std::size_t c) {
    return steps[c].next == steps && steps[c].then == static_cast<std::uint8_t>(Then::Advance);
  };
  std::vector<const Call*> way_calls;
  std::vector<layout::StayWay> ways;
  for (std::size_t symbol = 0; symbol < 256; ++symbol) {
    const std::size_t c = code.classes.of_byte[symbol];
    if (!stays(c)) continue;
    const auto way = std::find(way_calls.begin(), way_calls.end(), steps[c].calls);
    if (way == way_calls.end()) {
      way_calls.push_back(steps[c].calls);
      ways.push_back(layout::StayWay{1, 1});
    } else {
      const auto i = static_cast<std::size_t>(way - way_calls.begin());
      ++ways[i].weight;
      ++ways[i].codes;
    }
  }
  const std::size_t chosen = layout::stay_choice(ways);
  if (chosen == ways.size()) return;
  // By the bytes, not the columns: kEndOfInput's column is never a loop's.
  std::vector<bool> in_way(code.width, false);
  for (std::size_t symbol = 0; symbol < 256; ++symbol) {
    const std::size_t c = code.classes.of_byte[symbol];
    in_way[c] = in_way[c] || (stays(c) && steps[c].calls == way_calls[chosen]);
  }
  for (std::size_t c = 0; c < code.width; ++c)
    if (in_way[c]) steps[c].then |= kStays;
}

Program::Program(const TransitionTable& table, std::span<const void* const> direct)
    : Program(compact(table), direct) {}

Program::Program(const CompactTable& table, std::span<const void* const> direct) : direct_(direct.data()) {
  auto code = std::make_shared<Code>();
  code->callees = table.callees();

  // Call lists are shared where equal; the previous class's is checked first,
  // since neighbouring classes mostly lead the same way. The empty list comes
  // first, at 0; the steps hold it as null.
  std::map<std::vector<const CalleeBase*>, std::size_t> lists{{{}, 0}};
  code->calls.push_back(Call{nullptr, nullptr, kEndOfList, 0});
  code->listed.push_back(nullptr);

  // A callee's number (note [call numbers]), without kLastCall. `direct` holds the
  // Handler types, then the CharHandler types, so an index past kFirstDirect is
  // the number.
  // A capture's steps are numbered by their kind, a Capture by its handler's type
  // (note [captures]).
  auto number = [direct](const CalleeBase* callee) {
    const std::size_t place = call_place(*callee, direct);
    return place == kNotDirect ? kThroughThunk : kFirstDirect + static_cast<unsigned>(place);
  };
  auto capture_of = [&number](const CalleeBase* callee) {
    const std::uint32_t kind_and_slot = capture_code(callee);
    if (kind_and_slot == 0) return kind_and_slot;
    return (kind_and_slot >> 2) << 8 | number(callee) << 2 | (kind_and_slot & 3);
  };
  capture_slots_ = tabparse::detail::capture_slots(table.callees());
  if (capture_slots_ > (std::uint32_t{1} << 24)) throw InvalidArgument("too many nested captures");

  // note [live rows]: the rows a run can stand in, found from the start through
  // the fused steps, each numbered as it is found, the start first. Each class's
  // step is fused once, and kept as its target's number, its flags and its list.
  struct Fused {
    std::size_t next;  // among the live rows; meaningless when the step does not go on
    std::uint8_t then;
    std::size_t list;
  };
  const std::size_t classes = table.width();
  constexpr auto kUnseen = static_cast<std::size_t>(-1);
  std::vector<std::size_t> live_of(table.rows(), kUnseen);  // a table row's number among the live
  std::vector<std::size_t> live;                            // the table's row of each live one
  std::vector<Fused> fused;
  if (table.rows() > 0) {
    live_of[0] = 0;
    live.push_back(0);
  }
  FusedStep chain;
  for (std::size_t at = 0; at < live.size(); ++at) {
    const std::size_t row = live[at];
    std::vector<const CalleeBase*> previous_calls;
    std::size_t previous_list = 0;
    for (std::size_t c = 0; c < classes; ++c) {
      fuse_step(table, row, c, chain);
      const bool on = goes_on(chain.then);
      if (on && live_of[chain.next] == kUnseen) {
        live_of[chain.next] = live.size();
        live.push_back(chain.next);
      }
      if (chain.calls != previous_calls) {
        auto [it, fresh] = lists.try_emplace(chain.calls, code->calls.size());
        if (fresh) {
          for (const CalleeBase* callee : chain.calls) {
            // A Capture's call holds its handler, the callee a run calls.
            const CaptureOp* const op = capture_op(callee);
            const CalleeBase* const called =
                op != nullptr && op->kind == CaptureKind::Capture ? op->on_text.callee() : callee;
            code->calls.push_back(
                Call{callee->thunk, called, op != nullptr ? kThroughThunk : number(callee), capture_of(callee)});
            code->listed.push_back(callee);
          }
          if (!chain.calls.empty()) code->calls.back().number |= kLastCall;
          code->calls.push_back(Call{nullptr, nullptr, kEndOfList, 0});
          code->listed.push_back(nullptr);
          code->call_count += chain.calls.size();
        }
        previous_calls = chain.calls;
        previous_list = it->second;
      }
      fused.push_back(Fused{on ? live_of[chain.next] : 0,
                            static_cast<std::uint8_t>(static_cast<unsigned>(chain.then) |
                                                      (!on && chain.consumes ? kEndsConsumed : 0u)),
                            previous_list});
    }
  }
  // `calls` is complete: its addresses hold from here on.

  const std::size_t rows = live.size();
  // The live rows are numbered in the table's order, not as they were found: the
  // placement's ties (note [successor follows]) fall by row number, and found order
  // put the heads' rows where their Program ran at two thirds of its speed.
  std::vector<std::size_t> found(rows);  // the found number of each live row, in the table's order
  for (std::size_t k = 0; k < rows; ++k) found[k] = k;
  std::sort(found.begin(), found.end(), [&](std::size_t x, std::size_t y) { return live[x] < live[y]; });
  std::vector<std::size_t> number_of(rows);  // a found number's place in the table's order
  for (std::size_t k = 0; k < rows; ++k) number_of[found[k]] = k;
  // note [rows by class]: a small table's columns are the symbols, each taking its
  // steps from its class.
  const bool by_byte = rows <= kMaxBytesByByte / (kRowWidth * sizeof(Entry));
  const std::size_t width = by_byte ? kRowWidth : classes;
  code->width = width;
  if (by_byte) {
    code->classes.count = kRowWidth;
    for (std::size_t symbol = 0; symbol < 256; ++symbol)
      code->classes.of_byte[symbol] = static_cast<std::uint8_t>(symbol);
  } else {
    code->classes = table.classes();
  }
  code->class_sizes.resize(width);
  for (std::size_t c = 0; c < width; ++c) code->class_sizes[c] = code->classes.size(c);
  code->entries.resize(rows * width);
  for (std::size_t row = 0; row < rows; ++row)
    for (std::size_t c = 0; c < width; ++c) {
      const Fused& step = fused[found[row] * classes + (by_byte ? table.classes().of(static_cast<int>(c)) : c)];
      code->entries[row * width + c] =
          Entry{goes_on(then_of(step.then)) ? code->row(number_of[step.next]) : nullptr,
                step.list == 0 ? nullptr : code->calls.data() + step.list, step.then};
    }
  std::vector<Fused>().swap(fused);
  for (std::size_t row = 0; row < rows; ++row) flag_stay_loop(*code, row);

  // note [successor follows]
  const std::vector<std::size_t> place = placement(*code);
  place_rows(*code, place);
  code->state_at.resize(rows);
  for (std::size_t row = 0; row < rows; ++row) code->state_at[place[row]] = live[found[row]];
  code->direct_places = direct.size();
  for (std::size_t row = 0; row < rows; ++row) {
    Entry* const steps = code->row(row);
    for (std::size_t c = 0; c < width; ++c)
      if (steps[c].next == steps + width) steps[c].then |= kFollows;
  }

  if (by_byte) {
    index_by_byte(*code);
    if (rows > 0) byte_start_ = &code->byte_rows[place[0]];
  } else if (rows > 0) {
    start_ = code->row(place[0]);
  }
  // note [row layout]; a row by byte is indexed by the byte itself, and reads none.
  static_assert(kRowWidth * sizeof(Entry) <= 0xFFFF, "a step's place in a row fits the class map");
  for (std::size_t symbol = 0; symbol < 256; ++symbol)
    code->offsets[symbol] = static_cast<std::uint16_t>(code->classes.of_byte[symbol] * sizeof(Entry));
  offsets_ = code->offsets.data();
  width_ = width;
  code_ = std::move(code);
}

// The finished rows, each of kRowWidth steps, as ByteRows in the same places;
// the Entries are dropped.
void Program::index_by_byte(Code& code) {
  const std::size_t rows = code.rows();
  code.byte_rows.resize(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    const Entry* const steps = code.row(row);
    ByteRow& byte_row = code.byte_rows[row];
    for (std::size_t symbol = 0; symbol < kRowWidth; ++symbol) {
      const Entry& step = steps[symbol];
      byte_row.next[symbol] = step.next == nullptr ? nullptr : &code.byte_rows[code.row_of(step.next)];
      byte_row.calls[symbol] = step.calls;
      byte_row.then[symbol] = step.then;
    }
  }
  std::vector<Entry>().swap(code.entries);
}

Program::Program(Program&& other) noexcept
    : code_(std::move(other.code_)),
      start_(std::exchange(other.start_, nullptr)),
      byte_start_(std::exchange(other.byte_start_, nullptr)),
      offsets_(std::exchange(other.offsets_, nullptr)),
      width_(std::exchange(other.width_, 1)),
      direct_(other.direct_),
      capture_slots_(std::exchange(other.capture_slots_, 0)) {}

Program& Program::operator=(Program&& other) noexcept {
  if (this != &other) {
    code_ = std::move(other.code_);
    start_ = std::exchange(other.start_, nullptr);
    byte_start_ = std::exchange(other.byte_start_, nullptr);
    offsets_ = std::exchange(other.offsets_, nullptr);
    width_ = std::exchange(other.width_, 1);
    direct_ = other.direct_;
    capture_slots_ = std::exchange(other.capture_slots_, 0);
  }
  return *this;
}

const Program& Program::no_rows() noexcept {
  static const Program none;
  return none;
}

std::size_t Program::table_row(Cursor cursor) const noexcept {
  constexpr auto kNoRow = static_cast<std::size_t>(-1);
  if (!code_) return kNoRow;
  const Code& code = *code_;
  if (cursor.byte_row_ != nullptr) {
    if (code.byte_rows.empty()) return kNoRow;
    return code.state_at[static_cast<std::size_t>(cursor.byte_row_ - code.byte_rows.data())];
  }
  if (cursor.row_ == nullptr || code.entries.empty()) return kNoRow;
  return code.state_at[code.row_of(cursor.row_)];
}

std::size_t Program::rows() const noexcept {
  if (!code_) return 0;
  return code_->byte_rows.empty() ? code_->rows() : code_->byte_rows.size();
}
std::size_t Program::fused_calls() const noexcept { return code_ ? code_->call_count : 0; }

std::size_t Program::bytes() const noexcept {
  if (!code_) return 0;
  return sizeof(Code) + code_->entries.capacity() * sizeof(Entry) + code_->byte_rows.capacity() * sizeof(ByteRow) +
         code_->calls.capacity() * sizeof(Call) + code_->listed.capacity() * sizeof(const CalleeBase*) +
         code_->class_sizes.capacity() * sizeof(std::size_t) +
         code_->callees.capacity() * sizeof(std::shared_ptr<const CalleeBase>) +
         code_->state_at.capacity() * sizeof(std::size_t);
}

Program::Listing Program::listing() const {
  Listing out;
  if (!code_) return out;
  const Code& code = *code_;
  out.by_byte = !code.byte_rows.empty();
  out.classes = code.classes;
  out.direct_places = code.direct_places;
  for (const auto& callee : code.callees) out.callees.push_back(callee.get());
  const std::size_t count = rows();
  auto place_of = [&](const void* next) {
    if (next == nullptr) return Listing::kNoRow;
    if (out.by_byte) return static_cast<std::size_t>(static_cast<const ByteRow*>(next) - code.byte_rows.data());
    return code.row_of(static_cast<const Entry*>(next));
  };
  auto step_of = [&](const void* next, const Call* calls, unsigned flags) {
    Listing::Step step{place_of(next), {}, then_of(flags), (flags & kStays) != 0, (flags & kFollows) != 0,
                       (flags & kEndsConsumed) != 0};
    for (const Call* call = calls; call != nullptr && call->thunk != nullptr; ++call) {
      const unsigned number =
          call->capture != 0 ? call->capture >> 2 & ((1u << kCaptureNumberBits) - 1) : call->number & ~kLastCall;
      step.calls.push_back({code.listed[static_cast<std::size_t>(call - code.calls.data())],
                            number >= kFirstDirect ? number - kFirstDirect : kNotDirect});
    }
    return step;
  };
  for (std::size_t place = 0; place < count; ++place) {
    Listing::Row row{code.state_at[place], {}};
    for (std::size_t c = 0; c < code.width; ++c) {
      if (out.by_byte) {
        const ByteRow& r = code.byte_rows[place];
        row.steps.push_back(step_of(r.next[c], r.calls[c], r.then[c]));
      } else {
        const Entry& e = code.row(place)[c];
        row.steps.push_back(step_of(e.next, e.calls, e.then));
      }
    }
    out.rows.push_back(std::move(row));
  }
  if (start_ != nullptr) out.start = place_of(start_);
  if (byte_start_ != nullptr) out.start = place_of(byte_start_);
  return out;
}

}  // namespace tabparse::detail
