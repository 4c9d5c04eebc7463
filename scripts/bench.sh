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

median() { # BENCH NAME [FIELD] -> median real time (FIELD 3) or CPU time (4) in ns (nothing when the benchmark gave none)
  # A benchmark with its own repetition count is reported as NAME/repeats:N.
  "$bin/$1" --benchmark_filter="^$2(/repeats:[0-9]+)?\$" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, -v n="$2" -v f="${3:-3}" '{ name = $1; gsub(/"/, "", name); sub(/\/repeats:[0-9]+/, "", name) }
    name == n "_median" {
      t = $f; u = $5; gsub(/"/, "", u);
      if (u == "us") t *= 1000; else if (u == "ms") t *= 1000000; else if (u == "s") t *= 1000000000;
      print t; exit }'
}
# medians BENCH REGEX -> "NAME NS" for each benchmark the regex picks, all from one run of BENCH
# with many short repetitions interleaved at random, so that a ratio between two of them
# compares the same stretches of the machine's time; in CPU time, so that a time slice lost to
# another program on a busy machine weighs on neither side.
medians() {
  "$bin/$1" --benchmark_filter="$2" --benchmark_repetitions=25 --benchmark_min_time=0.05 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null | awk -F, '{ name = $1; gsub(/"/, "", name); sub(/\/repeats:[0-9]+/, "", name) }
    name ~ /_median$/ {
      sub(/_median$/, "", name); t = $4; u = $5; gsub(/"/, "", u);
      if (u == "us") t *= 1000; else if (u == "ms") t *= 1000000; else if (u == "s") t *= 1000000000;
      print name, t }'
}
# pick NAME: the figure of NAME from the lines of medians.
pick() { awk -v n="$1" '$1 == n { print $2; exit }'; }
# runs BENCH FILTER -> the CSV of one run of every benchmark the filter matches, interleaved.
runs() {
  "$bin/$1" --benchmark_filter="^$2(/repeats:[0-9]+)?\$" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null || true
}
# median_in CSV NAME -> the median real time in ns of NAME in that run (nothing when absent).
median_in() {
  awk -F, -v n="$2" '{ name = $1; gsub(/"/, "", name); sub(/\/repeats:[0-9]+/, "", name) }
    name == n "_median" {
      t = $3; u = $5; gsub(/"/, "", u);
      if (u == "us") t *= 1000; else if (u == "ms") t *= 1000000; else if (u == "s") t *= 1000000000;
      print t; exit }' <<<"$1"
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
  sends=$(medians message_send_bench '^BM_(VirtualCall|MessageSendCached|MessageSendNil)$')
  v=$(pick BM_VirtualCall <<<"$sends")
  figure "cached message send / virtual call, one run" "$(ratio "$(pick BM_MessageSendCached <<<"$sends")" "$v")" x "<=" 1.5
  figure "send to nil / virtual call, one run" "$(ratio "$(pick BM_MessageSendNil <<<"$sends")" "$v")" x "<=" 1.5
fi
if [[ -x $bin/preferences_bench ]]; then
  # One run for the reads and their floors (open, read whole, parse, free), their repetitions
  # interleaved, so that each ratio compares figures taken side by side.
  prefs=$(runs preferences_bench 'BM_(ReadPreferenceFile|PreferenceFloor)(Binary|XML)')
  for format in Binary XML; do
    read_ns=$(median_in "$prefs" "BM_ReadPreferenceFile$format")
    figure "13-key preference file read, ${format/Binary/binary}" "$(in_us "$read_ns")" us "<=" "$([[ $format == XML ]] && echo 30 || echo 10)"
    figure "preference read / its floor, ${format/Binary/binary}" "$(ratio "$read_ns" "$(median_in "$prefs" "BM_PreferenceFloor$format")")" x "<=" 1.3
  done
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
  # The extension's own frames at 1125 x 2436, each a state under bench/frames: the CPU time of
  # the one core that draws it (on a quiet machine its wall time too; on a busy one the wall
  # time also counts the waits for a core).
  frames=(
    "Charging:charging animation, 0.2 s after plug-in:8.3"
    "FaceEntering:face entering, 0.2 s after sleep:8.3"
    "Face:the nightstand face:2"
    "PreviewEntering:quick look's preview entering:8.3"
    "QuickReply:the quick reply:8.3"
    "DismissClosing:quick look closing after Dismiss:8.3"
    "LockScreen:the lock screen:8.3"
  )
  for frame in "${frames[@]}"; do
    IFS=: read -r name what target <<<"$frame"
    figure "frame: $what" "$(in_ms "$(median render_bench "BM_Frame_$name" 4)")" ms "<=" "$target"
  done
  note "frame: the quick reply, every blur made anew" "$(in_ms "$(median render_bench BM_Frame_QuickReplyBlursMadeAnew 4)")" ms
  note "PNG encoding of a frame (fastest, as --frames)" "$(in_ms "$(median render_bench BM_PngEncodeFrame/0)")" ms
fi
if [[ -x $bin/pictures_bench ]]; then
  # "--frames / drawing: R x": the number before " x".
  pictures=$(bench/pictures.sh "$bin/pictures_bench" || true)
  figure "--frames per frame / drawing it, 4 cores" "$(sed -n 's/^--frames \/ drawing: \([0-9.]*\) x.*/\1/p' <<<"$pictures")" x "<=" 2
  figure "--gif per frame / drawing it, 4 cores" "$(sed -n 's/^--gif \/ drawing: \([0-9.]*\) x.*/\1/p' <<<"$pictures")" x "<=" 2
fi
if [[ -x $bin/duskwell ]]; then
  # The scripts print their figures in words; the number after "median" and before "ms over".
  night=$(bench/night.sh "$bin/duskwell")
  figure "a whole 8-hour night, wall time" "$(sed -n 's/.*median \([0-9.]*\) ms wall.*/\1/p' <<<"$night")" ms "<=" 1000
  reportCost=$(bench/night_report.sh "$bin/duskwell")
  figure "the 8-hour night's report / the run without it" "$(sed -n 's/.*: \([0-9.]*\)x (target.*/\1/p' <<<"$reportCost")" x "<=" 3
  figure "the 8-hour night's report page" "$(sed -n 's/.*page \([0-9.]*\) MB.*/\1/p' <<<"$reportCost")" MB "<=" 2
  pane=$(bench/settings_show.sh "$bin/duskwell")
  figure "settings show over a bare duskwell --version" "$(sed -n 's/.*: \([-0-9.]*\) ms over the bare command.*/\1/p' <<<"$pane")" ms "<=" 50
  boot=$(bench/boot.sh "$bin/duskwell")
  figure "a boot-only run / a bare duskwell --version" "$(sed -n 's/.*over the bare command: \([0-9.]*\)x.*/\1/p' <<<"$boot")" x "<=" 3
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
