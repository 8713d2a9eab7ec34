// The rows written as code (note [generated rows] in engine/emit.h): each row's
// label, its read of the code, its stay loop and its tests in the plan's order.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/emit/write.h"
#include "engine/text/code_ranges.h"

namespace tabparse::detail::emit_code {

namespace {

using emit_plan::Group;
using emit_plan::RowPlan;

const std::string kIn = "    ";

// The most rows that one test of a run of rows takes (note [runs of rows]).
constexpr std::size_t kLongestRun = 8;

// note [runs of rows]
// A word's letters past its first are, as code, a row each that tests one code
// and goes on to the next row: a test of the end of the text and a test of the
// code a byte, where the words' own tests are all that a run needs. So a row of
// code that begins such a run of rows (each first testing one code that
// consumes, calls nothing and leads to a row of code) tests the whole run
// first, where the text holds that many bytes: one compare of up to
// kLongestRun bytes, then on to the row after the run. Every row of the run
// keeps its own code, for the texts that part from the run and for the end of
// a piece; a row that such a row leads to by its first test does without a
// test of its own run, which would repeat the tail of the one before it (the
// code a run of k rows would write grew with k times k).

// What the parts of one row's code share.
struct RowCode {
  std::size_t row;
  const RowPlan& plan;
  Writer& w;
  std::string read;  // the label just after the row reads its code
  // In a large plan, the groups past `coded` are left to the row's data, which
  // the loop over data reads with the code in hand (note [rows as data]).
  bool to_data;
  std::string data_jump;

