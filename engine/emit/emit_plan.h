#pragma once
// The emitter's plan of a table (engine/emit.h): which rows a run can reach, with
// text ahead or at the end of the text; each reachable row's groups of classes
// whose fused steps are equal (engine/run/fusion.h), tested as the ranges of codes
// that fall in them; how often a run over a profile text takes each; the order in
// which the row tests them, its stay loop, and the order of the rows (the layout
// decisions of engine/run/layout.h, shared with the Program). The passes that make
// it are listed in engine/emit/plan_passes.h; the writer (engine/emit/write.h)
// turns it into code; print() shows it.
//
// The plan works from the compact table: it never builds a row of 257 steps, so
// it takes time and memory in proportion to the rows times the classes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/compact.h"
#include "engine/run/fusion.h"
#include "engine/outcome.h"
#include "engine/run/similar_rows.h"
#include "engine/tables.h"

namespace tabparse::detail::emit_plan {

// Orders fused steps, so that a plan keeps each distinct one once.
struct StepOrder {
  bool operator()(const FusedStep& a, const FusedStep& b) const {
    return std::tie(a.then, a.next, a.calls, a.consumes) < std::tie(b.then, b.next, b.calls, b.consumes);
  }
};
// The distinct fused steps of a plan's groups: a large plan has a group for
// nearly every class of every row, and most share their step with others.
using Steps = std::set<FusedStep, StepOrder>;

// Classes of one row whose fused steps are equal.
struct Group {
  const FusedStep* step = nullptr;  // among the plan's Steps, which copies of the plan share
  // At most 257 each: narrow, as a large plan holds millions of groups.
  std::uint16_t class_count = 0;
  std::uint16_t range_count = 0;
  std::int16_t first_code = 0;
  std::uint16_t codes = 0;
  // How often the profile's run takes it is the row's (RowPlan::taken_of): with
  // the count here, every group was half as large again.
};

// A group's classes and codes, ascending.
struct GroupCodes {
  std::vector<std::size_t> classes;
  std::vector<std::pair<int, int>> ranges;
};

struct RowPlan {
  std::vector<Group> groups;
  // Of each group: filled for the rows written as code (fill_ranges), apart from
  // the groups, as a large plan keeps millions of groups of rows of data.
  std::vector<GroupCodes> codes;
  const GroupCodes& codes_of(const Group& g) const { return codes[static_cast<std::size_t>(&g - groups.data())]; }
  // Of each group, how often the profile's run takes it; empty for a row it
  // never enters, as most rows of a large plan are.
  std::vector<std::uint64_t> taken;
  std::uint64_t taken_of(const Group& g) const {
    return taken.empty() ? 0 : taken[static_cast<std::size_t>(&g - groups.data())];
  }
  // Of each class but the end's; narrow, as a large plan keeps one for every row.
  std::vector<std::int16_t> group_of;
  int stay = -1;              // the group written as the row's stay loop; -1: none
  std::vector<int> order;     // every group, in the order they are tested
  // How many of `order` the row's code tests; in a large plan the others are
  // left to the row's data (note [rows as data]).
  std::size_t coded = 0;
  // In a large plan, an earlier row whose data this row's goes on to for the
  // classes where their steps are equal (engine/run/similar_rows.h), or kNoBase; and
  // whether each class is one where they differ.
  std::size_t base = kNoBase;
  std::vector<bool> differs;
  // In a large plan, a row past the code budget: written as data that one loop
  // reads (note [rows as data]), not as code of its own.
  bool data = false;
  // A row of data that the profile takes, listed with a step for every class, so
  // that the loop finds its step with one read instead of a search.
  bool dense = false;
  // The stay loop calls nothing and the profile's runs of it are long: it skips
  // them 16 bytes at a time (note [wide stays]).
  bool wide = false;
};

struct Plan {
  SymbolClasses classes;
  std::shared_ptr<const Steps> steps;  // that the groups point to
  std::map<std::size_t, RowPlan> text_rows;   // rows entered with text ahead
  std::map<std::size_t, FusedStep> end_rows;  // rows entered at the end of the text: their step there
  std::vector<std::size_t> row_order;         // the text rows written as code, in the order written
  bool profiled = false;
  // In a large plan, of each row: how many of the profile's steps there a guess
  // from the bytes before each foresaw (note [code or table]).
  std::vector<std::uint64_t> foreseen;
  bool large = false;  // past EmitOptions::flatten_rows (note [large plans] in emit.h)
};

// The group that most classes of the row fall in, the first on a tie.
std::size_t widest_group(const RowPlan& p);
// A row of data whose classes outside its widest group are at most this many is
// listed by those classes, neither in full nor as its differences from a base:
// its search reads one or two entries, which are as many as a base would take,
// and where one of them leads on to the next row the loop takes it without a
// search (kDataFollow in engine/emit/emit_data.h). A trie's rows past its first
// letters are such rows.
inline constexpr std::size_t kFewEntries = 2;
// Whether the row is one of those.
bool lists_few(const RowPlan& p);

// The plan of a table with rows: every row a run reaches, its groups counted on
// `profile` and ordered for testing, and the order of the rows. Past
// `flatten_rows` rows the plan is large: at most `code_rows` rows are written as
// code, the others as data (note [rows as data]), and rows much like an earlier
// one of the same kind have it as their base. Raises MalformedGrammar for a
// reachable cycle of steps that call no handler (note [endless runs] in emit.h)
// and for a step that calls an empty handler.
Plan plan_table(const CompactTable& table, std::string_view profile, std::size_t flatten_rows,
                std::size_t code_rows);

// The plan as text, one line per row and per group, for reading and for tests
// that catch a lost decision: rows in the order written, each with its groups in
// the order tested (ranges, calls by callee number, where it leads, the profile's
// count), the stay loop marked, then the rows written as data, and the rows at the
// end of the text.
// `number` gives each callee's number in the generated code.
std::string print(const Plan& plan, const std::map<const CalleeBase*, std::size_t>& number);

// note [rows as data]
// A large grammar's run spends nearly all its time in a few of its rows, and in
// a few ways out of each: the profile's hottest rows (or, without a profile,
// those nearest row 0) up to EmitOptions::code_rows are written as code, and only
// for the groups that the profile takes (without one, the first few in the order
// tested). Every row is also written as arrays that one loop of the generated
// code reads (engine/emit/emit_data.h): the rows of no code, and the other groups of
// the rows of code. The code then grows with the hot part of the grammar, and the
// compilers read the rest as constants, which costs them little (a row of code
// with every group written made clang's register allocator the larger part of
// its time). Each form of a step keeps its meaning: a step from code to data
// sets the row and enters the loop, with the code already read where the row's
// code has tested it; a step from the loop to a row of code enters its label.
// The rows of data that the profile takes are listed in full, a step for every
// class, within a budget of steps, and a loop of their own walks them reading
// one cell a code, as the Program does: a trie whose text walks thousands of
// rows ran at half the Program's speed while its loop searched each row's
// entries and then its bases'. A row that differs from its widest group in a
// class or two (kFewEntries) lists those instead, with no base: a trie's rows
// past its first letters, each leading on to the next by one letter, which the
// loop takes without a search (kDataFollow in emit_data.h), so that the
// processor runs along the word while each test waits; listed in full, they
// filled the cache, and through a base their search waited on two rows. Where
// the profile takes such a row both ways (a trie's words part there), it is
// listed in full after all, while the cells stay within the second-level cache:
// its search would end now at one entry and now at the other, which the
// processor does not foresee.

// note [code or table]
// Code is not always faster than a table. A row whose steps go many ways in no
// order the processor can learn, such as the first letters of a keyword set's
// words drawn at random, is one mispredicted jump a code as code; the Program's
// table turns the same choice into a load. Where the processor does learn the
// way, code wins by more than the loads it saves: the table's next row waits for
// the load of the step before it, while predicted jumps run ahead. With a
// profile, a row is written as code only where code pays: its steps call
// handlers in one in four (calls inline, where the loop over data calls through
// a switch), or its way is foreseen three steps in four, either because one
// group takes them or because the 16 bytes before a step tell its group, as
// they did when last seen at that row (Foresight in engine/emit/profile.cpp
// stands in for the processor's predictor). Others are rows of data listed in
// full.
//   - A trie of a thousand words in random order: rows foreseen would be code,
//     the first letters are data; about 0.85 of the Program's speed, where every
//     row as code ran at 0.68 and 0.64 on two machines. As the rows foreseen are
//     entered from the first letters, they are data too (note [entered from
//     code] in engine/emit/rows_as_data.cpp): about 0.97 of the Program.
//   - HTTP request heads: a field's name follows from the line before, so the
//     rows of the names' trie are code, at 2.3 to 2.5 times the Program's speed;
//     judged by their usual group alone, they were data, at 1.3.
//   - A C lexer's rows call a handler at nearly every letter, so they are code
//     (every hot row as data ran it at 0.6).

// note [wide stays]
// A stay loop that calls nothing, such as the bytes of a header's value or of a
// comment, only looks for the first byte that leaves it. Read a byte at a time,
// that costs a test and a jump per byte; engine/run/skip_run.h reads 16 at a time
// where the processor can, which ran a request head's values about a quarter
// faster. It pays only for long runs: each call costs about what a few bytes
// read one by one do. So with a profile, a row's stay loop is wide when it calls
// nothing, tests at most kWideRanges ranges, and the profile's runs of it average
// kWideRun bytes or more; without one, none is.

}  // namespace tabparse::detail::emit_plan
