// dump(const Program&): the built code as text, from Program::listing(). A
// decision of construction that changes (where a row is placed, a step that no
// longer follows its row, a stay loop lost, a call made through its thunk
// rather than directly) changes the text.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/dump.h"
#include "engine/run/program.h"
#include "engine/text/code_ranges.h"
#include "engine/text/step_text.h"

namespace tabparse {

using namespace detail;

namespace {

using Listing = Program::Listing;

bool same_step(const Listing::Step& a, const Listing::Step& b) {
  auto same_call = [](const Listing::Call& x, const Listing::Call& y) {
    return x.callee == y.callee && x.place == y.place;
  };
  return a.next == b.next && a.then == b.then && a.stays == b.stays && a.follows == b.follows &&
         a.ends_consumed == b.ends_consumed &&
         std::equal(a.calls.begin(), a.calls.end(), b.calls.begin(), b.calls.end(), same_call);
}

// Ascending symbols as ranges of consecutive ones.
std::string show_symbols(const std::vector<int>& symbols) {
  std::vector<CodeRange> ranges;
  for (const int symbol : symbols) ranges.emplace_back(symbol, symbol);
  return show_ranges(joined(std::move(ranges)));
}

std::string show_then(const Listing& listing, const Listing::Step& step) {
  const bool nowhere = !goes_on(step.then) || step.next == Listing::kNoRow;
  return detail::show_then(step.then, nowhere ? "nowhere" : "state " + std::to_string(listing.rows[step.next].state));
}

// The columns in the order of their lowest symbol.
std::vector<std::size_t> by_symbol(const std::vector<std::vector<int>>& symbols_of) {
  std::vector<std::size_t> columns(symbols_of.size());
  for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = c;
  auto lowest = [&](std::size_t c) { return symbols_of[c].empty() ? kEndOfInput + 1 : symbols_of[c].front(); };
  std::stable_sort(columns.begin(), columns.end(), [&](std::size_t a, std::size_t b) { return lowest(a) < lowest(b); });
  return columns;
}

}  // namespace

std::string dump(const Program& program, std::span<const void* const> run_with) {
  const Listing listing = program.listing();
  if (listing.rows.empty()) return "no rows\n";
  std::string out = listing.by_byte ? "program by byte: " : "program by class: ";
  out += std::to_string(listing.rows.size()) + " rows of " + std::to_string(listing.rows[0].steps.size()) +
         " steps, starting at row " + std::to_string(listing.start) + "\n";

  // The symbols of each column, kEndOfInput's last.
  std::vector<std::vector<int>> symbols_of(listing.rows[0].steps.size());
  for (int symbol = 0; symbol < 256; ++symbol)
    symbols_of[listing.classes.of_byte[static_cast<std::size_t>(symbol)]].push_back(symbol);
  symbols_of.back().push_back(kEndOfInput);
  const std::vector<std::size_t> columns = by_symbol(symbols_of);
  if (!listing.by_byte) {
    out += "classes:";
    for (std::size_t c = 0; c < symbols_of.size(); ++c)
      ((((out += c == 0 ? " " : ", ") += std::to_string(c)) += " ") += show_symbols(symbols_of[c]));
    out += "\n";
  }

  // Callees numbered as the rows in their places first call them, by symbol,
  // which the order of the table's list (by address) would not keep from one build
  // to the next; then those that no step calls. How each is called comes from the
  // calls themselves, so a callee called two ways would show both.
  std::vector<const CalleeBase*> callees;
  std::map<const CalleeBase*, std::size_t> number;
  std::vector<std::vector<std::size_t>> places;
  for (const Listing::Row& row : listing.rows)
    for (std::size_t c : columns)
      for (const Listing::Call& call : row.steps[c].calls) {
        const auto [it, fresh] = number.emplace(call.callee, callees.size());
        if (fresh) {
          callees.push_back(call.callee);
          places.emplace_back();
        }
        auto& seen = places[it->second];
        if (std::find(seen.begin(), seen.end(), call.place) == seen.end()) seen.push_back(call.place);
      }
  for (const CalleeBase* callee : listing.callees)
    if (number.emplace(callee, callees.size()).second) {
      callees.push_back(callee);
      places.emplace_back();
    }
  const std::size_t types = listing.direct_places / kDirectKinds;
  out += "built to call " + std::to_string(types) + (types == 1 ? " type" : " types") + " directly";
  if (!run_with.empty())
    out += program.calls_directly(run_with) ? "; a run with the given types calls them directly"
                                            : "; a run with the given types falls back to thunks";
  out += "\ncallees:";
  for (std::size_t i = 0; i < callees.size(); ++i) {
    const std::string& name = callees[i]->name;
    (((out += i == 0 ? " c" : ", c") += std::to_string(i)) += ' ') += name.empty() ? "_" : name;
    std::sort(places[i].begin(), places[i].end());
    for (std::size_t place : places[i])
      out += place == kNotDirect ? " (thunk)" : " (direct " + std::to_string(place) + ")";
    if (places[i].empty()) out += " (not called)";
  }
  out += "\n";

  for (std::size_t place = 0; place < listing.rows.size(); ++place) {
    const Listing::Row& row = listing.rows[place];
    out += "row " + std::to_string(place) + ": state " + std::to_string(row.state);
    std::vector<int> staying;
    for (std::size_t c = 0; c < row.steps.size(); ++c)
      if (row.steps[c].stays) staying.insert(staying.end(), symbols_of[c].begin(), symbols_of[c].end());
    if (!staying.empty()) {
      std::sort(staying.begin(), staying.end());
      out += ", stays on " + show_symbols(staying);
    }
    out += "\n";
    // Equal steps as one line, in the order of their lowest symbol.
    std::vector<bool> shown(row.steps.size(), false);
    for (std::size_t c : columns) {
      if (shown[c] || symbols_of[c].empty()) continue;
      const Listing::Step& step = row.steps[c];
      std::vector<int> symbols;
      for (std::size_t d = 0; d < row.steps.size(); ++d)
        if (!shown[d] && same_step(row.steps[d], step)) {
          shown[d] = true;
          symbols.insert(symbols.end(), symbols_of[d].begin(), symbols_of[d].end());
        }
      std::sort(symbols.begin(), symbols.end());
      out += "  " + show_symbols(symbols) + ": ";
      if (!step.calls.empty()) {
        out += "calls";
        for (const Listing::Call& call : step.calls) (out += " c") += std::to_string(number.at(call.callee));
        out += ", ";
      }
      out += "then " + show_then(listing, step);
      if (step.ends_consumed) out += ", consumed";
      if (step.follows) out += ", follows";
      if (step.stays) out += ", stays";
      out += "\n";
    }
  }
  return out;
}

}  // namespace tabparse
