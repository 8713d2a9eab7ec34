#include "bench/large/peers/header_names.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bench/large/http_heads.h"

namespace large_peers {

namespace {

// An open-addressed table of the names, five times as many slots as names: a name
// is found at its slot or a step or two past it, and one of no standard name stops
// at the first empty slot.
constexpr std::size_t kSlots = 512;

struct Slot {
  const char* name = nullptr;
  std::size_t length = 0;
  std::uint64_t mark = 0;
};

// Of the bytes that tell the names apart best for their cost: the length, the
// first, the last and the middle byte.
std::size_t slot_of(const char* name, std::size_t length) {
  const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(name[i])); };
  return (length * 31 + at(0) * 7 + at(length - 1) * 3 + at(length / 2)) & (kSlots - 1);
}

std::array<Slot, kSlots> make_table() {
  std::array<Slot, kSlots> table{};
  const std::vector<std::string>& names = large::http_header_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t at = slot_of(names[i].data(), names[i].size());
    while (table[at].name != nullptr) at = (at + 1) & (kSlots - 1);
    table[at] = {names[i].data(), names[i].size(), i + 1};
  }
  return table;
}

const std::array<Slot, kSlots> kTable = make_table();

}  // namespace

std::uint64_t standard_header(std::string_view name) {
  if (name.empty()) return 0;
  for (std::size_t at = slot_of(name.data(), name.size());; at = (at + 1) & (kSlots - 1)) {
    const Slot& slot = kTable[at];
    if (slot.name == nullptr) return 0;
    if (slot.length == name.size() && std::memcmp(slot.name, name.data(), name.size()) == 0) return slot.mark;
  }
}

}  // namespace large_peers
