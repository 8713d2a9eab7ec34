#pragma once
// What a run of an example adds up to, whichever way it read the text: equal for
// every way of reading the same text, so the examples' benchmarks check that their
// ways agree before they time them.

#include <cstddef>

#include "examples/csv/csv.h"
#include "examples/http/http.h"
#include "examples/records/records.h"

namespace examples_bench {

struct Summary {
  bool ok = false;
  std::size_t consumed = 0;
  std::size_t units = 0;
  double number_sum = 0.0;
  std::size_t text_bytes = 0;
  friend bool operator==(const Summary&, const Summary&) = default;
};

inline Summary records_sum(const records::Reader& r) {
  return {.units = r.records(), .number_sum = r.number_sum(), .text_bytes = r.text_bytes()};
}
inline Summary csv_sum(const csv::Reader& r) {
  return {.units = r.cells() * 1000000 + r.rows(), .number_sum = r.number_sum(), .text_bytes = r.text_bytes()};
}
inline Summary http_sum(const http::Reader& r) {
  std::size_t bytes = r.method().size() + r.target().size() + r.version().size();
  for (std::size_t i = 0; i < r.headers(); ++i) bytes += r.header(i).first.size() + r.header(i).second.size();
  return {.units = r.headers(), .text_bytes = bytes};
}

}  // namespace examples_bench
