// A large plan's rows of data, as code (note [rows as data] in
// engine/emit/emit_plan.h): the loops inside the run over the text that read
// them, and the calls of each chain. What is the same for every grammar (a row's
// step for a class, the steps at the end of the text) is engine/run/data_rows.h,
// which the code instantiates.

#include <string>

#include "engine/emit/write.h"

namespace tabparse::detail::emit_code {

std::string data_loop(Writer& w, const std::string& self) {
  const emit_plan::Plan& plan = w.plan();
  const emit_data::DataRows& data = w.data();
  w.read_code();
  w.switch_classes();
  const std::string from = std::to_string(data.dense_from) + "u";
  const std::string width = std::to_string(plan.classes.end_class()) + "u";
  std::string out;
  if (!data.dense.empty()) {
    // The rows listed in full, with the row's cell in `d`: one read a code; a
    // move to a row not listed in full enters the other loop, and the steps that
    // are more than a move go on in it.
    out += "  dense:\n    for (;;) {\n";
    out += "      if (p == end) return {tabparse::Then::Advance, kDenseRow[(d - " + from + ") / " + width + "], p};\n";
    out += "      s = *p;\n";
    out += "      cell = kDataDense[d - " + from + " + kClassOf[s]];\n";
    // A move to the row listed next is taken as guessed, before the cell is read:
    // the processor runs on along a chain of rows while the read is checked.
    out += "      if (cell == d + " + width + ") {\n        d += " + width + ";\n        ++p;\n        continue;\n      }\n";
    out += "      if (cell >= " + from + ") {\n        ++p;\n";
    out += "        if (cell < " + std::to_string(data.rows_from) + "u) {\n          d = cell;\n          continue;\n        }\n";
    out += "        row = cell - " + std::to_string(data.rows_from) + "u;\n";
    out += "        tabparse::generated::read_ahead_entries<" + self + ">(row);\n        " + w.jump("data") + "\n      }\n";
    out += "      step = cell;\n      " + w.jump("data_go") + "\n    }\n";
  }
  // The other rows, with the row in `row`: each step looked up, its calls made by
  // chain, p moved on; a step to a row of code jumps to the row's label by its
  // place among them (kDataGo).
  out += "  data:\n    for (;;) {\n";
  out += "      if (p == end) return {tabparse::Then::Advance, row, p};\n";
  out += "      s = *p;\n";
  // A step along a chain of such rows (kDataFollow in emit_data.h).
  if (!data.follow.empty())
    out += "      if (kDataFollow[row] == kClassOf[s]) {\n        ++row;\n        ++p;\n        continue;\n      }\n";
  // Where a row of code that has read the code leaves the rest to its data.
  if (w.referenced("data_s")) out += "  data_s:\n";
  out += "      step = tabparse::generated::step_of_data_row<" + self + ">(row, kClassOf[s]);\n";
  if (w.referenced("data_go")) out += "  data_go:\n";
  out += "      how = kDataHow[step];\n";
  out += "      row = kDataNext[step];\n";
  out += "      if (how == tabparse::generated::kPlainStep) {\n        ++p;\n        continue;\n      }\n";
  out += std::string("      data_calls<Direct...>(c, tabparse::generated::chain_of(how), s") +
         (w.capture_slots() > 0 ? ", p, o" : "") + ");\n";
  out += "      p += tabparse::generated::advance_of(how);\n";
  out += "      switch (tabparse::generated::then_code(how)) {\n";
  out += "        case tabparse::generated::then_code(tabparse::Then::Accept): " + w.jump("accept") + "\n";
  out += "        case tabparse::generated::then_code(tabparse::Then::Reject): " + w.jump("reject") + "\n";
  out += "        case tabparse::generated::then_code(tabparse::Then::OutOfBounds): " + w.jump("out_of_bounds") + "\n";
  out += "        default: break;\n      }\n";
  if (!data.dense.empty()) {
    out += "      if (tabparse::generated::to_dense(how)) {\n";
    out += "        d = kDataGo[step];\n        " + w.jump("dense") + "\n      }\n";
  }
  if (!data.code_rows.empty()) {
    out += "      if (tabparse::generated::to_code(how)) {\n        switch (kDataGo[step]) {\n";
    for (std::size_t i = 0; i < data.code_rows.size(); ++i)
      out += "          case " + std::to_string(i) + ": " + w.jump(w.text_label(data.code_rows[i])) + "\n";
    out += "          default: throw tabparse::IndexOutOfBounds();\n        }\n      }\n";
  }
  return out + "    }\n";
}

std::string data_calls(const Writer& w) {
  const emit_data::DataRows& data = w.data();
  std::string out = "  // The calls of a step of data, by its chain.\n";
  out += "  template <class... Direct>\n";
  out += "  [[gnu::always_inline]] static void data_calls([[maybe_unused]] const tabparse::CalleeBase* const* c,\n";
  out +=
      std::string("                                                std::uint32_t chain, [[maybe_unused]] unsigned s") +
      (w.capture_slots() > 0
           ? ",\n                                                [[maybe_unused]] const unsigned char* p,"
             " [[maybe_unused]] tabparse::detail::OpenCaptures* o"
           : "") +
      ") {\n";
  out += "    switch (chain) {\n";
  for (std::size_t i = 1; i < data.chains.size(); ++i)
    out += "      case " + std::to_string(i) + ":\n" + w.calls(data.chains[i], "s", "        ") + "        break;\n";
  return out + "      default: break;\n    }\n  }\n";
}

}  // namespace tabparse::detail::emit_code
