#include "engine/emit.h"

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/emit_plan.h"
#include "engine/error.h"
#include "engine/fingerprint.h"
#include "engine/fusion.h"

namespace tabparse {

namespace {

using namespace emit_plan;

bool is_identifier(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

void check_names(const EmitOptions& options) {
  if (!is_identifier(options.name))
    throw InvalidArgument("the generated parser's name is not a C++ identifier: '" + options.name + "'");
  std::string_view rest = options.name_space;
  while (!rest.empty()) {
    const std::size_t colons = rest.find("::");
    if (!is_identifier(rest.substr(0, colons)))
      throw InvalidArgument("the generated parser's namespace is not made of C++ identifiers: '" +
                            options.name_space + "'");
    rest = colons == std::string_view::npos ? std::string_view() : rest.substr(colons + 2);
    if (colons != std::string_view::npos && rest.empty())
      throw InvalidArgument("the generated parser's namespace ends in '::': '" + options.name_space + "'");
  }
}

// A symbol as comments show it: printable characters quoted, others by code. No
// backslash, which would join a `//` comment to the next line.
std::string comment_symbol(int code) {
  if (code == kEndOfInput) return "end";
  if (code >= 32 && code <= 126 && code != '\\') return std::string("'") + static_cast<char>(code) + "'";
  return std::to_string(code);
}

std::string comment_name(const std::string& name) {
  if (name.empty()) return "_";
  std::string out;
  for (char c : name) out += (c >= 32 && c <= 126 && c != '\\') ? c : '?';
  return out;
}

std::string string_literal(std::string_view text) {
  static const char* const kDigits = "01234567";
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte <= 126) {
      out += c;
    } else {
      out += '\\';
      out += kDigits[byte >> 6];
      out += kDigits[(byte >> 3) & 7];
      out += kDigits[byte & 7];
    }
  }
  return out + "\"";
}

std::string show_ranges(const std::vector<std::pair<int, int>>& ranges) {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i == 4) return out + " and " + std::to_string(ranges.size() - i) + " more";
    if (i > 0) out += " ";
    const auto [lo, hi] = ranges[i];
    out += lo == hi ? comment_symbol(lo) : comment_symbol(lo) + ".." + comment_symbol(hi);
  }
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

class Writer {
 public:
  Writer(const TablePrint& print, std::map<const CalleeBase*, std::size_t> numbers)
      : print_(print), numbers_(std::move(numbers)) {}

  // The statements that make `calls` with the code `code` (an expression).
  std::string calls(const std::vector<const CalleeBase*>& calls, const std::string& code,
                    const std::string& indent) const {
    std::string out;
    for (const CalleeBase* callee : calls) {
      const std::size_t number = numbers_.at(callee);
      const std::size_t place = print_.callee_prints[number].place;
      const std::string c = "c[" + std::to_string(number) + "]";
      if (place == kNotDirect)
        out += indent + "tabparse::generated::thunk(" + c + ", " + code + ");\n";
      else
        out += indent + "tabparse::call_at<" + std::to_string(place) + ", Direct...>(" + c + ", " + code +
               ");\n";
    }
    return out;
  }

  std::string names(const std::vector<const CalleeBase*>& calls) const {
    std::string out;
    for (const CalleeBase* callee : calls) out += (out.empty() ? "" : ", ") + comment_name(callee->name);
    return out.empty() ? "no call" : out;
  }

  // Where a step goes once its calls are made, with text ahead or at the end.
  std::string go(const FusedStep& step, bool at_end) {
    switch (step.then) {
      case Then::Consume:
      case Then::Stay:
        return jump((at_end ? "end_" : "row_") + std::to_string(step.next));
      case Then::Accept:
        return consumed(step, at_end) + jump("accept");
      case Then::Reject:
        return consumed(step, at_end) + jump("reject");
      case Then::OutOfBounds:
        return consumed(step, at_end) + jump("out_of_bounds");
    }
    return "";
  }

  std::string where(const FusedStep& step) const {
    switch (step.then) {
      case Then::Consume: return "then state " + std::to_string(step.next);
      case Then::Stay: return "then state " + std::to_string(step.next) + ", at the same symbol";
      case Then::Accept: return "then success";
      case Then::Reject: return "then failure";
      case Then::OutOfBounds: return "then a state that is not a row";
    }
    return "";
  }

  // A case of a row switch that enters the code at `label`.
  std::string enter(std::size_t row, const std::string& label) {
    return "        case " + std::to_string(row) + ": " + jump(label) + "\n";
  }

  std::string enter_first() { return jump("row_0"); }

  bool referenced(const std::string& label) const { return used_.contains(label); }
  void read_code() { reads_code_ = true; }
  bool reads_code() const { return reads_code_; }

