#!/usr/bin/env bash
# The restart end to end, across real processes: `duskwell springboard` runs SpringBoard with
# the extension on a device; `duskwell settings` changes an option and taps "Respring"; the
# post reaches SpringBoard, which starts again as a new program image and reads the option
# anew. A SpringBoard killed outright leaves its socket behind, and later posts still go
# through. One SpringBoard runs on a device at a time, and `--status` tells whether one does.
set -u
duskwell=$1
work=$(mktemp -d /tmp/dw-cli-springboard-XXXXXX)
device=$work/device
status=$device/var/run/springboard.json
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Waits (up to 20 s) until the status file holds every given text.
wait_for() {
    for _ in $(seq 1 400); do
        local all=1
        for text in "$@"; do grep -qF -- "$text" "$status" 2>/dev/null || all=0; done
        ((all)) && return 0
        sleep 0.05
    done
    fail "status never showed $*: $(cat "$status" 2>/dev/null)"
    return 1
}
start_springboard() {
    rm -f "$status"
    "$duskwell" springboard --device "$device" >>"$work/springboard.log" 2>&1 &
    started+=($!)
    springboard=$!
}
# A second SpringBoard on the device ends at once, refused, and leaves the status alone.
second_refused() { # WHEN
    "$duskwell" springboard --device "$device" >"$work/second.out" 2>"$work/second.err" &
    local second=$! code
    started+=($second)
    for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$second" 2>/dev/null; then
        fail "$1: a second SpringBoard runs beside the first"
        kill "$second"
    fi
    wait "$second"
    code=$?
    [[ $code == 2 ]] || fail "$1: the second SpringBoard ended with $code, expected 2"
    grep -qF "SpringBoard already runs on $device (pid $springboard)" "$work/second.err" ||
        fail "$1: the refusal does not name the running one: $(cat "$work/second.err")"
    grep -qF "\"pid\": $springboard" "$status" || fail "$1: the refused SpringBoard changed the status: $(cat "$status")"
}
status_says() { # EXIT RUNNING
    "$duskwell" springboard --device "$device" --status >"$work/status.out" 2>&1
    local code=$?
    [[ $code == "$1" ]] || fail "--status ended with $code, expected $1: $(cat "$work/status.out")"
    grep -qF "\"running\": $2" "$work/status.out" || fail "--status: expected \"running\": $2 in $(cat "$work/status.out")"
}
settings() { "$duskwell" settings --device "$device" "$@" >/dev/null 2>>"$work/settings.log" || fail "settings $*: $(cat "$work/settings.log")"; }

"$duskwell" install --device "$device" >/dev/null || fail "install"

start_springboard
wait_for '"relaunches": 0' '"running": true' '"G3": true' "\"pid\": $springboard"
status_says 0 true
second_refused "while the first runs"
# The browser phone is a SpringBoard too: it is refused on a device where one runs.
timeout 30 "$duskwell" serve --device "$device" --port 0 >"$work/serve.out" 2>"$work/serve.err"
code=$?
[[ $code == 1 ]] || fail "serve beside a running SpringBoard ended with $code, expected 1"
grep -qF "SpringBoard already runs on $device" "$work/serve.err" || fail "serve's refusal does not say why: $(cat "$work/serve.err")"

# Respring with nothing changed still restarts SpringBoard, in the same process as a new image.
settings respring
wait_for '"relaunches": 1' '"G3": true' "\"pid\": $springboard"
second_refused "after a respring" # the new image holds the lock it inherited
status_says 0 true

# Enable off, then Respring: no nightstand afterwards.
settings set enable false
settings respring
wait_for '"relaunches": 2' '"G3": false' "\"pid\": $springboard"
grep -q '"com.emberfinch.duskwell/respring"' "$status" || fail "the new SpringBoard no longer observes the restart"

# A SpringBoard killed outright: its socket stays behind, yet a new one restarts on the next post.
springboard_dead=$springboard
kill -KILL "$springboard"
wait "$springboard" 2>/dev/null
ls "$device/.notify/$springboard-"*.sock >/dev/null 2>&1 || fail "the killed SpringBoard left no socket to clear"
grep -q '"running": true' "$status" || fail "the killed SpringBoard's status no longer says it runs"
status_says 1 false # the file still says so; its lock went with the process
settings set enable true
start_springboard
wait_for '"relaunches": 0' '"G3": true'
settings respring
wait_for '"relaunches": 1' "\"pid\": $springboard"
ls "$device/.notify/$springboard_dead-"*.sock >/dev/null 2>&1 && fail "the dead socket was not cleared"

# On a device with nothing installed it still runs, and says why nothing happens.
empty=$work/empty
mkdir -p "$empty"
"$duskwell" springboard --device "$empty" >"$work/empty.out" 2>"$work/empty.err" &
started+=($!)
for _ in $(seq 1 400); do grep -q "running on" "$work/empty.out" 2>/dev/null && break; sleep 0.05; done
grep -q "no extension is installed on $empty" "$work/empty.err" || fail "an empty device gave no word: $(cat "$work/empty.err")"

# While the browser phone runs on a device, a SpringBoard is refused there.
served=$work/served
"$duskwell" serve --device "$served" --port 0 >"$work/served.out" 2>"$work/served.err" &
serving=$!
started+=($serving)
for _ in $(seq 1 400); do grep -q "http://" "$work/served.out" 2>/dev/null && break; sleep 0.05; done
grep -q "http://" "$work/served.out" || fail "serve did not start: $(cat "$work/served.err")"
"$duskwell" springboard --device "$served" >/dev/null 2>"$work/beside.err"
code=$?
[[ $code == 2 ]] || fail "a SpringBoard beside serve ended with $code, expected 2"
grep -qF "SpringBoard already runs on $served" "$work/beside.err" || fail "the refusal beside serve: $(cat "$work/beside.err")"
kill -TERM "$serving"
wait "$serving"

# SIGTERM ends it cleanly: the status says so and its socket is gone.
kill -TERM "$springboard"
wait "$springboard"
[[ $? == 0 ]] || fail "SpringBoard did not end cleanly on SIGTERM"
grep -q '"running": false' "$status" || fail "status still running after SIGTERM"
status_says 1 false
[[ -z $(ls -A "$device/.notify" 2>/dev/null) ]] || fail "sockets left after a clean end: $(ls "$device/.notify")"

exit $((failures > 0))
