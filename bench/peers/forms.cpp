#include <span>

#include "bench/peers/peers.h"

namespace numbers_peers {

// forms.inc is written by the build: kForms, one entry per form it built, and
// kSkipped, the forms it could not build and why.
#include "forms.inc"

std::span<const Form> forms() { return kForms; }
std::string_view skipped_forms() { return kSkipped; }

}  // namespace numbers_peers
