#!/usr/bin/env bash
# A run that only boots the phone (`device iphone-x`, `boot`, nothing else: no step, no
# picture) against a bare `duskwell --version`, side by side, so that what the program costs
# to start is on both sides and only the boot's own cost stands out: the device folder laid out,
# SpringBoard built, the extension loaded, the folder removed. Prints both medians and their
# ratio against its target (at most 3).
#   bench/boot.sh [path/to/duskwell] [runs]
set -euo pipefail
duskwell="${1:-$(dirname "$0")/../build/default/bin/duskwell}"
runs="${2:-21}"
scenario=$(mktemp --suffix=.scenario)
trap 'rm -f "$scenario"' EXIT
printf 'device iphone-x\nboot\n' > "$scenario"

# Wall time of one run in microseconds, from the shell's own clock (no process of its own on
# either side of the command).
elapsed_us() {
  local start=${EPOCHREALTIME/./} end
  "$@" > /dev/null
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

bare=() boot=()
# Warm the file cache for both, and make sure the scenario runs at all.
"$duskwell" --version > /dev/null
"$duskwell" run --quiet "$scenario" > /dev/null
for ((r = 0; r < runs; r++)); do
  bare+=("$(elapsed_us "$duskwell" --version)")
  boot+=("$(elapsed_us "$duskwell" run --quiet "$scenario")")
done
b=$(printf '%s\n' "${bare[@]}" | median)
s=$(printf '%s\n' "${boot[@]}" | median)
awk -v b="$b" -v s="$s" -v n="$runs" 'BEGIN {
  printf "duskwell --version: median %.1f ms; a boot-only run: median %.1f ms (%d runs each)\n", b / 1000, s / 1000, n
  printf "a boot-only run over the bare command: %.2fx (target <= 3x)\n", s / b
}'
