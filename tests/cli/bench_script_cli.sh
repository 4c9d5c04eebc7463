#!/usr/bin/env bash
# scripts/bench.sh's verdicts, on a stand-in build whose only benchmark reports figures chosen
# here: each figure is shown with its target and pass or MISS, and --check fails on a miss.
# (No timing is judged here; the figures are made up.)
#   bench_script_cli.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d /tmp/dw-cli-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/bin"
# A message-send benchmark in Google Benchmark's CSV form: a virtual call of 2 ns, a send to nil
# of 1 ns and a cached send of $CACHED ns (its own repetition count in its name).
cat >"$work/bin/message_send_bench" <<'STUB'
#!/bin/sh
echo 'name,iterations,real_time,cpu_time,time_unit'
echo '"BM_VirtualCall_median",100,2,2,ns'
echo "\"BM_MessageSendCached/repeats:5_median\",100,$CACHED,$CACHED,ns"
echo '"BM_MessageSendNil_median",100,1,1,ns'
STUB
chmod +x "$work/bin/message_send_bench"

bench() { "$source_dir/scripts/bench.sh" "$@" >"$work/out" 2>&1; echo $?; }

[[ $(CACHED=3 bench --check "$work") == 0 ]] || fail "all met, yet --check failed: $(cat "$work/out")"
grep -Eq '^cached message send / virtual call, one run +1\.50 x +<= 1\.5 x +pass$' "$work/out" || fail "no pass row: $(cat "$work/out")"
grep -Eq '^send to nil / virtual call, one run +0\.50 x +<= 1\.5 x +pass$' "$work/out" || fail "no nil row: $(cat "$work/out")"
grep -q '^2 of 2 figures met their targets$' "$work/out" || fail "no tally: $(cat "$work/out")"

[[ $(CACHED=5 bench --check "$work") == 1 ]] || fail "a miss, yet --check passed: $(cat "$work/out")"
grep -Eq '^cached message send / virtual call, one run +2\.50 x +<= 1\.5 x +MISS$' "$work/out" || fail "no MISS row: $(cat "$work/out")"
[[ $(CACHED=5 bench "$work") == 0 ]] || fail "without --check a miss is only reported"
# A benchmark that reports nothing is a miss, not a zero.
[[ $(CACHED= bench --check "$work") == 1 ]] || fail "a missing figure passed: $(cat "$work/out")"
grep -Eq '^cached message send / virtual call, one run +\? x .*MISS$' "$work/out" || fail "no row for the missing figure: $(cat "$work/out")"

exit $((failures > 0))
