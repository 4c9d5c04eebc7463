#!/usr/bin/env bash
# The pictures of a run against drawing alone, per frame, on four processors (pictures_bench:
# the host's lock screen at 1125 x 2436 under a moving blurred card, 24 frames a recording):
# `--frames` and `--gif` each as a ratio to the time drawing the frames takes (target: at most
# 2 each). Prints the medians and the two ratios.
#   bench/pictures.sh [path/to/pictures_bench] [repetitions]
set -euo pipefail
bench="${1:-$(dirname "$0")/../build/default/bin/pictures_bench}"
runs="${2:-5}"
# Interleaved, so that a machine busy with something else for a while slows all three alike.
csv=$("$bench" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
# median NAME -> ms per frame of its median recording
median() {
  awk -F, -v n="$1" '{ name = $1; gsub(/"/, "", name) }
    name ~ "^" n "/" && name ~ /_median$/ {
      t = $3; u = $5; gsub(/"/, "", u)
      if (u == "ns") t /= 1000000; else if (u == "us") t /= 1000; else if (u == "s") t *= 1000
      printf "%.2f", t / 24; exit }' <<<"$csv"
}
draw=$(median BM_DrawFrames)
frames=$(median BM_WriteFrames)
gif=$(median BM_WriteGif)
[[ -n $draw && -n $frames && -n $gif ]] || { echo "pictures_bench gave no figures" >&2; exit 1; }
awk -v d="$draw" -v f="$frames" -v g="$gif" -v n="$runs" 'BEGIN {
  printf "per frame, median of %d: drawing %.2f ms, --frames %.2f ms, --gif %.2f ms\n", n, d, f, g
  printf "--frames / drawing: %.2f x (target <= 2)\n", f / d
  printf "--gif / drawing: %.2f x (target <= 2)\n", g / d
}'