  const Group& group(int g) const { return plan.groups[static_cast<std::size_t>(g)]; }
  // A comment on a group's test, in a small plan: its codes, calls and way.
  std::string comment(const std::string& ranges, const Group& g, const std::string& how) const {
    return w.large() ? "" : "  // " + ranges + ": " + w.names(g.step->calls) + ", " + how;
  }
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
    entries += plan.taken_of(g);
    if (i >= at && plan.order[i] != plan.stay) reach += plan.taken_of(g);
  }
  const std::uint64_t taken = plan.taken_of(plan.groups[static_cast<std::size_t>(plan.order[at])]);
  if (entries == 0) return "";
  if (taken * 1000 < entries) return " [[unlikely]]";
  return taken * 2 > reach ? " [[likely]]" : "";
}

// note [into the stay loop]
// A step that consumes a code of its target's stay loop, with the loop's calls,
// does what one round of that loop does: so in a large plan it jumps into the
// loop, to its calls, instead of to the row (under g++: kIntoStayLoops in
// engine/generated.h). That skips the row's test of the
// end and its first test of the code, and the step's call and the loop's are
// one call site: before, the loop read a handler's value back from memory where
// the step's call had just stored it, and each name of the C lexer waited on
// that store at its first letter. A run in pieces stops where it did, at the
// loop's own test of the end, in the same row.
bool covers(const std::vector<std::pair<int, int>>& outer, const std::vector<std::pair<int, int>>& inner) {
  return std::all_of(inner.begin(), inner.end(), [&](const std::pair<int, int>& range) {
    return std::any_of(outer.begin(), outer.end(), [&](const std::pair<int, int>& o) {
      return o.first <= range.first && range.second <= o.second;
    });
  });
}

// The label of the stay loop that a step of `codes` goes on into, or "".
std::string stay_entry(const FusedStep& step, const std::vector<std::pair<int, int>>& codes, const Writer& w) {
  if (!w.large() || step.then != Then::Advance) return "";
  const auto it = w.plan().text_rows.find(step.next);
  if (it == w.plan().text_rows.end() || it->second.data || it->second.stay < 0) return "";
  const RowPlan& target = it->second;
  const Group& stay = target.groups[static_cast<std::size_t>(target.stay)];
  if (stay.codes == 256 || stay.step->calls != step.calls ||
      std::find(target.order.begin(), target.order.begin() + static_cast<std::ptrdiff_t>(target.coded),
                target.stay) == target.order.begin() + static_cast<std::ptrdiff_t>(target.coded) ||
      !covers(target.codes_of(stay).ranges, codes))
    return "";
  return w.stay_label(step.next);
}

// The statements of a group that is not a stay loop: its calls, its advance and
// its jump.
std::string group_body(const Group& g, const std::string& indent, Writer& w, bool called = false) {
  std::string body = called ? "" : w.calls(g.step->calls, "s", indent);
  if (g.step->then == Then::Advance) body += indent + "++p;\n";
  return body + indent + w.go(*g.step, false) + "\n";
}

// The same on one line, for the many small cases of a large plan: into the
// target's stay loop where `into` names it, for the compilers that it helps;
// without its calls where the switch made them before its jump.
std::string short_body(const Group& g, Writer& w, const std::string& into = "", bool called = false) {
  std::string body = called ? "" : w.calls(g.step->calls, "s", "");
  for (char& c : body)
    if (c == '\n') c = ' ';
  if (g.step->then == Then::Advance) body += "++p; ";
  body += w.go(*g.step, false);
  if (into.empty()) return body;
  return "if constexpr (tabparse::generated::kIntoStayLoops) { " + w.jump(into) + " } else { " + body + " }";
}

// A test and its group's statements: one line in a large plan.
std::string tested(const std::string& head, const Group& g, const std::string& comment, const std::string& indent,
                   Writer& w, const std::string& into = "", bool called = false) {
  if (w.large()) return indent + head + " { " + short_body(g, w, into, called) + " }\n";
  return indent + head + " {" + comment + "\n" + group_body(g, indent + "  ", w, called) + indent + "}\n";
}

// The row's comment, what it does when the text ends there, and its read of the
// code, which a row whose one group calls nothing does without.
std::string head(const RowCode& r) {
  const RowPlan& plan = r.plan;
  std::string code = r.w.large() ? "" : kIn + "// state " + std::to_string(r.row) + "\n";
  code += kIn + "if (p == end) " + r.w.text_ends(r.row) + "\n";
  const bool skips = plan.stay >= 0 && r.group(plan.stay).codes == 256 && r.group(plan.stay).step->calls.empty();
  if (!skips &&
      (r.to_data || plan.stay >= 0 || plan.order.size() > 1 || r.w.passes_code(plan.groups.front().step->calls))) {
    code += kIn + "s = *p;\n  " + r.read + ":\n";
    r.w.read_code();
  }
  return code;
}

// The ranges as skip_run's and in_ranges' template arguments.
std::string bounds_of(const std::vector<std::pair<int, int>>& ranges) {
  std::string bounds;
  for (const auto& [lo, hi] : ranges)
    bounds += (bounds.empty() ? "" : ", ") + std::to_string(lo) + ", " + std::to_string(hi);
  return bounds;
}

// A stay loop tests its ranges once a byte: past two, as one load from a table
// of the bytes (in_ranges) instead of a chain of compares.
std::string stay_test(const std::vector<std::pair<int, int>>& ranges) {
  return ranges.size() > 2 ? "tabparse::generated::in_ranges<" + bounds_of(ranges) + ">(s)" : test_of(ranges);
}

// The stay loop: first, it falls through to the other tests when it ends; later,
// it goes back to the tests before it. One that calls nothing and whose runs are
// long is one skip over the run (note [wide stays]).
std::string stay_loop(const RowCode& r, const Group& g, std::size_t i, bool last, const std::string& ranges) {
  Writer& w = r.w;
  const std::string comment = w.large() ? "" : "  // " + ranges + ": " + w.names(g.step->calls) + ", and stay";
  const std::string loop_end = "if (++p == end) " + w.text_ends(r.row);
  if (g.codes == 256 && g.step->calls.empty()) return kIn + "p = end;" + comment + "\n" + kIn + w.text_ends(r.row) + "\n";
  if (g.codes == 256)
    return kIn + "for (;;) {" + comment + "\n" + w.calls(g.step->calls, "s", kIn + "  ") + kIn + "  " + loop_end +
           "\n" + kIn + "  s = *p;\n" + kIn + "}\n";
  const std::string test = stay_test(r.plan.codes_of(g).ranges);
  const std::string inner = last ? kIn : kIn + "  ";
  std::string code;
  if (r.plan.wide) {
    const std::string bounds = bounds_of(r.plan.codes_of(g).ranges);
    code += last ? (comment.empty() ? "" : kIn + comment.substr(2) + "\n") : kIn + "if (" + test + ") {" + comment + "\n";
    if (w.large()) code += "  " + w.stay_label(r.row) + ":\n";
    code += inner + "p = tabparse::generated::skip_run<" + bounds + ">(p + 1, end);\n";
    code += inner + "if (p == end) " + w.text_ends(r.row) + "\n" + inner + "s = *p;\n";
  } else {
    code += last ? kIn + "do {" + comment + "\n" : kIn + "if (" + test + ") {" + comment + "\n" + inner + "do {\n";
    if (w.large()) code += "  " + w.stay_label(r.row) + ":\n";
    code += w.calls(g.step->calls, "s", inner + "  ") + inner + "  " + loop_end + "\n" + inner + "  s = *p;\n";
    code += inner + "} while (" + test + ");\n";
  }
  if (i > 0) code += inner + w.jump(r.read) + "\n";
  if (!last) code += kIn + "}\n";
  return code;
}

std::string runs_by_class(const RowCode& r, const std::vector<int>& order, std::size_t from, bool called);

// The rest of a row of many groups from order[from]: one case per group of the
// classes' switch, the last the default (or the row's data). Calls that every
// case makes first (a word's count, at each first letter) are made once before
// the jump: clang wrote them out in each case, after the jump through the table.
std::string class_switch(const RowCode& r, const std::vector<int>& order, std::size_t from) {
  Writer& w = r.w;
  w.switch_classes();
  // A case that goes on into its target's stay loop makes its calls there.
  const std::vector<const CalleeBase*>& first = r.group(order[from]).step->calls;
  const bool called = !r.to_data && !first.empty() &&
                      std::all_of(order.begin() + static_cast<std::ptrdiff_t>(from), order.end(), [&](int g) {
                        const Group& x = r.group(g);
                        return x.step->calls == first && stay_entry(*x.step, r.plan.codes_of(x).ranges, w).empty();
                      });
  std::string code = called ? w.calls(first, "s", kIn) : "";
  if (w.large()) code += runs_by_class(r, order, from, called);
  code += kIn + "switch (kClassOf[s]) {\n";
  for (std::size_t j = from; j < order.size(); ++j) {
    const Group& x = r.group(order[j]);
    std::string labels;
    if (j + 1 == order.size() && !r.to_data) {
      labels = "default:";
    } else {
      for (std::size_t c : r.plan.codes_of(x).classes) labels += (labels.empty() ? "case " : " case ") + std::to_string(c) + ":";
    }
    code += tested(labels, x, r.comment(comment_ranges(r.plan.codes_of(x).ranges, 4), x, where(*x.step)), kIn + "  ", w,
                   stay_entry(*x.step, r.plan.codes_of(x).ranges, w), called);
  }
  if (r.to_data) code += kIn + "  default: " + r.data_jump + "\n";
  return code + kIn + "}\n";
}

// A group tested by its ranges, with its hint; the last, untested, as the row's else.
std::string range_test(const RowCode& r, const Group& g, std::size_t at, bool last, const std::string& ranges) {
  const std::string comment = r.comment(ranges, g, where(*g.step));
  const std::string into = stay_entry(*g.step, r.plan.codes_of(g).ranges, r.w);
  if (last && !into.empty()) return (comment.empty() ? "" : kIn + comment.substr(2) + "\n") + kIn + short_body(g, r.w, into) + "\n";
  if (last) return (comment.empty() ? "" : kIn + comment.substr(2) + "\n") + group_body(g, kIn, r.w);
  return tested("if (" + test_of(r.plan.codes_of(g).ranges) + ")" + hint(r.plan, at), g, comment, kIn, r.w, into);
}

// The groups that the row's code tests, in order; a row that switches over
// classes has its stay loop first.
std::vector<int> coded_groups(const RowPlan& plan, bool switches) {
  std::vector<int> order(plan.order.begin(), plan.order.begin() + static_cast<std::ptrdiff_t>(plan.coded));
  if (switches && plan.stay >= 0) {
    order.erase(std::find(order.begin(), order.end(), plan.stay));
    order.insert(order.begin(), plan.stay);
  }
  return order;
}

// The code that a row of code tests first, where it is one that consumes, calls
// nothing and leads to a row of code (note [runs of rows]); else -1.
int run_code(const emit_plan::Plan& plan, std::size_t row, std::size_t& next) {
  const auto it = plan.text_rows.find(row);
  if (it == plan.text_rows.end() || it->second.data || it->second.stay >= 0 || it->second.coded == 0) return -1;
  const Group& g = it->second.groups[static_cast<std::size_t>(it->second.order.front())];
  const std::vector<std::pair<int, int>>& ranges = it->second.codes_of(g).ranges;
  if (ranges.size() != 1 || ranges.front().first != ranges.front().second || g.step->then != Then::Advance ||
      !g.step->calls.empty() || plan.text_rows.at(g.step->next).data)
    return -1;
  next = g.step->next;
  return ranges.front().first;
}

// The run of rows from `row` (note [runs of rows]): its codes, and the row after
// it in `to`; none where it is shorter than two or `row` is inside a run.
std::vector<int> run_from(std::size_t row, const emit_plan::Plan& plan, std::size_t& to) {
  std::size_t next = 0;
  for (std::size_t before : plan.row_order)
    if (run_code(plan, before, next) >= 0 && next == row) return {};
  std::vector<int> codes;
  to = row;
  for (int code; codes.size() < kLongestRun && (code = run_code(plan, to, next)) >= 0;) {
    codes.push_back(code);
    to = next;
    if (to == row) break;
  }
  if (codes.size() < 2) codes.clear();
  return codes;
}

// note [runs of rows]: in a large plan, the test of the run of rows from `row`,
// or nothing where it is shorter than two or `row` is inside a run.
std::string run_of_rows(std::size_t row, Writer& w) {
  std::size_t at = 0;
  const std::vector<int> codes = run_from(row, w.plan(), at);
  if (codes.empty()) return "";
  std::string bytes;
  for (int code : codes) {
    static constexpr char kHex[] = "0123456789abcdef";
    bytes += std::string("\\x") + kHex[code >> 4] + kHex[code & 15];
  }
  const std::size_t length = codes.size();
  return kIn + "if (end - p >= " + std::to_string(length) + " && tabparse::generated::text_begins(p, \"" + bytes +
         "\")) { p += " + std::to_string(length) + "; " + w.jump(w.text_label(at)) + " }\n";
}

// note [runs by class]
// A keyword set's first letters are a switch over classes whose cases each go
// to the run of rows of one word, which ends where every word ends: the jump
// through the switch's table is one the processor cannot foresee, a word at a
// time. So where two or more cases go on to runs that end at the same row, the
// switch is preceded by one test through three tables by class: the 8 bytes
// after the code, masked to the class's run, against the run's bytes; where
// they match, the case's step and its run are taken at once, a branch that the
// processor foresees wherever the text's words are whole. Other classes never
// match (their mask is 0, their bytes 1), and they, the end of the text and
// texts that part from a run take the switch as before.
std::string runs_by_class(const RowCode& r, const std::vector<int>& order, std::size_t from, bool called) {
  const emit_plan::Plan& plan = r.w.plan();
  struct ClassRun {
    std::size_t c;
    std::vector<int> codes;
  };
  std::map<std::size_t, std::vector<ClassRun>> by_end;
  for (std::size_t j = from; j < order.size(); ++j) {
    const Group& g = r.group(order[j]);
    if (g.step->then != Then::Advance || (!called && !g.step->calls.empty())) continue;
    const auto next = plan.text_rows.find(g.step->next);
    if (next == plan.text_rows.end() || next->second.data) continue;
    std::size_t to = 0;
    std::vector<int> codes = run_from(g.step->next, plan, to);
    if (codes.empty()) continue;
    for (std::size_t c : r.plan.codes_of(g).classes) by_end[to].push_back(ClassRun{c, codes});
  }
  const auto most = std::max_element(by_end.begin(), by_end.end(), [](const auto& a, const auto& b) {
    return a.second.size() < b.second.size();
  });
  if (most == by_end.end() || most->second.size() < 2) return "";
  const std::size_t width = plan.classes.end_class();
  std::vector<std::uint64_t> bytes(width, 1), masks(width, 0);
  std::vector<std::size_t> lengths(width, 0);
  for (const ClassRun& run : most->second) {
    bytes[run.c] = 0;
    for (std::size_t i = 0; i < run.codes.size(); ++i) {
      bytes[run.c] |= std::uint64_t{static_cast<unsigned>(run.codes[i])} << (8 * i);
      masks[run.c] |= std::uint64_t{0xFF} << (8 * i);
    }
    lengths[run.c] = 1 + run.codes.size();
  }
  auto list = [](const auto& values) {
    std::string out;
    for (const auto value : values) out += (out.empty() ? "" : ", ") + std::to_string(value) + "u";
    return out;
  };
  const std::string in = kIn + "  ";
  std::string code = kIn + "if (end - p > 8) {\n";
  code += in + "static constexpr std::uint64_t kRunBytes[] = {" + list(bytes) + "};\n";
  code += in + "static constexpr std::uint64_t kRunMask[] = {" + list(masks) + "};\n";
  code += in + "static constexpr std::uint8_t kRunLength[] = {" + list(lengths) + "};\n";
  code += in + "const unsigned k = kClassOf[s];\n";
  code += in + "if ((tabparse::generated::eight_bytes(p + 1) & kRunMask[k]) == kRunBytes[k]) [[likely]] { ";
  code += "p += kRunLength[k]; " + r.w.jump(r.w.text_label(most->first)) + " }\n";
  return code + kIn + "}\n";
}

}  // namespace

