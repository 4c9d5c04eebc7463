#!/usr/bin/env bash
# Sets up what is missing on a Debian 12 machine, then configures and builds one preset.
#   scripts/setup.sh [PRESET]      PRESET: default (the default), asan, clang or clang-asan
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

packages=(
  build-essential cmake ninja-build pkg-config git python3
  clang clang-format clang-tidy libclang-rt-14-dev
  libplist-dev libicu-dev libcairo2-dev libpango1.0-dev libpng-dev libdeflate-dev libisal-dev libgif-dev
  libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev chromium
  fonts-inter fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser test runs on node; a machine with node and npm from elsewhere keeps its own.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# scripts/check-layers.py reads the build's targets through CMake's file API; this asks the
# configure step to write them.
mkdir -p "build/$preset/.cmake/api/v1/query" && touch "build/$preset/.cmake/api/v1/query/codemodel-v2"
log=$(mktemp)
if ! cmake --preset "$preset" >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
cmake --build --preset "$preset"
# The browser test's packages, pinned by its lock file; installed again only when that changes.
if command -v npm >/dev/null && ! cmp -s tests/e2e/package-lock.json tests/e2e/node_modules/.duskwell-lock; then
  (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.duskwell-lock)
fi
