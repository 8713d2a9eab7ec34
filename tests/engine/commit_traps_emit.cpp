// The committed grammars of commit_traps.h, each by its name, emitted as C++ by
// one host program.

#include "engine/emit_host.h"
#include "tests/engine/commit_traps.h"

tabparse::NamedGrammars tabparse::emit_grammars() {
  NamedGrammars named;
  for (const testing::traps::Grammar& g : testing::traps::grammars())
    named.push_back({g.name, [build = g.build](const EmitOptions& options) {
                       return emit_parser(build(true), CallDirectly<>{}, options);
                     }});
  return named;
}
