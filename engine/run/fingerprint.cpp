/*
 * Writes a table's steps as a compact text, and checks a parser's table against such a text.
 * fingerprint() numbers the callees, then puts the byte classes and each row, either whole or as
 * its differences from an earlier row. match_fingerprint() reads the same fields back in the same
 * order, comparing row by row, and throws GeneratedCodeMismatch at the first difference. Both
 * number callees through Numbering, so the vectors they return line up index by index. A change to
 * the order of the puts needs the same change in the reads.
 */
#include "engine/run/fingerprint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/text/symbol.h"
#include "engine/error.h"
#include "engine/text/step_text.h"
#include "engine/run/captures.h"
#include "engine/run/similar_rows.h"

namespace tabparse::detail {

namespace {

// A character's place here is its digit's value, which Reader finds by searching the same string,
// so reordering it would change the meaning of texts already written.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Five bits to a character, lowest first; 32 on a character means more follow.
void put(std::string& out, std::uint64_t value) {
  // The body runs before the test, so that 0 still writes one character, "A". 100 is 3 * 32 + 4:
  // it writes digit 4 + 32 = 36, "k", then digit 3, "D".
  do {
    const auto bits = static_cast<std::size_t>(value & 31);
    value >>= 5;
    out += kAlphabet[bits | (value != 0 ? 32 : 0)];
  } while (value != 0);
}

// Folds the sign into the lowest bit, so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. Adding 1 before negating keeps the lowest int64 from overflowing.
std::uint64_t zigzag(std::int64_t value) {
  return value < 0 ? (static_cast<std::uint64_t>(-(value + 1)) << 1) | 1 : static_cast<std::uint64_t>(value) << 1;
}

std::int64_t unzigzag(std::uint64_t value) {
  return (value & 1) != 0 ? -static_cast<std::int64_t>(value >> 1) - 1 : static_cast<std::int64_t>(value >> 1);
}

// A step with its callee numbered as the print numbers it.
struct Entry {
  Move move = Move::Stay;
  int target = kUndefinedTarget;
  int callee = -1;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Numbers callees in the order a reading row by row, symbol by symbol meets them.
// Classes are in the order of their lowest symbol, so reading class by class
// meets each callee first where reading symbol by symbol would.
class Numbering {
 public:
  explicit Numbering(std::span<const void* const> direct) : direct_(direct) {}

  int operator()(const CalleeBase* callee) {
    if (callee == nullptr) return -1;
    // Callees are told apart by address, not name: two handlers of one name get two numbers. The
    // number is the callee's index in both vectors, which therefore must grow together.
    auto [it, fresh] = number_.try_emplace(callee, static_cast<int>(callees.size()));
    if (fresh) {
      callees.push_back(callee);
      prints.push_back(CalleeFingerprint{callee->name, call_place(*callee, direct_), capture_code(callee)});
    }
    return it->second;
  }

  std::vector<const CalleeBase*> callees;
  std::vector<CalleeFingerprint> prints;

 private:
  std::span<const void* const> direct_;
  std::map<const CalleeBase*, int> number_;
};

[[noreturn]] void damaged() {
  // A text that cannot be read points to no step of the table, hence row 0 and any symbol.
  throw GeneratedCodeMismatch(0, GeneratedCodeMismatch::kAnySymbol,
                              "the generated code's fingerprint is damaged (an edited or cut file?)");
}

// Reads a print's text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::uint64_t next() {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 5) {
      // 64 bits take at most 13 characters, the last at shift 60. A fourteenth is refused before
      // its shift could pass the width of the value.
      if (at_ == text_.size() || shift > 60) damaged();
      const std::size_t digit = kAlphabet.find(text_[at_++]);
      if (digit == std::string_view::npos) damaged();
      value |= static_cast<std::uint64_t>(digit & 31) << shift;
      if ((digit & 32) == 0) return value;
    }
  }
  // The bound is exclusive, and a bound of 0 refuses every value. Callers rely on this to keep
  // indexes and lengths inside their arrays.
  std::size_t below(std::size_t bound) {
    const std::uint64_t value = next();
    if (value >= bound) damaged();
    return static_cast<std::size_t>(value);
  }
  bool done() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string describe(const Entry& entry, std::span<const CalleeFingerprint> callees) {
  std::string text = move_name(entry.move);
  // read_run limits a callee's number only to what an int holds, so it can lie past the list; it
  // is tested here before it is used as an index.
  if (entry.callee >= 0 && static_cast<std::size_t>(entry.callee) >= callees.size()) {
    text += " handler #" + std::to_string(entry.callee) + ", which the generated code does not hold";
  } else if (entry.callee >= 0) {
    const CalleeFingerprint& callee = callees[static_cast<std::size_t>(entry.callee)];
    text += " " + (callee.name.empty() ? std::string("_") : quoted(callee.name));
    // capture_code keeps the kind in the low two bits: slot 3 of a Capture is 3 << 2 | 3 = 15, and
    // 15 >> 2 gives back 3.
    if (callee.capture != 0) text += " (a capture's step, slot " + std::to_string(callee.capture >> 2) + ")";
    text += callee.place == kNotDirect ? " (through its thunk)" : " (direct type " + std::to_string(callee.place) + ")";
  }
  return text + " -> " + std::to_string(entry.target);
}

}  // namespace

