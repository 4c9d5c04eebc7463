#!/usr/bin/env bash
# The night report's cost: the 8-hour night (bench/night.scenario) played with --report and without,
# each on one core (taskset, where there is one). The two are run in turn, pair by pair, 9 pairs,
# so that a drift in the machine's speed moves both halves of a pair alike; the ratio is the
# median of the pairs' ratios, against its target (at most 3x the run without it). Also the
# median of each, and the page's size against its own target (at most 2 MB).
#   bench/night_report.sh [path/to/duskwell]
set -euo pipefail
duskwell="${1:-$(dirname "$0")/../build/default/bin/duskwell}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenario="$(dirname "$0")/night.scenario"
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)
run_us() { # ARGS... -> the wall time of one duskwell run ARGS, in microseconds
  local start end
  start=$(date +%s%N)
  "${one_core[@]}" "$duskwell" run --quiet "$@" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
run_us "$scenario" --report "$work/night.html" > /dev/null # warm the caches once, uncounted
plain=() reported=() ratios=()
for ((r = 0; r < 9; r++)); do
  p=$(run_us "$scenario")
  q=$(run_us "$scenario" --report "$work/night.html")
  plain+=("$p") reported+=("$q")
  ratios+=("$(awk -v a="$q" -v b="$p" 'BEGIN { printf "%.4f", a / (b > 0 ? b : 1) }')")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 5p; }
bytes=$(stat -c %s "$work/night.html")
ratio=$(awk -v r="$(median "${ratios[@]}")" 'BEGIN { printf "%.2f", r }')
ms() { awk -v u="$1" 'BEGIN { printf "%.0f", u / 1000 }'; }
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1048576 }')
echo "night report: $(ms "$(median "${reported[@]}")") ms with --report, $(ms "$(median "${plain[@]}")") ms without, median of 9 pairs: ${ratio}x (target <= 3x); page ${mb} MB (target <= 2 MB)"
