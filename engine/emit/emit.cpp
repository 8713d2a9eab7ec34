#include "engine/emit.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/emit/emit_data.h"
#include "engine/emit/emit_plan.h"
#include "engine/error.h"
#include "engine/run/fingerprint.h"
#include "engine/construct/merge_columns.h"
#include "engine/run/fusion.h"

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

// Keywords and alternative tokens of C++20: never a name.
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};

// Names the header itself uses, in the struct and around it: a struct or a
// namespace of one of these names would hide it or clash with it.
constexpr std::string_view kTaken[] = {"tabparse", "std", "kRows", "kDirectTypes", "kCallees", "kSteps",
                                       "kClassOf", "run", "feed", "finish", "run_bytes", "text_rows", "end_rows",
                                       "kDataFirst", "kDataKey", "kDataTo", "kDataNext", "kDataHow", "kEndRow",
                                       "kEndTo", "kDataGo", "kDataDense", "kDenseFrom", "kDenseRow", "data_step",
                                       "data_calls"};

// Why `name` cannot name the struct or a namespace, or empty when it can.
std::string refusal(std::string_view name, bool global) {
  if (!is_identifier(name)) return "is not a C++ identifier";
  for (std::string_view keyword : kKeywords)
    if (name == keyword) return "is a C++ keyword";
  if (name.find("__") != std::string_view::npos || (name[0] == '_' && name.size() > 1 && name[1] >= 'A' && name[1] <= 'Z'))
    return "is reserved to the implementation";
  if (global && name[0] == '_') return "is reserved in the global namespace";
  for (std::string_view taken : kTaken)
    if (name == taken) return "is a name the generated header uses";
  return "";
}

void check_names(const EmitOptions& options) {
  if (const std::string why = refusal(options.name, options.name_space.empty()); !why.empty())
    throw InvalidArgument("the generated parser's name '" + options.name + "' " + why);
  std::string_view rest = options.name_space;
  while (!rest.empty()) {
    const std::size_t colons = rest.find("::");
    const std::string_view part = rest.substr(0, colons);
    if (const std::string why = refusal(part, rest.size() == options.name_space.size()); !why.empty())
      throw InvalidArgument("the generated parser's namespace '" + options.name_space + "' holds '" +
                            std::string(part) + "', which " + why);
    rest = colons == std::string_view::npos ? std::string_view() : rest.substr(colons + 2);
    if (colons != std::string_view::npos && rest.empty())
      throw InvalidArgument("the generated parser's namespace '" + options.name_space + "' ends in '::'");
  }
}

std::string comment_name(std::string_view name) {
  if (name.empty()) return "_";
  std::string out;
  for (char c : name) out += (c >= 32 && c <= 126 && c != '\\') ? c : '?';
  return out;
}

