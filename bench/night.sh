#!/usr/bin/env bash
# A whole 8-hour night in virtual time (bench/night.scenario). Prints the wall time
# of the run against its target (1 s, that is at least 28,800 times faster than real time).
#   bench/night.sh [path/to/duskwell]
set -euo pipefail
duskwell="${1:-$(dirname "$0")/../build/default/bin/duskwell}"
scenario="$(dirname "$0")/night.scenario"
runs=5
best=""
for ((r = 0; r < runs; r++)); do
  start=$(date +%s%N)
  "$duskwell" run "$scenario" > /dev/null
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  times+=("$ms")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
speedup=$((28800 * 1000 / (median > 0 ? median : 1)))
echo "night of 8 hours: median ${median} ms wall (target <= 1000 ms), ${speedup}x real time (target >= 28800x)"
