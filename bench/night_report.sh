#!/usr/bin/env bash
# The night report's cost: the 8-hour night (bench/night.scenario) played with --report and without,
# each on one core (taskset, where there is one), the median of 5 runs each. Prints the ratio
# against its target (at most 3x the run without it) and the page's size against its own
# (at most 2 MB).
#   bench/night_report.sh [path/to/duskwell]
set -euo pipefail
duskwell="${1:-$(dirname "$0")/../build/default/bin/duskwell}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenario="$(dirname "$0")/night.scenario"
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)
median_ms() { # ARGS... -> the median wall time of 5 runs of duskwell run ARGS, in ms
  local times=() start end
  for ((r = 0; r < 5; r++)); do
    start=$(date +%s%N)
    "${one_core[@]}" "$duskwell" run --quiet "$@" > /dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
plain=$(median_ms "$scenario")
reported=$(median_ms "$scenario" --report "$work/night.html")
bytes=$(stat -c %s "$work/night.html")
ratio=$(awk -v a="$reported" -v b="$plain" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1048576 }')
echo "night report: ${reported} ms with --report, ${plain} ms without: ${ratio}x (target <= 3x); page ${mb} MB (target <= 2 MB)"
