#!/usr/bin/env bash
# Opening the settings pane and printing it (`duskwell settings show`) against a bare
# `duskwell --version`, side by side, so that only the pane's own cost remains: loading its
# bundle, building its six sections, reading the preference file and printing. Prints both
# medians and their difference against its target (at most 50 ms).
#   bench/settings_show.sh [path/to/duskwell] [runs]
set -euo pipefail
duskwell="${1:-$(dirname "$0")/../build/default/bin/duskwell}"
runs="${2:-21}"
device=$(mktemp -d /tmp/dw-bench-settings-XXXXXX)
trap 'rm -rf "$device"' EXIT
"$duskwell" install --device "$device" > /dev/null
# A full preference file, so every control reads a stored value.
"$duskwell" settings --device "$device" set transition true > /dev/null
"$duskwell" settings --device "$device" set startSlider 7.5 > /dev/null
"$duskwell" settings --device "$device" set nightstandColour "#3366ff" > /dev/null

elapsed_us() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

bare=() show=()
"$duskwell" --version > /dev/null # warm the file cache for both
for ((r = 0; r < runs; r++)); do
  bare+=("$(elapsed_us "$duskwell" --version)")
  show+=("$(elapsed_us "$duskwell" settings --device "$device" show)")
done
b=$(printf '%s\n' "${bare[@]}" | median)
s=$(printf '%s\n' "${show[@]}" | median)
awk -v b="$b" -v s="$s" -v n="$runs" 'BEGIN {
  printf "duskwell --version: median %.1f ms; settings show: median %.1f ms (%d runs each)\n", b / 1000, s / 1000, n
  printf "opening the pane and printing it: %.1f ms over the bare command (target <= 50 ms)\n", (s - b) / 1000
}'