 private:
  // A run fed in pieces reports where it stopped: past the exit's symbol when the
  // step that reached the exit consumed it. A whole run never reads p again there.
  static std::string consumed(const FusedStep& step, bool at_end) { return step.consumes && !at_end ? "++p; " : ""; }

  std::string jump(const std::string& label) {
    used_.insert(label);
    return "goto " + label + ";";
  }

  const TablePrint& print_;
  std::map<const CalleeBase*, std::size_t> numbers_;
  std::set<std::string> used_;
  bool reads_code_ = false;
};

struct Block {
  std::string label;
  std::string code;
};

// How likely the test of the group at `at` in the row's order is to hold, as
// the profile counted it: the compilers weigh a row's tests without knowing the
// text and, past a few rows and a stay loop, took a row's usual group for a cold
// path and left its calls out of line. Among the steps that reach the test (those
// of its group and the groups tested after it; a stay loop's repeats never do),
// a group taken by most is likely, one counted as never taken is unlikely; no
// profile, no hint.
std::string hint(const RowPlan& plan, std::size_t at) {
  std::uint64_t entries = 0;
  std::uint64_t reach = 0;
  for (std::size_t i = 0; i < plan.order.size(); ++i) {
    const Group& g = plan.groups[static_cast<std::size_t>(plan.order[i])];
    entries += g.taken;
    if (i >= at && plan.order[i] != plan.stay) reach += g.taken;
  }
  const std::uint64_t taken = plan.groups[static_cast<std::size_t>(plan.order[at])].taken;
  if (entries == 0) return "";
  if (taken * 1000 < entries) return " [[unlikely]]";
  return taken * 2 > reach ? " [[likely]]" : "";
}

Block text_row(std::size_t row, const RowPlan& plan, Writer& w) {
  const std::string in = "    ";
  std::string code = in + "// state " + std::to_string(row) + "\n";
  code += in + "if (p == end) " + w.go(FusedStep{{}, Then::Stay, row}, true) + "\n";
  // A row whose one group calls nothing needs no code.
  const bool skips = plan.stay >= 0 && plan.groups[static_cast<std::size_t>(plan.stay)].codes == 256 &&
                     plan.groups[static_cast<std::size_t>(plan.stay)].step.calls.empty();
  if (!skips && (plan.stay >= 0 || plan.order.size() > 1 || !plan.groups.front().step.calls.empty())) {
    code += in + "s = *p;\n";
    w.read_code();
  }
  const std::string loop_end = "if (++p == end) " + w.go(FusedStep{{}, Then::Stay, row}, true);
  const std::string retest = "row_" + std::to_string(row) + "_read";
  for (std::size_t i = 0; i < plan.order.size(); ++i) {
    const int group = plan.order[i];
    const Group& g = plan.groups[static_cast<std::size_t>(group)];
    const bool last = i + 1 == plan.order.size();
    const std::string ranges = last && i > 0 ? std::string("else") : show_ranges(g.ranges);
    if (group == plan.stay) {
      // The stay loop: first, it falls through to the other tests when it ends;
      // later, it goes back to the tests before it.
      const std::string comment = "  // " + ranges + ": " + w.names(g.step.calls) + ", and stay";
      if (g.codes == 256 && g.step.calls.empty()) {
        code += in + "p = end;" + comment + "\n" + in + w.go(FusedStep{{}, Then::Stay, row}, true) + "\n";
      } else if (g.codes == 256) {
        code += in + "for (;;) {" + comment + "\n" + w.calls(g.step.calls, "s", in + "  ");
        code += in + "  " + loop_end + "\n" + in + "  s = *p;\n" + in + "}\n";
      } else {
        const std::string test = test_of(g.ranges);
        const std::string inner = last ? in : in + "  ";
        code += last ? in + "do {" + comment + "\n" : in + "if (" + test + ") {" + comment + "\n" + inner + "do {\n";
        code += w.calls(g.step.calls, "s", inner + "  ") + inner + "  " + loop_end + "\n" + inner + "  s = *p;\n";
        code += inner + "} while (" + test + ");\n";
        if (i > 0) {
          code += inner + "goto " + retest + ";\n";
          const std::string read = in + "s = *p;\n";
          code.insert(code.find(read) + read.size(), "  " + retest + ":\n");
        }
        if (!last) code += in + "}\n";
      }
      continue;
    }
    const std::string comment = "// " + ranges + ": " + w.names(g.step.calls) + ", " + w.where(g.step);
    std::string body = w.calls(g.step.calls, "s", last ? in : in + "  ");
    if (g.step.then == Then::Consume) body += (last ? in : in + "  ") + "++p;\n";
    body += (last ? in : in + "  ") + w.go(g.step, false) + "\n";
    if (last)
      code += in + comment + "\n" + body;
    else
      code += in + "if (" + test_of(g.ranges) + ")" + hint(plan, i) + " {  " + comment + "\n" + body + in + "}\n";
  }
  return Block{"row_" + std::to_string(row), code};
}