Block text_row(std::size_t row, const RowPlan& plan, Writer& w) {
  w.write_row(row);
  const bool to_data = plan.coded < plan.order.size();
  const RowCode r{row, plan, w, w.read_label(row), to_data,
                  "row = " + std::to_string(row) + "; " + (to_data ? w.jump("data_s") : "")};
  std::string code = head(r);
  if (w.large()) code += run_of_rows(row, w);
  const bool switches = plan.coded - (plan.stay >= 0 ? 1 : 0) > kMostTests + 1;
  const std::vector<int> order = coded_groups(plan, switches);
  bool hot_tested = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Group& g = r.group(order[i]);
    const bool last = !to_data && i + 1 == order.size();
    const std::string ranges = last && i > 0 ? std::string("else") : comment_ranges(plan.codes_of(g).ranges, 4);
    if (order[i] == plan.stay) {
      code += stay_loop(r, g, i, last, ranges);
    } else if (switches && !std::exchange(hot_tested, true) && !last &&
               hint(plan, static_cast<std::size_t>(std::find(plan.order.begin(), plan.order.end(), order[i]) -
                                                   plan.order.begin())) == " [[likely]]") {
      // A group that most of the row's steps take is tested before the switch: a
      // compare the branch predictor learns, where the switch's jump through a
      // table would be one more.
      code += tested("if (" + test_of(plan.codes_of(g).ranges) + ") [[likely]]", g, r.comment(ranges, g, where(*g.step)), kIn, w,
                     stay_entry(*g.step, plan.codes_of(g).ranges, w));
    } else if (switches) {
      return Block{w.text_label(row), code + class_switch(r, order, i), r.read, w.stay_label(row)};
    } else {
      code += range_test(r, g, i, last, ranges);
    }
  }
  if (to_data) code += kIn + r.data_jump + "\n";
  return Block{w.text_label(row), code, r.read, w.stay_label(row)};
}

Block end_row(std::size_t row, const FusedStep& step, Writer& w) {
  // A piece's end leads here from the row's text: a run in pieces stops there.
  std::string code = kIn + "if constexpr (kMode == tabparse::generated::Mode::Feed) return {tabparse::Then::Advance, " +
                     std::to_string(row) + ", p};\n";
  code += kIn + "// state " + std::to_string(row) + " at the end of the text: " + w.names(step.calls) + ", " +
          where(step) + "\n";
  code += w.calls(step.calls, "256u", kIn);
  code += kIn + w.go(step, true) + "\n";
  return Block{w.end_label(row), code, ""};
}

}  // namespace tabparse::detail::emit_code
