#!/usr/bin/env bash
# What the README says `duskwell run` (and the other commands) print and answer, one claim a
# row: the arguments, the exit status, and a pattern the output must hold (or must not).
#   readme_cli.sh DUSKWELL DW_SOAK
set -u
duskwell=$1
soak=$2
work=$(mktemp -d /tmp/dw-cli-readme-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cat >held.scenario <<'EOF'
date 2026-12-18 21:05
timezone Europe/Berlin
battery charging 0.6
pref enableButtons yes
boot
echo the phone is up
expect settings.enableButtons == yes
expect device.batteryLevel == 0.6
expect device.date == date:2026-12-18T21:05:00
expect device.date == date:2026-12-18T20:05:00Z
at 2 expect device.date > date:2026-12-18T21:05:01
EOF
cat >missed.scenario <<'EOF'
date 2026-12-18 21:05
timezone Europe/Berlin
battery charging 0.6
boot
echo the phone is up
dump device.batteryState
expect device.batteryLevel == 0.5
expect device.date == date:2026-12-18T21:06:00
EOF
# Each side of an expectation of its own kind, else it fails under every operator; an array's
# dump lists its elements.
cat >kinds.scenario <<'EOF'
boot
expect controller.view.alpha != "text"
expect controller.notificationList.count != 3
expect controller.view.alpha != nil
dump controller.timeDisplay.view.subviews
EOF
printf 'pref animationColour #00ff00\nboot\n' >comment.scenario
# The preference file's path taken by a folder: writing it must fail, saying where and why.
cat >unwritable.scenario <<'EOF'
file /var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist/in-the-way held.scenario
boot
pref enable false
EOF

# claim WHAT STATUS STREAM PATTERN [!] -- ARGS...: runs `duskwell ARGS...`; its STREAM (out or
# err) must match the extended regular expression PATTERN (with "!": must not).
claim() {
    local what=$1 status=$2 stream=$3 pattern=$4 negate=0
    shift 4
    [[ $1 == "!" ]] && negate=1 && shift
    [[ $1 == "--" ]] && shift
    local got
    "$@" >out 2>err
    got=$?
    [[ $got == "$status" ]] || fail "$what: status $got, expected $status ($*): $(head -c 600 err)"
    if grep -Eq -- "$pattern" "$stream"; then
        ((negate)) && fail "$what: '$pattern' in $stream of $*: $(head -c 600 "$stream")"
    else
        ((negate)) || fail "$what: no '$pattern' in $stream of $*: $(head -c 600 "$stream")"
    fi
    return 0
}

d=$duskwell
# The trace: a line per step, expect and echo included, with its virtual time; by default.
claim "a step line for echo" 0 out '^ +0\.000  step +line 6: echo$' -- $d run held.scenario
claim "a step line for expect" 0 out '^ +2\.000  step +line 11: expect device\.date > date:2026-12-18T21:05:01$' -- $d run held.scenario
claim "the echo itself" 0 out '^ +0\.000  echo +the phone is up$' -- $d run held.scenario
claim "yes and no, floats and dates compare as written" 0 err '^held\.scenario:' ! -- $d run held.scenario
claim "a summary for one file" 0 out '^1 passed, 0 failed$' -- $d run held.scenario
# Failures: FILE:LINE: expect PATH OP VALUE: found X, exit 1; floats and dates shown as written.
claim "a float found" 1 err '^missed\.scenario:7: expect device\.batteryLevel == 0\.5: found 0\.6$' -- $d run missed.scenario
claim "a date found, in the zone it was written in" 1 err \
    '^missed\.scenario:8: expect device\.date == date:2026-12-18T21:06:00: found date:2026-12-18T21:05:00\+01:00$' -- $d run missed.scenario
claim "a kind mismatch fails under !=, naming both kinds" 1 err \
    '^kinds\.scenario:2: expect controller\.view\.alpha != "text": found 0 \(a number\), expected a text$' -- $d run kinds.scenario
claim "a read through nil matches no number" 1 err \
    '^kinds\.scenario:3: expect controller\.notificationList\.count != 3: found nil, expected a number$' -- $d run kinds.scenario
claim "!= nil: there is a value" 1 err '^kinds\.scenario:4:' ! -- $d run kinds.scenario
claim "the dump of an array lists its elements" 1 out \
    '"message":"\[\{\\"alpha\\":1\.0,\\"class\\":\\"UILabel\\".*\},\{\\"alpha\\":1\.0,\\"class\\":\\"UILabel\\".*\}\]"' \
    -- $d run --json kinds.scenario
claim "a preference file that cannot be written" 1 err \
    '^unwritable\.scenario:3: pref: cannot write /var/mobile/Library/Preferences/com\.emberfinch\.duskwellprefs\.plist \(in the device folder /tmp/[^)]+\): it is a folder$' \
    -- $d run unwritable.scenario
# --quiet prints only failures: no trace, no echo, no dump, no summary.
claim "--quiet prints no trace" 1 out '.' ! -- $d run --quiet missed.scenario
claim "--quiet still prints failures" 1 err '^missed\.scenario:7: ' -- $d run --quiet missed.scenario
claim "--json --quiet prints nothing" 1 out '.' ! -- $d run --json --quiet missed.scenario
# --json: the same as JSON lines, every line one, echo and dump too.
claim "--json prints JSON lines only" 1 out '^[^{]' ! -- $d run --json missed.scenario
claim "--json carries the echo" 1 out '"category":"echo","message":"the phone is up"' -- $d run --json missed.scenario
claim "--json carries the dump" 1 out '"category":"dump","message":"' -- $d run --json missed.scenario
# Several files: a header per file, then the summary.
claim "a header per file" 1 out '^== missed\.scenario$' -- $d run held.scenario missed.scenario
claim "the summary of several" 1 out '^1 passed, 1 failed$' -- $d run held.scenario missed.scenario
# A malformed file: FILE:LINE: what is wrong, exit 2, nothing runs.
claim "a # meant as text" 2 err '^comment\.scenario:1: .*"#" starts a comment: quote a text that holds one, as "#00ff00"$' -- \
    $d run comment.scenario
claim "nothing of a malformed run" 2 out '.' ! -- $d run held.scenario comment.scenario
# serve --scenario refuses a malformed file as run does, before anything starts.
claim "serve --scenario: run's errors" 2 err '^comment\.scenario:1: .*"#" starts a comment' -- $d serve --port 0 --scenario comment.scenario
claim "serve --scenario: no server" 2 out '.' ! -- $d serve --port 0 --scenario comment.scenario
# An output that cannot be written: named with its option before anything runs, exit 2.
for option in --sheet --gif; do
    claim "$option unwritable" 2 err "^duskwell: $option: cannot write $work/no/such/x: " -- $d run held.scenario $option "$work/no/such/x"
    claim "$option unwritable runs nothing" 2 out '.' ! -- $d run held.scenario $option "$work/no/such/x"
done
touch file
claim "--frames on a file" 2 err "^duskwell: --frames: cannot write file: " -- $d run held.scenario --frames file
claim "--out on a file" 2 err "^duskwell: --out: cannot make the folder file" -- $d run held.scenario --out file
# On a terminal, "frames written N of M" counts to its total and is wiped before any other line.
if command -v script >/dev/null; then
    script -qec "$d run held.scenario --sheet sheet.png" /dev/null >tty.out
    grep -aq 'frames written 16 of 16' tty.out || fail "progress: no 16 of 16 in $(cat -v tty.out | tail -c 300)"
    grep -aq 'frames written 17' tty.out && fail "progress: counted past its total"
    grep -aEq 'of 16 +[0-9]+\.[0-9]{3}  ' tty.out && fail "progress: a trace line glued to it: $(cat -v tty.out | head -c 300)"
    grep -aq $'16 of 16\r\033\\[K1 passed, 0 failed' tty.out || fail "progress: not wiped at the end: $(cat -v tty.out | tail -c 200)"
fi
# The argument parser: a usage message and a status of 100 or above.
claim "an unknown command lists the commands" 106 err '^  serve ' -- $d frobnicate
claim "it names the command" 106 err '^unknown command "frobnicate"$' -- $d frobnicate
claim "dw_soak's arguments: exit 2" 2 err '^--days: must be more than 0 and at most 36500, got 0$' -- $soak --days 0
claim "the scenario language" 0 out '^ *expect ' -- $d commands
# The device folder option after the settings command as well as before it.
$d install --device phone >/dev/null
claim "settings show --device" 0 out '^  switch  enable ' -- $d settings show --device phone
claim "settings --device show" 0 out '^  switch  enable ' -- $d settings --device phone show

exit $((failures > 0))
