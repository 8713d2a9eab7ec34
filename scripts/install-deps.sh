#!/usr/bin/env bash
# Installs, from Debian's packages, what building and testing need and the machine
# lacks. Does nothing when everything is there; needs root otherwise.
set -euo pipefail
# The second line: the peers' tools and headers (bench/peers), and Graphviz, which
# draws docs/numbers.svg.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libbenchmark-dev
  re2c ragel libboost-dev tao-pegtl-dev graphviz)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi
