#!/usr/bin/env bash
# Runs every benchmark of a built tree and prints each figure beside its target.
#   scripts/bench.sh [BUILD_DIR]      (default build/default, built with the default preset)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/default}/bin"

median() { # BENCH NAME -> median real time in ns
  "$bin/$1" --benchmark_filter="^$2" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, -v n="$2" '$1 ~ n && $1 ~ /_median/ {
      t = $3; u = $5; gsub(/"/, "", u);
      if (u == "us") t *= 1000; else if (u == "ms") t *= 1000000; else if (u == "s") t *= 1000000000;
      print t; exit }'
}
row() { printf '%-58s %14s   %s\n' "$1" "$2" "$3"; }

row "benchmark" "measured" "target"
if [[ -x $bin/message_send_bench ]]; then
  v=$(median message_send_bench BM_VirtualCall); s=$(median message_send_bench BM_MessageSendCached)
  n=$(median message_send_bench BM_MessageSendNil)
  row "cached message send / virtual call" "$(awk -v a="$s" -v b="$v" 'BEGIN{printf "%.2fx", a/b}')" "<= 2x"
  row "send to nil / virtual call" "$(awk -v a="$n" -v b="$v" 'BEGIN{printf "%.2fx", a/b}')" "<= 1.5x"
fi
if [[ -x $bin/preferences_bench ]]; then
  row "readPreferenceFile, 13-key binary" "$(awk -v t="$(median preferences_bench BM_ReadPreferenceFileBinary)" 'BEGIN{printf "%.1f us", t/1000}')" "<= 10 us"
  row "readPreferenceFile, 13-key XML" "$(awk -v t="$(median preferences_bench BM_ReadPreferenceFileXML)" 'BEGIN{printf "%.1f us", t/1000}')" "<= 30 us"
fi
if [[ -x $bin/date_format_bench ]]; then
  "$bin/date_format_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median || true
fi
if [[ -x $bin/update_date_time_bench ]]; then
  "$bin/update_date_time_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median || true
fi
if [[ -x $bin/average_colour_bench ]]; then
  row "getAverageColor:, 180 x 180 icon" "$(awk -v t="$(median average_colour_bench BM_AverageColour/180)" 'BEGIN{printf "%.1f us", t/1000}')" "<= 50 us"
fi
if [[ -x $bin/render_bench ]]; then
  "$bin/render_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median || true
  echo "  (targets: quick reply frame <= 8.3 ms, nightstand face <= 4 ms; PNG encoding has none)"
fi
if [[ -x $bin/duskwell ]]; then
  bench/night.sh "$bin/duskwell"
  [[ -x bench/settings_show.sh ]] && bench/settings_show.sh "$bin/duskwell"
fi
