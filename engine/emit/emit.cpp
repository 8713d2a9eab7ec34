#include "engine/emit.h"

#include <map>
#include <optional>
#include <vector>

#include "engine/construct/merge_columns.h"
#include "engine/emit/emit_data.h"
#include "engine/emit/emit_plan.h"
#include "engine/emit/write.h"
#include "engine/run/fingerprint.h"

namespace tabparse {

using namespace detail;

namespace {

using namespace emit_code;

// Each callee's number in the generated code: its place in the print.
std::map<const CalleeBase*, std::size_t> numbers(const TableFingerprint& print) {
  std::map<const CalleeBase*, std::size_t> number;
  for (std::size_t i = 0; i < print.callees.size(); ++i) number.emplace(print.callees[i], i);
  return number;
}

// `given` with its equal columns merged, as construction leaves them, so that
// the same steps give the same bytes: a copy in `copy` only where some columns
// are equal, which a table from compile has none of. The table of a large
// grammar is tens of megabytes, and the emitter's peak held it twice.
const CompactTable& merged(const CompactTable& given, std::optional<CompactTable>& copy) {
  const ColumnClasses columns = equal_columns(
      given.rows(), given.width(), [&](std::size_t row, std::size_t c) { return given.at(row, c); },
      [&](std::size_t code) { return std::size_t{given.classes().of_byte[code]}; });
  bool same = columns.classes == given.classes();
  for (std::size_t c = 0; same && c < columns.from.size(); ++c) same = columns.from[c] == c;
  if (same) return given;
  return copy.emplace(given.with_columns(columns.classes, columns.from));
}

emit_plan::Plan plan_of(const CompactTable& table, const EmitOptions& options) {
  return table.rows() == 0 ? emit_plan::Plan{}
                           : emit_plan::plan_table(table, options.profile, options.flatten_rows, options.code_rows);
}

}  // namespace

std::string emit_parser(const TransitionTable& table, std::span<const void* const> direct,
                        const EmitOptions& options) {
  return emit_parser(compact(table), direct, options);
}

std::string print_plan(const CompactTable& given, std::span<const void* const> direct, const EmitOptions& options) {
  check_names(options);  // the plan names nothing, but it refuses what emit_parser refuses
  const CompactTable table = merge_columns(given);
  const TableFingerprint print = fingerprint(table, direct);
  if (table.rows() == 0) return "no rows\n";
  const emit_plan::Plan plan = emit_plan::plan_table(table, options.profile, options.flatten_rows, options.code_rows);
  std::string out = plan.large ? "large plan (no flatten)" : "small plan (flatten)";
  for (std::size_t i = 0; i < print.callee_fingerprints.size(); ++i)
    out += (i == 0 ? ", callees: c" : ", c") + std::to_string(i) + " " + comment_name(print.callee_fingerprints[i].name) +
           (print.callee_fingerprints[i].place == kNotDirect ? " (thunk)" : " (direct " + std::to_string(print.callee_fingerprints[i].place) + ")");
  return out + "\n" + emit_plan::print(plan, numbers(print));
}

// The parts in the order of engine/emit/write.h. The rows and the loops over data
// are written first, so that the entries and exits know the labels they jump to.
std::string emit_parser(const CompactTable& given, std::span<const void* const> direct, const EmitOptions& options) {
  check_names(options);
  std::optional<CompactTable> copy;
  const CompactTable& table = merged(given, copy);
  const TableFingerprint print = fingerprint(table, direct);
  const emit_plan::Plan plan = plan_of(table, options);
  // A large plan's rows past its code budget, and its steps at the end of the
  // text, are data (note [rows as data] in emit_plan.h).
  const emit_data::DataRows data = plan.large ? emit_data::data_rows(plan, table.rows()) : emit_data::DataRows{};
  Writer w(plan, print, numbers(print), data);
  std::vector<Block> rows;
  for (std::size_t row : plan.row_order) rows.push_back(text_row(row, plan.text_rows.at(row), w));
  if (!plan.large)
    for (const auto& [row, step] : plan.end_rows) rows.push_back(end_row(row, step, w));
  const std::string loop = data.has_rows ? data_loop(w, options.name) : "";

  // One part after another: the entries note jumps that the blocks read. The
  // parts are joined once their size is known: a large header grown by appending
  // held it twice over at its peak.
  std::vector<std::string> parts;
  parts.push_back(preamble(table, plan, options));
  parts.push_back(print_members(print, direct, w));
  parts.push_back(entry_points(w.capture_slots(), plan.large));
  parts.push_back(run_head(plan.large, options.restrict_text, options.name, w.capture_slots()));
  if (table.rows() == 0) {
    parts.push_back("    throw tabparse::IndexOutOfBounds();  // state 0 is not a row\n  }\n");
  } else {
    parts.push_back(entries(w));
    parts.push_back(blocks(std::move(rows), w));
    parts.push_back(loop);
    parts.push_back(exits(w));
    if (plan.large) parts.push_back("\n" + data_calls(w));
  }
  parts.push_back(closing(options));
  std::size_t size = 0;
  for (const std::string& part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (std::string& part : parts) {
    out += part;
    part = {};
  }
  return out;  // not a copy of the header
}

}  // namespace tabparse
