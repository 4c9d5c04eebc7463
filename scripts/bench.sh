#!/usr/bin/env bash
# Runs every benchmark of a built tree and prints each figure with its target and whether it
# met it ("pass") or not ("MISS"). With --check the script exits 1 when any figure missed.
#   scripts/bench.sh [--check] [BUILD_DIR]      (default build/default, built with the default preset)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
build="${1:-build/default}"
bin="$build/bin"
misses=0 figures=0

median() { # BENCH NAME -> median real time in ns (nothing when the benchmark gave none)
  # A benchmark with its own repetition count is reported as NAME/repeats:N.
  "$bin/$1" --benchmark_filter="^$2(/repeats:[0-9]+)?\$" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, -v n="$2" '{ name = $1; gsub(/"/, "", name); sub(/\/repeats:[0-9]+/, "", name) }
    name == n "_median" {
      t = $3; u = $5; gsub(/"/, "", u);
      if (u == "us") t *= 1000; else if (u == "ms") t *= 1000000; else if (u == "s") t *= 1000000000;
      print t; exit }'
}
# Figures from medians; nothing in, nothing out, so that a missing figure is a miss, not a zero.
ratio() { [[ -n $1 && -n $2 ]] && awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }' || true; }
in_us() { [[ -n $1 ]] && awk -v t="$1" 'BEGIN { printf "%.2f", t / 1000 }' || true; }
in_ms() { [[ -n $1 ]] && awk -v t="$1" 'BEGIN { printf "%.2f", t / 1000000 }' || true; }

# figure WHAT VALUE UNIT OP TARGET: one row, the value against its target (OP is <= or >=).
figure() {
  local what=$1 value=$2 unit=$3 op=$4 target=$5 verdict
  figures=$((figures + 1))
  if [[ -z $value ]]; then
    verdict=MISS # the benchmark gave no figure
    value="?"
  elif awk -v v="$value" -v t="$target" -v op="$op" 'BEGIN { exit !(op == "<=" ? v <= t : v >= t) }'; then
    verdict=pass
  else
    verdict=MISS
  fi
  [[ $verdict == pass ]] || misses=$((misses + 1))
  printf '%-52s %12s   %-12s %s\n' "$what" "$value $unit" "$op $target $unit" "$verdict"
}
# note WHAT VALUE UNIT: a figure measured for its own sake, without a target.
note() { printf '%-52s %12s   %-12s %s\n' "$1" "$2 $3" "(none)" "-"; }

printf '%-52s %12s   %-12s %s\n' "figure" "measured" "target" "verdict"
if [[ -x $bin/message_send_bench ]]; then
  v=$(median message_send_bench BM_VirtualCall)
  figure "cached message send / virtual call" "$(ratio "$(median message_send_bench BM_MessageSendCached)" "$v")" x "<=" 2
  figure "send to nil / virtual call" "$(ratio "$(median message_send_bench BM_MessageSendNil)" "$v")" x "<=" 1.5
fi
if [[ -x $bin/preferences_bench ]]; then
  figure "13-key preference file read, binary" "$(in_us "$(median preferences_bench BM_ReadPreferenceFileBinary)")" us "<=" 10
  figure "13-key preference file read, XML" "$(in_us "$(median preferences_bench BM_ReadPreferenceFileXML)")" us "<=" 30
fi
if [[ -x $bin/date_format_bench ]]; then
  for pattern in time_h_mm date_EEEE_dd; do
    figure "fresh ICU / cached formatter ($pattern)" \
      "$(ratio "$(median date_format_bench "BM_NewFormatterFreshIcu/$pattern")" "$(median date_format_bench "BM_NewFormatterCached/$pattern")")" x ">=" 5
  done
fi
if [[ -x $bin/average_colour_bench ]]; then
  figure "average colour of a 180 x 180 icon" "$(in_us "$(median average_colour_bench BM_AverageColour/180)")" us "<=" 50
fi
if [[ -x $bin/update_date_time_bench ]]; then
  figure "clock refresh, fresh ICU / cached formatters" \
    "$(ratio "$(median update_date_time_bench BM_UpdateDateTimeFreshIcu)" "$(median update_date_time_bench BM_UpdateDateTimeCached)")" x ">=" 5
fi
if [[ -x $bin/render_bench ]]; then
  figure "1125 x 2436 frame of the quick reply" "$(in_ms "$(median render_bench BM_BusySceneWithBlurs)")" ms "<=" 8.3
  figure "1125 x 2436 frame of the nightstand face" "$(in_ms "$(median render_bench BM_DimNightstandFace)")" ms "<=" 4
  note "PNG encoding of a frame (level 1)" "$(in_ms "$(median render_bench BM_PngEncodeFrame/1)")" ms
fi
if [[ -x $bin/duskwell ]]; then
  # The scripts print their figures in words; the number after "median" and before "ms over".
  night=$(bench/night.sh "$bin/duskwell")
  figure "a whole 8-hour night, wall time" "$(sed -n 's/.*median \([0-9.]*\) ms wall.*/\1/p' <<<"$night")" ms "<=" 1000
  pane=$(bench/settings_show.sh "$bin/duskwell")
  figure "settings show over a bare duskwell --version" "$(sed -n 's/.*: \([-0-9.]*\) ms over the bare command.*/\1/p' <<<"$pane")" ms "<=" 50
  # The played scenario in the page (headless Chromium): the worst jump across the 8-hour night to
  # its frame, and how late frames come playing at 1x against the live page's click-to-frame.
  if command -v node >/dev/null && played=$(node bench/serve_scenario.mjs "$bin/duskwell"); then
    figure "a jump in the 8-hour night to its frame, worst" "$(sed -n 's/^scrub: .*worst \([0-9.]*\) ms.*/\1/p' <<<"$played")" ms "<=" 200
    live=$(sed -n 's/^live: median \([0-9.]*\) ms.*/\1/p' <<<"$played")
    figure "1x play lateness (target: live click-to-frame)" "$(sed -n 's/^play: median \([0-9.]*\) ms.*/\1/p' <<<"$played")" ms "<=" "${live:-0}"
  else
    note "serve --scenario (needs node, chromium and playwright-core)" "-" ""
  fi
fi

echo "$((figures - misses)) of $figures figures met their targets"
if ((check && misses > 0)); then
  exit 1
fi
