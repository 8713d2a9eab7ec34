/*
 * Compiles the distinct words, each with its space, into one Hyperscan database and counts the
 * matches that begin a word. The constructor fills the database, the scratch space and the lengths
 * by literal id; count scans with them, and on_match judges each reported match.
 */
#include "bench/large/peers/words_hyperscan.h"

#include <hs/hs.h>

#include <stdexcept>
#include <unordered_set>

namespace large_peers {

namespace {

struct Matching {
  const char* text;
  const unsigned* lengths;
  std::uint64_t words = 0;
};

// Hyperscan gives the offset just past a match, so the start comes from the literal's length. In
// "abc ", the literal "bc " ends at 4 and starts at 1, after 'a', and is not counted. Testing from
// for 0 first keeps the read inside the text. Returning 0 lets the scan go on.
int on_match(unsigned id, unsigned long long, unsigned long long to, unsigned, void* context) {
  Matching& m = *static_cast<Matching*>(context);
  const unsigned long long from = to - m.lengths[id];
  if (from == 0 || m.text[from - 1] == ' ') ++m.words;
  return 0;
}

}  // namespace

HyperscanWords::HyperscanWords(const std::vector<std::string>& words) {
  // A word listed twice would be reported twice where it stands.
  std::vector<std::string> literals;
  std::unordered_set<std::string> seen;
  for (const std::string& word : words)
    if (seen.insert(word).second) literals.push_back(word + ' ');
  std::vector<const char*> pointers;
  std::vector<std::size_t> sizes;
  std::vector<unsigned> ids, flags(literals.size(), 0);
  // The pointers stay valid because literals is complete by now and no longer grows.
  for (const std::string& literal : literals) {
    ids.push_back(static_cast<unsigned>(pointers.size()));
    pointers.push_back(literal.data());
    sizes.push_back(literal.size());
    lengths_.push_back(static_cast<unsigned>(literal.size()));
  }
  hs_compile_error_t* error = nullptr;
  if (hs_compile_lit_multi(pointers.data(), flags.data(), ids.data(), sizes.data(),
                           static_cast<unsigned>(literals.size()), HS_MODE_BLOCK, nullptr, &database_,
                           &error) != HS_SUCCESS) {
    const std::string why = error != nullptr ? error->message : "no message";
    hs_free_compile_error(error);
    throw std::runtime_error("Hyperscan cannot compile the words: " + why);
  }
  // The destructor does not run when a constructor throws, so the database is freed here.
  if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS) {
    hs_free_database(database_);
    throw std::runtime_error("Hyperscan cannot make its scratch space");
  }
}

HyperscanWords::~HyperscanWords() {
  hs_free_scratch(scratch_);
  hs_free_database(database_);
}

// A scan writes to scratch_, so one object serves one scan at a time.
std::uint64_t HyperscanWords::count(std::string_view text) {
  Matching m{text.data(), lengths_.data()};
  // Block mode takes an unsigned length; the texts measured are far shorter.
  if (text.size() > 0xffffffffu) throw std::length_error("Hyperscan scans at most 4 GiB at once");
  if (hs_scan(database_, text.data(), static_cast<unsigned>(text.size()), 0, scratch_, on_match, &m) != HS_SUCCESS)
    throw std::runtime_error("Hyperscan's scan failed");
  return m.words;
}

}  // namespace large_peers
