#!/usr/bin/env bash
# Installs, from Debian's packages, what the named groups need and the machine
# lacks. Does nothing when everything is there; needs root (or sudo) otherwise.
#
#   bash scripts/install-deps.sh [build] [test] [peers] [picture]
#
#   build    compiler, CMake and Ninja: the benchmark program and tools
#   test     build, with clang and its sanitizer runtime, GoogleTest and Google Benchmark
#   peers    the peers' tools and headers (bench/peers): re2c, Ragel, Boost, PEGTL;
#            and the large grammars' (bench/large/peers): flex, http-parser, Hyperscan
#   picture  Graphviz, which draws docs/numbers.svg
#
# No group: build, test and peers, what scripts/test.sh needs.
set -euo pipefail

groups=("$@")
((${#groups[@]})) || groups=(build test peers)
packages=()
for group in "${groups[@]}"; do
  case $group in
    build) packages+=(cmake ninja-build g++) ;;
    test) packages+=(cmake ninja-build g++ clang libclang-rt-dev libgtest-dev libbenchmark-dev) ;;
    peers) packages+=(re2c ragel libboost-dev tao-pegtl-dev flex libhttp-parser-dev libhyperscan-dev) ;;
    picture) packages+=(graphviz) ;;
    *) echo "install-deps.sh: no group '$group' (build, test, peers, picture)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: missing ${missing[*]}; install them as root" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
