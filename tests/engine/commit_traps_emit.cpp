// The committed grammar of commit_traps.h that the options name, emitted as C++.

#include "engine/emit_host.h"
#include "tests/engine/commit_traps.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  return tabparse::emit_parser(tabparse::testing::traps::committed(options.name), tabparse::CallDirectly<>{}, options);
}