Block end_row(std::size_t row, const FusedStep& step, Writer& w) {
  const std::string in = "    ";
  // A piece's end leads here from the row's text: a run in pieces stops there.
  std::string code = in + "if constexpr (kMode == tabparse::generated::Mode::Feed) return {tabparse::Then::Consume, " +
                     std::to_string(row) + ", p};\n";
  code += in + "// state " + std::to_string(row) + " at the end of the text: " + w.names(step.calls) + ", " +
          w.where(step) + "\n";
  code += w.calls(step.calls, "256u", in);
  code += in + w.go(step, true) + "\n";
  return Block{"end_" + std::to_string(row), code};
}

void open_namespace(std::string& out, const std::string& name_space) {
  if (!name_space.empty()) out += "namespace " + name_space + " {\n\n";
}

void close_namespace(std::string& out, const std::string& name_space) {
  if (!name_space.empty()) out += "}  // namespace " + name_space + "\n";
}

}  // namespace

std::string emit_parser(const TransitionTable& table, std::span<const void* const> direct,
                        const EmitOptions& options) {
  check_names(options);
  const TablePrint print = fingerprint(table, direct);
  std::map<const CalleeBase*, std::size_t> numbers;
  for (std::size_t i = 0; i < print.callees.size(); ++i) numbers.emplace(print.callees[i], i);

  const Plan plan = table.rows.empty() ? Plan{} : plan_table(table, options.profile);

  Writer w(print, numbers);
  std::vector<Block> blocks;
  if (!table.rows.empty()) {
    for (std::size_t row : row_order(plan)) blocks.push_back(text_row(row, plan.text_rows.at(row), w));
    for (const auto& [row, step] : plan.end_rows) blocks.push_back(end_row(row, step, w));
  }

  std::string out;
  out += "// Generated by the tabparse emitter from a table of " + std::to_string(table.rows.size()) +
         " rows; do not edit.\n";
  out += "// Rows that a run reaches: " + std::to_string(plan.text_rows.size()) + " with text ahead, " +
         std::to_string(plan.end_rows.size()) + " at the end of the text; each is a label below.\n";
  if (options.restrict_text)
    out += "// Precondition of every run: no handler writes the bytes of the text that the run reads.\n";
  out += "#pragma once\n\n";
  out += "#include <array>\n#include <cstddef>\n#include <string_view>\n#include <type_traits>\n\n";
  out += "#include \"engine/generated.h\"\n\n";
  open_namespace(out, options.name_space);
  out += "// Bind it to the Parser it was generated from:\n";
  out += "//   const auto parser = tabparse::bind_generated<" + options.name + ">(runtime_parser);\n";
  out += "struct " + options.name + " {\n";
  out += "  // What the code was generated from, which bind_generated checks a Parser against.\n";
  out += "  static constexpr std::size_t kRows = " + std::to_string(print.rows) + ";\n";
  out += "  static constexpr std::size_t kDirectTypes = " + std::to_string(direct.size() / 2) + ";\n";
  out += "  static constexpr std::array<tabparse::CalleePrint, " + std::to_string(print.callee_prints.size()) +
         "> kCallees{{\n";
  for (std::size_t i = 0; i < print.callee_prints.size(); ++i) {
    const CalleePrint& callee = print.callee_prints[i];
    out += "      {" + string_literal(callee.name) + ", " +
           (callee.place == kNotDirect ? std::string("tabparse::kNotDirect") : std::to_string(callee.place)) +
           "},  // c[" + std::to_string(i) + "]\n";
  }
  out += "  }};\n";
  out += "  static constexpr std::array<tabparse::StepRun, " + std::to_string(print.steps.size()) + "> kSteps{{\n";
  static const char* const kMoves[] = {"Consume", "Stay", "ConsumeCall", "StayCall"};
  for (const StepRun& run : print.steps)
    out += "      {" + std::to_string(run.row) + ", " + std::to_string(run.lo) + ", " + std::to_string(run.hi) +
           ", tabparse::Move::" + kMoves[static_cast<std::size_t>(run.move)] + ", " + std::to_string(run.target) +
           ", " + std::to_string(run.callee) + "},\n";
  out += "  }};\n\n";
  out += "  // Runs the table over `text`, with the callees in the order of kCallees; those\n";
  out += "  // of the Direct types are called inline.\n";
  out += "  template <class... Direct, class OnSuccess, class OnFailure>\n";
  out += "  static std::invoke_result_t<const OnSuccess&> run(const tabparse::CalleeBase* const* c,\n";
  out += "                                                    const OnSuccess& on_success, const OnFailure& on_failure,\n";
  out += "                                                    std::string_view text) {\n";
  out += "    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());\n";
  out += "    return tabparse::conclude(\n";
  out += "        run_bytes<tabparse::generated::Mode::Whole, Direct...>(c, 0, begin, begin + text.size()), on_success,\n";
  out += "        on_failure);\n  }\n\n";
  out += "  // Takes a run that stands in `row` over `piece`: where it stopped, and the row it\n";
  out += "  // stands in when it used the piece up.\n";
  out += "  template <class... Direct>\n";
  out += "  static tabparse::Fed<std::size_t> feed(const tabparse::CalleeBase* const* c, std::size_t row,\n";
  out += "                                           std::string_view piece) {\n";
  out += "    const auto* begin = reinterpret_cast<const unsigned char*>(piece.data());\n";
  out += "    return run_bytes<tabparse::generated::Mode::Feed, Direct...>(c, row, begin, begin + piece.size());\n  }\n\n";
  out += "  // Takes a run that stands in `row` to its exit at the end of the text.\n";
  out += "  template <class... Direct>\n";
  out += "  static tabparse::Then finish(const tabparse::CalleeBase* const* c, std::size_t row) {\n";
  out += "    return run_bytes<tabparse::generated::Mode::Finish, Direct...>(c, row, nullptr, nullptr);\n  }\n\n";
  // The compilers honour a pointer's promise not to alias as a parameter's; as a
  // local variable's they may ignore it.
  // A direct type's call is inlined only as far as the compiler's budget for one
  // function goes: in a run of many rows g++ spent it early and called a handler
  // at a hot row out of line, where it loads and stores its accumulators in
  // memory, each call waiting for the last one's store. flatten inlines every
  // call that can be; calls through pointers (thunks, continuations) stay calls.
  out += "  // The one loop of every run: a whole text from row 0 to its exit (Whole), a piece\n";
  out += "  // from `row` to the piece's end or an exit (Feed), or from `row` at the end of the\n";
  out += "  // text to the exit (Finish). Every direct call is inlined (flatten).\n";
  out += "  template <tabparse::generated::Mode kMode, class... Direct>\n";
  out += "  [[gnu::flatten]] static tabparse::generated::Reached<kMode> run_bytes(\n";
  out += "      [[maybe_unused]] const tabparse::CalleeBase* const* c, [[maybe_unused]] std::size_t row,\n";
  out += std::string("      [[maybe_unused]] const unsigned char* ") + (options.restrict_text ? "__restrict " : "") +
         "p, [[maybe_unused]] const unsigned char* const end) {\n";
  if (table.rows.empty()) {
    out += "    throw tabparse::IndexOutOfBounds();  // state 0 is not a row\n  }\n};\n\n";
    close_namespace(out, options.name_space);
    return out;
  }
  std::string feed_entries;
  std::string finish_entries;
  for (const auto& [row, row_plan] : plan.text_rows) {
    feed_entries += w.enter(row, "row_" + std::to_string(row));
    finish_entries += w.enter(row, "end_" + std::to_string(row));
  }
  // A row a run never stands in between pieces: only a cursor that no run made.
  const std::string other = "        default: throw tabparse::IndexOutOfBounds();\n";
  // Declared before the entries, which jump past where it would be otherwise.
  if (w.reads_code()) out += "    unsigned s = 0;  // the code at p\n";
  out += "    if constexpr (kMode == tabparse::generated::Mode::Feed) {\n      switch (row) {\n" + feed_entries + other +
         "      }\n";
  out += "    } else if constexpr (kMode == tabparse::generated::Mode::Finish) {\n      switch (row) {\n" +
         finish_entries + other + "      }\n    }\n";
  // A whole run starts at row 0; the jump also keeps the label in use in every form.
  out += "    " + w.enter_first() + "\n";
  for (const Block& block : blocks) {
    if (w.referenced(block.label)) out += "  " + block.label + ":\n";
    out += block.code;
  }
  for (const auto& [label, then] : {std::pair<const char*, const char*>{"accept", "Accept"}, {"reject", "Reject"},
                                    {"out_of_bounds", "OutOfBounds"}}) {
    if (!w.referenced(label)) continue;
    out += std::string("  ") + label + ":\n";
    out += std::string("    if constexpr (kMode == tabparse::generated::Mode::Feed) return {tabparse::Then::") + then +
           ", row, p};\n";
    out += std::string("    else return tabparse::Then::") + then + ";\n";
  }
  out += "  }\n};\n\n";
  close_namespace(out, options.name_space);
  return out;
}

}  // namespace tabparse