// A string literal of `text`, every byte kept: a NUL too, since the literal is
// read with its length.
std::string string_literal(std::string_view text) {
  static const char* const kDigits = "01234567";
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte <= 126 && c != '?') {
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

// A row of more groups than this, besides its stay loop and its last, tests them
// with a switch over the code's class, which the compilers turn into a jump table
// or a tree of compares; fewer are range tests in the profile's order, which keep
// a hot group's test first.
constexpr std::size_t kMostTests = 5;

const char* exit_label(Then then) {
  switch (then) {
    case Then::Accept: return "accept";
    case Then::Reject: return "reject";
    default: return "out_of_bounds";
  }
}

class Writer {
 public:
  Writer(const Plan& plan, const TablePrint& print, std::map<const CalleeBase*, std::size_t> numbers,
         const emit_data::DataRows& data)
      : plan_(plan), print_(print), numbers_(std::move(numbers)), data_(data), large_(plan.large) {}

  bool large() const { return large_; }
  std::size_t class_of(int code) const { return plan_.classes.of_byte[static_cast<std::size_t>(code)]; }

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

  std::string text_label(std::size_t row) const { return (large_ ? "r" : "row_") + std::to_string(row); }
  // The label just after the row reads its code.
  std::string read_label(std::size_t row) const { return text_label(row) + (large_ ? "_s" : "_read"); }
  std::string end_label(std::size_t row) const { return "end_" + std::to_string(row); }

  // Where a step goes once its calls are made, with text ahead or at the end.
  std::string go(const FusedStep& step, bool at_end) {
    switch (step.then) {
      case Then::Consume:
      case Then::Stay:
        if (!at_end && plan_.text_rows.at(step.next).data)
          return to_data(step.next);
        return jump(at_end ? end_label(step.next) : text_label(step.next));
      case Then::Accept:
      case Then::Reject:
      case Then::OutOfBounds:
        return consumed(step, at_end) + jump(exit_label(step.then));
    }
    return "";
  }

  // A jump from code to a row of data (note [rows as data]): to the loop over
  // rows listed in full with the row's cell, or to the other with the row.
  std::string to_data(std::size_t row) {
    const auto cell = data_.cell_of.find(row);
    if (cell == data_.cell_of.end()) return "row = " + std::to_string(row) + "; " + jump("data");
    return "d = " + std::to_string(cell->second) + "u; " + jump("dense");
  }

  // What a row does when the text ends before it reads: in a small plan, jump to
  // its own code at the end; in a large one, return the row, whose steps at the
  // end are another function's (note [large plans]).
  std::string text_ends(std::size_t row) {
    if (!large_) return go(FusedStep{{}, Then::Stay, row, false}, true);
    return "return {tabparse::Then::Consume, " + std::to_string(row) + ", p};";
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

  std::string jump(const std::string& label) {
    ++used_[label];
    return "goto " + label + ";";
  }
  bool referenced(const std::string& label) const {
    const auto it = used_.find(label);
    return it != used_.end() && it->second > 0;
  }
  void read_code() { reads_code_ = true; }
  bool reads_code() const { return reads_code_; }
  void switch_classes() { switches_ = true; }
  bool switches() const { return switches_; }

 private:
  // A run fed in pieces reports where it stopped: past the exit's symbol when the
  // step that reached the exit consumed it. A whole run never reads p again there.
  static std::string consumed(const FusedStep& step, bool at_end) { return step.consumes && !at_end ? "++p; " : ""; }

  const Plan& plan_;
  const TablePrint& print_;
  std::map<const CalleeBase*, std::size_t> numbers_;
  const emit_data::DataRows& data_;
  bool large_;
  std::map<std::string, int> used_;
  bool reads_code_ = false;
  bool switches_ = false;
};

struct Block {
  std::string label;
  std::string code;
  std::string read_label;  // written in the code; dropped when nothing jumps to it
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

// The statements of a group that is not a stay loop: its calls, its advance and
// its jump.
std::string group_body(const Group& g, const std::string& indent, Writer& w) {
  std::string body = w.calls(g.step.calls, "s", indent);
  if (g.step.then == Then::Consume) body += indent + "++p;\n";
  return body + indent + w.go(g.step, false) + "\n";
}

// The same on one line, for the many small cases of a large plan.
std::string short_body(const Group& g, Writer& w) {
  std::string body = w.calls(g.step.calls, "s", "");
  for (char& c : body)
    if (c == '\n') c = ' ';
  if (g.step.then == Then::Consume) body += "++p; ";
  return body + w.go(g.step, false);
}

// A test and its group's statements: one line in a large plan.
std::string tested(const std::string& head, const Group& g, const std::string& comment, const std::string& indent,
                   Writer& w) {
  if (w.large()) return indent + head + " { " + short_body(g, w) + " }\n";
  return indent + head + " {" + comment + "\n" + group_body(g, indent + "  ", w) + indent + "}\n";
}

Block text_row(std::size_t row, const RowPlan& plan, Writer& w) {
  const std::string in = "    ";
  std::string code = w.large() ? "" : in + "// state " + std::to_string(row) + "\n";
  code += in + "if (p == end) " + w.text_ends(row) + "\n";
  // A row whose one group calls nothing needs no code.
  const bool skips = plan.stay >= 0 && plan.groups[static_cast<std::size_t>(plan.stay)].codes == 256 &&
                     plan.groups[static_cast<std::size_t>(plan.stay)].step.calls.empty();
  const std::string read = w.read_label(row);
  // In a large plan, the groups past `coded` are left to the row's data, which
  // the loop over data reads with the code in hand (note [rows as data]).
  const bool to_data = plan.coded < plan.order.size();
  const std::string data_jump = "row = " + std::to_string(row) + "; " + (to_data ? w.jump("data_s") : "");
  if (!skips && (to_data || plan.stay >= 0 || plan.order.size() > 1 || !plan.groups.front().step.calls.empty())) {
    code += in + "s = *p;\n  " + read + ":\n";
    w.read_code();
  }
  const std::string loop_end = "if (++p == end) " + w.text_ends(row);
  // Many groups: the stay loop first, then one switch for the others.
  std::vector<int> order(plan.order.begin(), plan.order.begin() + static_cast<std::ptrdiff_t>(plan.coded));
  const std::size_t others = order.size() - (plan.stay >= 0 ? 1 : 0);
  const bool switches = others > kMostTests + 1;
  bool hot_tested = false;
  if (switches && plan.stay >= 0) {
    order.erase(std::find(order.begin(), order.end(), plan.stay));
    order.insert(order.begin(), plan.stay);
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int group = order[i];
    const Group& g = plan.groups[static_cast<std::size_t>(group)];
    const bool last = !to_data && i + 1 == order.size();
    const std::string ranges = last && i > 0 ? std::string("else") : show_ranges(g.ranges, 4);
    if (group == plan.stay) {
      // The stay loop: first, it falls through to the other tests when it ends;
      // later, it goes back to the tests before it.
      const std::string comment = w.large() ? "" : "  // " + ranges + ": " + w.names(g.step.calls) + ", and stay";
      if (g.codes == 256 && g.step.calls.empty()) {
        code += in + "p = end;" + comment + "\n" + in + w.text_ends(row) + "\n";
      } else if (g.codes == 256) {
        code += in + "for (;;) {" + comment + "\n" + w.calls(g.step.calls, "s", in + "  ");
        code += in + "  " + loop_end + "\n" + in + "  s = *p;\n" + in + "}\n";
      } else {
        const std::string test = test_of(g.ranges);
        const std::string inner = last ? in : in + "  ";
        if (plan.wide) {
          // It calls nothing: the loop is one skip over the run (note [wide stays]).
          std::string bounds;
          for (const auto& [lo, hi] : g.ranges)
            bounds += (bounds.empty() ? "" : ", ") + std::to_string(lo) + ", " + std::to_string(hi);
          code += last ? (comment.empty() ? "" : in + comment.substr(2) + "\n")
                       : in + "if (" + test + ") {" + comment + "\n";
          code += inner + "p = tabparse::generated::skip_run<" + bounds + ">(p + 1, end);\n";
          code += inner + "if (p == end) " + w.text_ends(row) + "\n" + inner + "s = *p;\n";
        } else {
          code += last ? in + "do {" + comment + "\n" : in + "if (" + test + ") {" + comment + "\n" + inner + "do {\n";
          code += w.calls(g.step.calls, "s", inner + "  ") + inner + "  " + loop_end + "\n" + inner + "  s = *p;\n";
          code += inner + "} while (" + test + ");\n";
        }
        if (i > 0) code += inner + w.jump(read) + "\n";
        if (!last) code += in + "}\n";
      }
      continue;
    }
    if (switches && !hot_tested) {
      // A group that most of the row's steps take is tested before the switch:
      // a compare the branch predictor learns, where the switch's jump through
      // a table would be one more.
      hot_tested = true;
      const auto at = static_cast<std::size_t>(std::find(plan.order.begin(), plan.order.end(), group) -
                                               plan.order.begin());
      if (const std::string likely = hint(plan, at); likely == " [[likely]]" && !last) {
        code += tested("if (" + test_of(g.ranges) + ")" + likely, g,
                       w.large() ? "" : "  // " + ranges + ": " + w.names(g.step.calls) + ", " + w.where(g.step), in,
                       w);
        continue;
      }
    }
    if (switches) {
      // The rest of the row, one case per group; the last is the default.
      w.switch_classes();
      code += in + "switch (kClassOf[s]) {\n";
      for (std::size_t j = i; j < order.size(); ++j) {
        const Group& x = plan.groups[static_cast<std::size_t>(order[j])];
        std::string labels;
        if (j + 1 == order.size() && !to_data) {
          labels = "default:";
        } else {
          for (std::size_t c : x.classes) labels += (labels.empty() ? "case " : " case ") + std::to_string(c) + ":";
        }
        const std::string comment =
            w.large() ? "" : "  // " + show_ranges(x.ranges, 4) + ": " + w.names(x.step.calls) + ", " + w.where(x.step);
        code += tested(labels, x, comment, in + "  ", w);
      }
      if (to_data) code += in + "  default: " + data_jump + "\n";
      code += in + "}\n";
      return Block{w.text_label(row), code, read};
    }
    const std::string comment =
        w.large() ? "" : "  // " + ranges + ": " + w.names(g.step.calls) + ", " + w.where(g.step);
    if (last)
      code += (comment.empty() ? "" : in + comment.substr(2) + "\n") + group_body(g, in, w);
    else
      code += tested("if (" + test_of(g.ranges) + ")" + hint(plan, i), g, comment, in, w);
  }
  if (to_data) code += in + data_jump + "\n";
  return Block{w.text_label(row), code, read};
}

// In a small plan, each row's code at the end of the text.
Block end_row(std::size_t row, const FusedStep& step, Writer& w) {
  const std::string in = "    ";
  // A piece's end leads here from the row's text: a run in pieces stops there.
  std::string code = in + "if constexpr (kMode == tabparse::generated::Mode::Feed) return {tabparse::Then::Consume, " +
                     std::to_string(row) + ", p};\n";
  code += in + "// state " + std::to_string(row) + " at the end of the text: " + w.names(step.calls) + ", " +
          w.where(step) + "\n";
  code += w.calls(step.calls, "256u", in);
  code += in + w.go(step, true) + "\n";
  return Block{w.end_label(row), code, ""};
}

// A large plan's loops over its rows of data (note [rows as data] in
// emit_plan.h). One is entered at `data` with the row in `row`: each step looked
// up, its calls made by chain, p moved on; a step to a row of code jumps to the
// row's label by its place among them (kDataGo). The other, at `dense`, runs
// through the rows listed in full with the row's cell in `d`, one read a code,
// and leaves the steps that are more than a move to the first.
std::string data_loop(const Plan& plan, const emit_data::DataRows& data, Writer& w) {
  w.read_code();
  w.switch_classes();
  const std::string from = std::to_string(data.dense_from) + "u";
  std::string out;
  if (!data.dense.empty()) {
    out += "  dense:\n    for (;;) {\n";
    out += "      if (p == end) return {tabparse::Then::Consume, kDenseRow[(d - " + from + ") / " +
           std::to_string(plan.classes.end_class()) + "u], p};\n";
    out += "      s = *p;\n";
    out += "      const std::uint32_t cell = kDataDense[d - " + from + " + kClassOf[s]];\n";
    out += "      if (cell >= " + from + ") {\n        d = cell;\n        ++p;\n        continue;\n      }\n";
    out += "      step = cell;\n      " + w.jump("data_go") + "\n    }\n";
  }
  out += "  data:\n    for (;;) {\n";
  out += "      if (p == end) return {tabparse::Then::Consume, row, p};\n";
  out += "      s = *p;\n";
  // Where a row of code that has read the code leaves the rest to its data.
  if (w.referenced("data_s")) out += "  data_s:\n";
  out += "      step = data_step(row, kClassOf[s]);\n";
  if (w.referenced("data_go")) out += "  data_go:\n";
  out += "      const std::uint32_t how = kDataHow[step];\n";
  out += "      row = kDataNext[step];\n";
  // Most steps of data consume the code, call nothing and lead to data.
  out += "      if (how == " + std::to_string(emit_data::kAdvance) + "u) {\n        ++p;\n        continue;\n      }\n";
  out += "      data_calls<Direct...>(c, how >> " + std::to_string(emit_data::kChainShift) + ", s);\n";
  out += "      p += (how >> 3) & 1u;\n";
  out += "      switch (how & 7u) {\n";
  out += "        case 2: " + w.jump("accept") + "\n";
  out += "        case 3: " + w.jump("reject") + "\n";
  out += "        case 4: " + w.jump("out_of_bounds") + "\n";
  out += "        default: break;\n      }\n";
  if (!data.dense.empty()) {
    out += "      if ((how & " + std::to_string(emit_data::kToDense) + "u) != 0) {\n";
    out += "        d = kDataGo[step];\n        " + w.jump("dense") + "\n      }\n";
  }
  if (!plan.row_order.empty()) {
    out += "      if ((how & " + std::to_string(emit_data::kToCode) + "u) != 0) {\n        switch (kDataGo[step]) {\n";
    for (std::size_t i = 0; i < plan.row_order.size(); ++i)
      out += "          case " + std::to_string(i) + ": " + w.jump(w.text_label(plan.row_order[i])) + "\n";
    out += "          default: throw tabparse::IndexOutOfBounds();\n        }\n      }\n";
  }
  return out + "    }\n";
}

// The functions that read a large plan's data: a row's step for a class, the
// calls of each chain, and the steps at the end of the text.
std::string data_functions(const emit_data::DataRows& data, const Writer& w) {
  std::string out;
  if (data.has_rows) {
    out += "  // The step of a row written as data for the class `k`: the row's entries,\n";
    out += "  // then its base's (never a row listed in full).\n";
    out += "  static std::uint32_t data_step(std::size_t row, unsigned k) {\n";
    out += "    std::uint32_t i = kDataFirst[row];\n";
    out += "    for (;;) {\n";
    out += "      const unsigned key = kDataKey[i];\n";
    out += "      if (key == k) return kDataTo[i];\n";
    out += "      if (key != " + std::to_string(emit_data::kAnyClass) + "u) {\n        ++i;\n        continue;\n      }\n";
    out += "      const std::uint32_t to = kDataTo[i];\n";
    out += "      if (to < " + std::to_string(emit_data::kBaseLink) + "u) return to;\n";
    out += "      i = kDataFirst[to - " + std::to_string(emit_data::kBaseLink) + "u];\n";
    out += "    }\n  }\n\n";
  }
  out += "  // The calls of a step of data, by its chain.\n";
  out += "  template <class... Direct>\n";
  out += "  [[gnu::always_inline]] static void data_calls([[maybe_unused]] const tabparse::CalleeBase* const* c,\n";
  out += "                                                std::uint32_t chain, [[maybe_unused]] unsigned s) {\n";
  out += "    switch (chain) {\n";
  for (std::size_t i = 1; i < data.chains.size(); ++i)
    out += "      case " + std::to_string(i) + ":\n" + w.calls(data.chains[i], "s", "        ") + "        break;\n";
  out += "      default: break;\n    }\n  }\n\n";
  out += "  // From `row` at the end of the text to the exit.\n";
  out += "  template <class... Direct>\n";
  out += "  static tabparse::Then end_rows([[maybe_unused]] const tabparse::CalleeBase* const* c, std::size_t row) {\n";
  out += "    for (;;) {\n";
  out += "      const std::uint32_t* const at = std::lower_bound(std::begin(kEndRow), std::end(kEndRow), row);\n";
  out += "      if (at == std::end(kEndRow) || *at != row) throw tabparse::IndexOutOfBounds();\n";
  out += "      const std::uint32_t step = kEndTo[at - kEndRow];\n";
  out += "      const std::uint32_t how = kDataHow[step];\n";
  out += "      data_calls<Direct...>(c, how >> " + std::to_string(emit_data::kChainShift) + ", 256u);\n";
  out += "      const auto then = static_cast<tabparse::Then>(how & 7u);\n";
  out += "      if (!tabparse::goes_on(then)) return then;\n";
  out += "      row = kDataNext[step];\n";
  out += "    }\n  }\n";
  return out;
}

// `cases` as one switch: rows that enter at the same label share a case.
// `otherwise` is what a row of no case does: by default, a row a run never stands
// in between pieces, only a cursor that no run made.
std::string row_switch(const std::map<std::string, std::vector<std::size_t>>& cases,
                       const std::string& otherwise = "throw tabparse::IndexOutOfBounds();") {
  std::string out = "      switch (row) {\n";
  for (const auto& [label, rows] : cases) {
    out += "        ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0 && i % 8 == 0) out += "\n        ";
      out += "case " + std::to_string(rows[i]) + ": ";
    }
    out += "goto " + label + ";\n";
  }
  return out + "        default: " + otherwise + "\n      }\n";
}

void open_namespace(std::string& out, const std::string& name_space) {
  if (!name_space.empty()) out += "namespace " + name_space + " {\n\n";
}

void close_namespace(std::string& out, const std::string& name_space) {
  if (!name_space.empty()) out += "}  // namespace " + name_space + "\n";
}

// The print's text as lines of a string literal.
std::string steps_literal(const std::string& steps) {
  constexpr std::size_t kLine = 100;
  std::string out;
  for (std::size_t at = 0; at < steps.size(); at += kLine) out += "      \"" + steps.substr(at, kLine) + "\"\n";
  return out.empty() ? "      \"\"\n" : out;
}

}  // namespace

std::string emit_parser(const TransitionTable& table, std::span<const void* const> direct,
                        const EmitOptions& options) {
  return emit_parser(compact(table), direct, options);
}

std::string print_plan(const CompactTable& given, std::span<const void* const> direct, const EmitOptions& options) {
  check_names(options);  // the plan names nothing, but it refuses what emit_parser refuses
  const CompactTable table = merge_columns(given);
  const TablePrint print = fingerprint(table, direct);
  std::map<const CalleeBase*, std::size_t> numbers;
  for (std::size_t i = 0; i < print.callees.size(); ++i) numbers.emplace(print.callees[i], i);
  if (table.rows() == 0) return "no rows\n";
  const Plan plan = plan_table(table, options.profile, options.flatten_rows, options.code_rows);
  std::string out = plan.large ? "large plan (no flatten)" : "small plan (flatten)";
  for (std::size_t i = 0; i < print.callee_prints.size(); ++i)
    out += (i == 0 ? ", callees: c" : ", c") + std::to_string(i) + " " + comment_name(print.callee_prints[i].name) +
           (print.callee_prints[i].place == kNotDirect ? " (thunk)" : " (direct " + std::to_string(print.callee_prints[i].place) + ")");
  return out + "\n" + emit_plan::print(plan, numbers);
}

std::string emit_parser(const CompactTable& given, std::span<const void* const> direct, const EmitOptions& options) {
  check_names(options);
  // Equal columns merged, as construction leaves them: the same steps give the same bytes.
  const CompactTable table = merge_columns(given);
  const TablePrint print = fingerprint(table, direct);
  std::map<const CalleeBase*, std::size_t> numbers;
  for (std::size_t i = 0; i < print.callees.size(); ++i) numbers.emplace(print.callees[i], i);

  const Plan plan =
      table.rows() == 0 ? Plan{} : plan_table(table, options.profile, options.flatten_rows, options.code_rows);
  const bool large = plan.large;

  // A large plan's rows past its code budget, and its steps at the end of the
  // text, are data (note [rows as data] in emit_plan.h).
  const emit_data::DataRows data = large ? emit_data::data_rows(plan, table.rows()) : emit_data::DataRows{};
  Writer w(plan, print, numbers, data);
  std::vector<Block> blocks;
  for (std::size_t row : plan.row_order) blocks.push_back(text_row(row, plan.text_rows.at(row), w));
  if (!large)
    for (const auto& [row, step] : plan.end_rows) blocks.push_back(end_row(row, step, w));
  const std::string loop = data.has_rows ? data_loop(plan, data, w) : "";
  std::string out;
  out += "// Generated by the tabparse emitter from a table of " + std::to_string(table.rows()) + " rows and " +
         std::to_string(table.width()) + " classes; do not edit.\n";
  out += "// Rows that a run reaches: " + std::to_string(plan.text_rows.size()) + " with text ahead, " +
         std::to_string(plan.end_rows.size()) + " at the end of the text; each is a label below.\n";
  if (options.restrict_text)
    out += "// Precondition of every run: no handler writes the bytes of the text that the run reads.\n";
  out += "#pragma once\n\n";
  out += large ? "#include <algorithm>\n#include <array>\n#include <cstddef>\n#include <cstdint>\n#include <iterator>\n"
               : "#include <array>\n#include <cstddef>\n";
  out += "#include <string_view>\n#include <type_traits>\n\n";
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
    out += "      {std::string_view(" + string_literal(callee.name) + ", " + std::to_string(callee.name.size()) +
           "), " + (callee.place == kNotDirect ? std::string("tabparse::kNotDirect") : std::to_string(callee.place)) +
           "},  // c[" + std::to_string(i) + "]\n";
  }
  out += "  }};\n";
  out += "  // The classes and each row's steps (note [print text] in engine/run/fingerprint.h).\n";
  // With its length given: g++ counts a literal's length in a constant
  // expression one step at a time, and gives up past 262,144 steps.
  out += "  static constexpr std::string_view kSteps{\n" + steps_literal(print.steps) + "      , " +
         std::to_string(print.steps.size()) + "};\n";
  if (w.switches()) {
    out += "  // The class of each code, for the rows that switch over it.\n";
    out += "  static constexpr unsigned char kClassOf[256] = {";
    for (std::size_t code = 0; code < 256; ++code)
      out += (code % 32 == 0 ? "\n      " : " ") + std::to_string(plan.classes.of_byte[code]) + ",";
    out += "\n  };\n";
  }
  if (large) {
    out += "  // The rows written as data and the steps at the end of the text (engine/emit/emit_data.h).\n";
    out += emit_data::write_arrays(data);
  }
  out += "\n";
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
  // note [inlining budget] in emit.h
  out += "  // The one loop of every run: a whole text from row 0 to its exit (Whole), a piece\n";
  out += "  // from `row` to the piece's end or an exit (Feed), or from `row` at the end of the\n";
  out += std::string("  // text to the exit (Finish).") +
         (large ? "\n" : " Every direct call is inlined (flatten).\n");
  const std::string parameters =
      std::string("      [[maybe_unused]] const unsigned char* ") + (options.restrict_text ? "__restrict " : "") +
      "p, [[maybe_unused]] const unsigned char* const end) {\n";
  out += "  template <tabparse::generated::Mode kMode, class... Direct>\n";
  if (large) {
    // note [large plans]
    out += "  static tabparse::generated::Reached<kMode> run_bytes(const tabparse::CalleeBase* const* c, std::size_t row,\n";
    out += "                                                     const unsigned char* p, const unsigned char* const end) {\n";
    out += "    if constexpr (kMode == tabparse::generated::Mode::Finish) {\n";
    out += "      return end_rows<Direct...>(c, row);\n";
    out += "    } else {\n";
    out += "      const tabparse::Fed<std::size_t> stop = text_rows<Direct...>(c, row, p, end);\n";
    out += "      if constexpr (kMode == tabparse::generated::Mode::Feed) return stop;\n";
    out += "      else return stop.then == tabparse::Then::Consume ? end_rows<Direct...>(c, stop.cursor) : stop.then;\n";
    out += "    }\n  }\n\n";
    out += "  // From `row` over the text to an exit or the text's end, where it returns the row.\n";
    out += "  template <class... Direct>\n";
    out += "#if defined(__GNUC__) && !defined(__clang__)\n  [[gnu::optimize(\"no-thread-jumps\")]]\n#endif\n";
    out += "  static tabparse::Fed<std::size_t> text_rows(\n";
    out += "      [[maybe_unused]] const tabparse::CalleeBase* const* c, std::size_t row,\n" + parameters;
  } else {
    out += "  [[gnu::flatten]] static tabparse::generated::Reached<kMode> run_bytes(\n";
    out += "      [[maybe_unused]] const tabparse::CalleeBase* const* c, [[maybe_unused]] std::size_t row,\n" + parameters;
  }
  if (table.rows() == 0) {
    out += "    throw tabparse::IndexOutOfBounds();  // state 0 is not a row\n  }\n};\n\n";
    close_namespace(out, options.name_space);
    return out;
  }
  std::map<std::string, std::vector<std::size_t>> feed_entries;
  std::map<std::string, std::vector<std::size_t>> finish_entries;
  for (const auto& [row, row_plan] : plan.text_rows) {
    if (row_plan.data) continue;
    const std::string text = w.text_label(row);
    w.jump(text);
    feed_entries[text].push_back(row);
    if (large) continue;
    const std::string end_label = w.end_label(row);
    w.jump(end_label);
    finish_entries[end_label].push_back(row);
  }
  // Declared before the entries, which jump past where it would be otherwise.
  if (w.reads_code()) out += "    unsigned s = 0;  // the code at p\n";
  if (!data.dense.empty()) out += "    std::uint32_t d = 0;  // in a row listed in full: its cell\n";
  if (data.has_rows) out += "    std::uint32_t step = 0;  // of data\n";
  if (large) {
    // Rows of code first; then a row with data, listed in full or not, or a row
    // no run stands in.
    std::string otherwise = "throw tabparse::IndexOutOfBounds();";
    if (data.has_rows) {
      std::string enter = "\n            " + w.jump("data");
      if (!data.dense.empty())
        enter = "\n          if (row < kRows && kDataKey[kDataFirst[row]] == " + std::to_string(emit_data::kDenseRow) +
                "u) {\n            d = kDataTo[kDataFirst[row]];\n            " + w.jump("dense") + "\n          }" +
                enter;
      otherwise = "if (row < kRows && kDataFirst[row] != kDataFirst[row + 1]) {" + enter + "\n          }\n          " +
                  otherwise;
    }
    out += row_switch(feed_entries, otherwise).substr(2);
  } else {
    out += "    if constexpr (kMode == tabparse::generated::Mode::Feed) {\n" + row_switch(feed_entries);
    out += "    } else if constexpr (kMode == tabparse::generated::Mode::Finish) {\n" +
           row_switch(finish_entries) + "    }\n";
    // A whole run starts at row 0; the jump also keeps the label in use in every form.
    out += "    " + w.jump(w.text_label(0)) + "\n";
  }
  for (Block& block : blocks) {
    if (w.referenced(block.label)) out += "  " + block.label + ":\n";
    const std::string read = "  " + block.read_label + ":\n";
    if (!block.read_label.empty() && !w.referenced(block.read_label) && block.code.find(read) != std::string::npos)
      block.code.erase(block.code.find(read), read.size());
    out += block.code;
  }
  out += loop;
  for (const auto& [label, then] : {std::pair<const char*, const char*>{"accept", "Accept"}, {"reject", "Reject"},
                                    {"out_of_bounds", "OutOfBounds"}}) {
    if (!w.referenced(label)) continue;
    out += std::string("  ") + label + ":\n";
    if (large) {
      out += std::string("    return {tabparse::Then::") + then + ", row, p};\n";
      continue;
    }
    out += std::string("    if constexpr (kMode == tabparse::generated::Mode::Feed) return {tabparse::Then::") + then +
           ", row, p};\n";
    out += std::string("    else return tabparse::Then::") + then + ";\n";
  }
  out += "  }\n";
  if (large) out += "\n" + data_functions(data, w);
  out += "};\n\n";
  close_namespace(out, options.name_space);
  return out;
}

}  // namespace tabparse