TableFingerprint fingerprint(const CompactTable& table, std::span<const void* const> direct) {
  TableFingerprint print;
  print.rows = table.rows();
  const SymbolClasses& classes = table.classes();
  put(print.steps, classes.count);
  // Byte classes go out as (class, length) runs that together cover exactly 256 codes, so no count
  // of runs is needed.
  for (std::size_t code = 0; code < 256;) {
    std::size_t length = 1;
    while (code + length < 256 && classes.of_byte[code + length] == classes.of_byte[code]) ++length;
    put(print.steps, classes.of_byte[code]);
    put(print.steps, length);
    code += length;
  }
  // Every step numbered, its callee as the print numbers it, and each row's base.
  const std::size_t width = table.width();
  Numbering number(direct);
  std::vector<Entry> entries(table.rows() * width);
  std::vector<std::uint32_t> ids(entries.size());
  std::unordered_map<std::uint64_t, std::uint32_t> id_of;
  for (std::size_t row = 0; row < table.rows(); ++row)
    for (std::size_t c = 0; c < width; ++c) {
      const Step step = table.at(row, c);
      Entry& e = entries[row * width + c];
      e = Entry{step.move, step.target, number(step.callee)};
      // Packs the whole step into one number: target in the high 32 bits, callee + 1 from bit 2,
      // move in the low two. Adding 1 makes "no callee" 0. Equal steps thus share an id, and
      // similar_rows can compare ids instead of entries.
      const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.target)) << 32) |
                                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.callee + 1)) << 2) |
                                static_cast<std::uint64_t>(e.move);
      ids[row * width + c] = id_of.try_emplace(key, static_cast<std::uint32_t>(id_of.size())).first->second;
    }
  const std::vector<std::size_t> base =
      similar_rows(ids, width, kNoBase, std::vector<bool>(table.rows(), true));
  // The order length, move, target, callee + 1 is what read_run expects.
  auto put_run = [&](const Entry& e, std::size_t length) {
    put(print.steps, length);
    put(print.steps, static_cast<std::uint64_t>(e.move));
    put(print.steps, zigzag(e.target));
    put(print.steps, static_cast<std::uint64_t>(e.callee + 1));
  };
  for (std::size_t row = 0; row < table.rows(); ++row) {
    const Entry* steps = &entries[row * width];
    if (base[row] == kNoBase) {
      // 0 says that the row is written whole. A row with a base writes its distance back to it,
      // which must be at least 1 to be told from this.
      put(print.steps, 0);
      for (std::size_t c = 0; c < width;) {
        std::size_t length = 1;
        while (c + length < width && steps[c + length] == steps[c]) ++length;
        put_run(steps[c], length);
        c += length;
      }
      continue;
    }
    put(print.steps, row - base[row]);
    const Entry* from = &entries[base[row] * width];
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // (first class, length) of the differences
    for (std::size_t c = 0; c < width;) {
      if (steps[c] == from[c]) {
        ++c;
        continue;
      }
      // A run of differences also stops where the row agrees with its base again. With base A A B
      // B and row A C C B, the one run starts at class 1 with length 2: the text gets count 1, gap
      // 1, then C for 2 classes.
      std::size_t length = 1;
      while (c + length < width && steps[c + length] == steps[c] && steps[c + length] != from[c + length]) ++length;
      runs.emplace_back(c, length);
      c += length;
    }
    put(print.steps, runs.size());
    std::size_t at = 0;
    for (const auto& [first, length] : runs) {
      // Each gap counts from the end of the run before, not from the start of the row, which keeps
      // the numbers small.
      put(print.steps, first - at);
      put_run(steps[first], length);
      at = first + length;
    }
  }
  print.callees = std::move(number.callees);
  print.callee_fingerprints = std::move(number.prints);
  return print;
}

