#include "engine/emit.h"

#include <map>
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
  // Equal columns merged, as construction leaves them: the same steps give the same bytes.
  const CompactTable table = merge_columns(given);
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

  // One part after another: the entries note jumps that the blocks read.
  std::string out = preamble(table, plan, options);
  out += print_members(print, direct, w);
  out += entry_points(w.capture_slots(), plan.large);
  out += run_head(plan.large, options.restrict_text, options.name, w.capture_slots());
  if (table.rows() == 0) return out + "    throw tabparse::IndexOutOfBounds();  // state 0 is not a row\n  }\n" + closing(options);
  out += entries(w);
  out += blocks(std::move(rows), w);
  out += loop;
  out += exits(w);
  if (plan.large) {
    out += '\n';
    out += data_calls(w);
  }
  return out + closing(options);
}

}  // namespace tabparse
