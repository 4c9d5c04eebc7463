#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for SECONDS each (default an hour; CI uses
# a short bound), printing one line per target. Each target keeps its corpus between runs in
# the build folder and starts from its seeds and from the inputs under
# tests/data/regressions/<target>/. An input that crashes, hangs or leaks is left in
# <build>/artifacts/<target>/ and the script exits 1.
#
#   scripts/fuzz.sh [SECONDS]          FUZZ_BUILD_DIR=... picks another build folder
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-3600}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
build=${FUZZ_BUILD_DIR:-build/fuzz}

# The fuzz preset builds with Debian's clang and its libFuzzer; the project's libraries are
# scripts/setup.sh's.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "fuzz: installing ${missing[*]}" >&2
  sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# target: its seed folders (beside the regressions and the working corpus)
targets=(
  "preference_fuzz tests/data/plist-corpus $build/seeds/preference_fuzz"
  "colour_fuzz tests/data/colour-seeds"
  "scenario_fuzz tests/data/scenario-seeds tests/scenarios examples"
  "pane_list_fuzz tests/data/pane-list-seeds tests/data/plist-corpus/libplist-tests"
)

names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
mkdir -p "$build"
if ! { cmake --preset fuzz -B "$build" && cmake --build "$build" --target "${names[@]}" preference_seeds; } >"$build/fuzz-build.log" 2>&1; then
  cat "$build/fuzz-build.log" >&2
  echo "fuzz: the fuzz preset did not build" >&2
  exit 1
fi
"$build/bin/preference_seeds" "$build/seeds/preference_fuzz"

# UBSan reports are errors here, as in the asan preset; leaks use the suite's suppressions.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

failed=0
for t in "${targets[@]}"; do
  read -r name seeds <<<"$t"
  corpus=$build/corpus/$name
  artifacts=$build/artifacts/$name
  log=$build/logs/$name.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  dirs=("$corpus")
  for d in $seeds "tests/data/regressions/$name"; do
    [[ -d $d ]] && dirs+=("$d")
  done
  status=0
  "$build/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${dirs[@]}" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  inputs=$(find "$corpus" -type f | wc -l)
  if [[ $status -eq 0 ]]; then
    echo "$name: ok, ${runs:-0} runs in ${seconds} s, corpus of $inputs inputs"
  else
    failed=1
    found=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    echo "$name: FAILED (exit $status): ${found:-no input written}; log $log"
    tail -n 30 "$log" | sed 's/^/    /'
  fi
done
exit $failed
