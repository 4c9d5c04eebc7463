#!/usr/bin/env bash
# A whole 8-hour night in virtual time: a sleep request while charging, the face fading, a tap
# every 30 minutes, a notification every hour, unplugging in the morning. Prints the wall time
# of the run against its target (1 s, that is at least 28,800 times faster than real time).
#   bench/night.sh [path/to/duskwell]
set -euo pipefail
duskwell="${1:-$(dirname "$0")/../build/default/bin/duskwell}"
scenario=$(mktemp --suffix=.scenario)
trap 'rm -f "$scenario"' EXIT
{
  echo "device iphone-x"
  echo "date 2026-12-18 23:00"
  echo "battery charging 0.3"
  echo "boot"
  echo "at 1 sleep"
  for ((i = 1; i <= 15; i++)); do
    t=$((i * 1800))
    echo "at $t tap 187 600"
    if ((i % 2 == 0)); then echo "at $((t + 60)) notify com.example.mail \"Mail $i\" \"Mail\" \"Message $i\" id m$i"; fi
  done
  echo "at 28790 expect controller.isAsleep == true"
  echo "at 28800 unplug"
  echo "+1 expect controller.isAsleep == false"
} > "$scenario"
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
