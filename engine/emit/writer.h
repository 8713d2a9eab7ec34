#pragma once
// What every part of the generated code is written with (engine/emit/write.h):
// the plan, the callees by number, the labels that some jump uses, and how a
// step's calls and jump are spelled. A label is written only where something
// jumps to it, so the parts note their jumps here as they are written.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/emit/emit_data.h"
#include "engine/emit/emit_plan.h"
#include "engine/run/fingerprint.h"
#include "engine/run/fusion.h"

namespace tabparse::detail::emit_code {

// A row of more groups than this, besides its stay loop and its last, tests them
// with a switch over the code's class, which the compilers turn into a jump table
// or a tree of compares; fewer are range tests in the profile's order, which keep
// a hot group's test first.
inline constexpr std::size_t kMostTests = 5;

// A label and the code under it.
struct Block {
  std::string label;
  std::string code;
  std::string read_label;  // written in the code; dropped when nothing jumps to it
  std::string stay_label = {};  // the same, of its stay loop's calls
};

class Writer {
 public:
  Writer(const emit_plan::Plan& plan, const TableFingerprint& print, std::map<const CalleeBase*, std::size_t> numbers,
         const emit_data::DataRows& data)
      : plan_(plan), print_(print), numbers_(std::move(numbers)), data_(data), large_(plan.large) {
    for (std::size_t i = 0; i < plan.row_order.size(); ++i) position_.emplace(plan.row_order[i], i);
  }

  const emit_plan::Plan& plan() const { return plan_; }
  // The capture slots of the table (engine/run/captures.h): 0 for none.
  std::size_t capture_slots() const;
  const emit_data::DataRows& data() const { return data_; }
  bool large() const { return large_; }

  // The statements that make `calls` with the code `code` (an expression). In a
  // small plan, a directly called callee is called through what the run holds
  // for it (note [held handlers] in engine/generated.h).
  std::string calls(const std::vector<const CalleeBase*>& calls, const std::string& code,
                    const std::string& indent) const;
  // Whether the statements of `calls` read the code: a capture's steps do not.
  bool passes_code(const std::vector<const CalleeBase*>& calls) const;
  // The declarations of what the run holds for the callees that calls() wrote.
  std::string holds() const;
  // The callees' names, for a comment.
  std::string names(const std::vector<const CalleeBase*>& calls) const;

  // The row whose code is being written: a step from it to a row written at or
  // before it goes through the hub (note [one loop head] in engine/emit/writer.cpp).
  void write_row(std::size_t row) { current_ = row; }

  std::string text_label(std::size_t row) const { return (large_ ? "r" : "row_") + std::to_string(row); }
  // The label just after the row reads its code.
  std::string read_label(std::size_t row) const { return text_label(row) + (large_ ? "_s" : "_read"); }
  std::string end_label(std::size_t row) const { return "end_" + std::to_string(row); }
  // The label of the row's stay loop, at its calls (note [into the stay loop] in
  // engine/emit/write_rows.cpp).
  std::string stay_label(std::size_t row) const { return text_label(row) + "_in"; }

  // Where a step goes once its calls are made, with text ahead or at the end.
  std::string go(const FusedStep& step, bool at_end);
  // What a row does when the text ends before it reads: in a small plan, jump to
  // its own code at the end; in a large one, return the row, whose steps at the
  // end are another function's (note [large plans] in engine/emit.h).
  std::string text_ends(std::size_t row);

  std::string jump(const std::string& label);
  bool referenced(const std::string& label) const;
  void read_code() { reads_code_ = true; }
  bool reads_code() const { return reads_code_; }
  void switch_classes() { switches_ = true; }
  bool switches() const { return switches_; }

 private:
  // A jump from code to a row of data (note [rows as data]): to the loop over
  // rows listed in full with the row's cell, or to the other with the row.
  std::string to_data(std::size_t row);
  // A step to `row` over the text, from the row being written.
  std::string to_row(std::size_t row);

  const emit_plan::Plan& plan_;
  const TableFingerprint& print_;
  std::map<const CalleeBase*, std::size_t> numbers_;
  const emit_data::DataRows& data_;
  bool large_;
  std::map<std::size_t, std::size_t> position_;  // of each row of code in the order written
  std::size_t current_ = 0;
  std::map<std::string, int> used_;
  // The callees that calls() called through what the run holds, by number: a
  // capture's handler or not.
  mutable std::map<std::size_t, bool> held_;
  bool reads_code_ = false;
  bool switches_ = false;
};

// A callee's name as a comment holds it: no backslash, which would join a `//`
// comment to the next line, nor any other byte that is not printable.
std::string comment_name(std::string_view name);

// The test that a code `s` is in one of `ranges`.
std::string test_of(const std::vector<std::pair<int, int>>& ranges);

// Where a step leads, for a comment: "then state 4", "then success", ...
std::string where(const FusedStep& step);

}  // namespace tabparse::detail::emit_code