std::vector<const CalleeBase*> match_fingerprint(const CompactTable& table, std::span<const void* const> direct,
                                                 std::size_t rows, std::string_view steps,
                                                 std::span<const CalleeFingerprint> callees) {
  Reader reader(steps);
  SymbolClasses printed;
  printed.count = reader.below(258);
  // A count of 0 must be refused here, or count - 1 below would wrap to a huge bound. The largest
  // count, 257, leaves byte classes up to 255, which fit of_byte's eight bits.
  if (printed.count == 0) damaged();
  for (std::size_t code = 0; code < 256;) {
    const std::size_t c = reader.below(printed.count - 1);
    const std::size_t length = reader.below(256 - code + 1);
    // A run of no bytes would not move the loop on. The bound above keeps a run from writing past
    // code 255.
    if (length == 0) damaged();
    for (std::size_t i = 0; i < length; ++i) printed.of_byte[code + i] = static_cast<std::uint8_t>(c);
    code += length;
  }
  const bool same_classes = printed == table.classes();
  Numbering number(direct);
  std::vector<Entry> ours(printed.count);
  // Calling this numbers the callee as a side effect, so it must be called for each step, rows and
  // symbols ascending, before any comparison; a skipped step could shift the numbers of later
  // callees.
  auto theirs = [&](std::size_t row, std::size_t c) {
    const Step step = table.at(row, c);
    return Entry{step.move, step.target, number(step.callee)};
  };
  // The same step on both sides: its callee the same one by number, name and place.
  auto same = [&](const Entry& a, const Entry& b) {
    // A callee below 0 means none and looks nothing up. Otherwise b's number equals a's by this
    // point, and having come from `number` it is a valid index into its prints.
    return a.move == b.move && a.target == b.target && a.callee == b.callee &&
           (a.callee < 0 || (static_cast<std::size_t>(a.callee) < callees.size() &&
                             callees[static_cast<std::size_t>(a.callee)] ==
                                 number.prints[static_cast<std::size_t>(b.callee)]));
  };
  auto differ = [&](std::size_t row, int symbol, const Entry& a, const Entry& b) {
    throw GeneratedCodeMismatch(static_cast<int>(row), symbol,
                                "generated from " + describe(a, callees) + ", the parser's table holds " +
                                    describe(b, number.prints));
  };
  // Rows that both sides have are compared before the row counts, so a changed step is reported at
  // its own place rather than as a mere difference in size.
  const std::size_t common = rows < table.rows() ? rows : table.rows();
  // Every row decoded so far: a row's base is an earlier one.
  std::vector<Entry> decoded;
  auto read_run = [&](std::size_t at, std::size_t most) {
    const std::size_t length = reader.below(most - at + 1);
    const auto move = static_cast<Move>(reader.below(4));
    const std::int64_t target = unzigzag(reader.next());
    const auto callee = static_cast<std::int64_t>(reader.next()) - 1;
    // The ranges are tested before the casts to int below. A length of 0 would leave the loop over
    // a whole row at the same class.
    if (length == 0 || target < INT32_MIN || target > INT32_MAX || callee > INT32_MAX) damaged();
    for (std::size_t i = 0; i < length; ++i) ours[at + i] = Entry{move, static_cast<int>(target), static_cast<int>(callee)};
    return at + length;
  };
  for (std::size_t row = 0; row < common; ++row) {
    // At most `row`, so a base never lies before row 0, and row 0 itself can only be written
    // whole.
    const std::size_t back = reader.below(row + 1);
    if (back == 0) {
      for (std::size_t c = 0; c < printed.count;) c = read_run(c, printed.count);
    } else {
      // Rows lie end to end in `decoded`: with 10 classes, row 5 with back 2 copies from (5 - 2) *
      // 10 = 30.
      const std::size_t from = (row - back) * printed.count;
      std::copy(decoded.begin() + static_cast<std::ptrdiff_t>(from),
                decoded.begin() + static_cast<std::ptrdiff_t>(from + printed.count), ours.begin());
      const std::size_t runs = reader.below(printed.count + 1);
      std::size_t at = 0;
      for (std::size_t i = 0; i < runs; ++i) {
        at += reader.below(printed.count - at + 1);
        // A gap may reach the end of the row, but a run must follow it and needs at least one
        // class left.
        if (at >= printed.count) damaged();
        at = read_run(at, printed.count);
      }
    }
    // Stored with its differences applied, so a later row can take this one as base without
    // following a chain.
    decoded.insert(decoded.end(), ours.begin(), ours.end());
    if (same_classes) {
      for (std::size_t c = 0; c < printed.count; ++c) {
        const Entry other = theirs(row, c);
        if (!same(ours[c], other)) differ(row, printed.first_symbol(c), ours[c], other);
      }
    } else {
      // Where the classes differ, each symbol is looked up through both sides' own classes, so a
      // table that groups symbols otherwise but takes the same steps still matches.
      for (int symbol = 0; symbol < kRowWidth; ++symbol) {
        const Entry& mine = ours[printed.of(symbol)];
        const Entry other = theirs(row, table.classes().of(symbol));
        if (!same(mine, other)) differ(row, symbol, mine, other);
      }
    }
  }
  // Must come before the test for text left over: when the print has more rows than the table, the
  // rest of its rows are still unread.
  if (rows != table.rows())
    throw GeneratedCodeMismatch(static_cast<int>(common), GeneratedCodeMismatch::kAnySymbol,
                                "generated from a table of " + std::to_string(rows) +
                                    " rows, the parser's table has " + std::to_string(table.rows()));
  if (!reader.done()) damaged();
  // Every step has matched by now, so each of the table's callees is in the list; what remains to
  // catch is a list with more callees than the steps use.
  if (callees.size() != number.callees.size())
    throw GeneratedCodeMismatch(0, GeneratedCodeMismatch::kAnySymbol,
                                "generated for " + std::to_string(callees.size()) + " handlers, the parser's table has " +
                                    std::to_string(number.callees.size()));
  return std::move(number.callees);
}

}  // namespace tabparse::detail
