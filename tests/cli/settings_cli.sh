#!/usr/bin/env bash
# `duskwell install` and `duskwell settings` on fresh device folders: what the pane shows,
# what it stores, what it refuses, and how it reports a broken installation.
set -u
duskwell=$1
work=$(mktemp -d /tmp/dw-cli-settings-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

device=$work/device
prefs=$device/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist

# run ARGS...: the status of `duskwell ARGS...`; its output goes to $work/out and $work/err.
run() {
    "$duskwell" "$@" >"$work/out" 2>"$work/err"
    echo $?
}
shows() { grep -Eq "^  $1 +$2 +$3 " "$work/out" || fail "show: expected $1 $2 = $3 in: $(cat "$work/out")"; }

# --- install lays the project out as a phone's package would
[[ $(run install --device "$device") == 0 ]] || fail "install: $(cat "$work/err")"
for f in Library/MobileSubstrate/DynamicLibraries/Duskwell.dylib Library/MobileSubstrate/DynamicLibraries/Duskwell.plist \
    Library/PreferenceBundles/DuskwellPrefs.bundle/DuskwellPrefs Library/PreferenceBundles/DuskwellPrefs.bundle/Info.plist \
    Library/PreferenceBundles/DuskwellPrefs.bundle/Root.plist Library/PreferenceLoader/Preferences/DuskwellPrefs.plist; do
    [[ -f $device/$f ]] || fail "install left no $f"
done

# --- with no preference file the pane shows every default and writes nothing
[[ $(run settings --device "$device" show) == 0 ]] || fail "show: $(cat "$work/err")"
for key in enable chargingAnimation animateWhenLocked enableNotifications; do shows switch $key true; done
for key in transition hours enableButtons enableRange; do shows switch $key false; done
shows colour animationColour '#ff0000'
shows colour nightstandColour '#ff0000'
grep -q "Respring (Respring to enact changes.)" "$work/out" || fail "show: no Respring link"
[[ $(grep -c '^[A-Z].*: Configure' "$work/out") == 5 ]] || fail "show: five headed sections expected"
[[ ! -e $prefs ]] || fail "showing the pane wrote the preference file"
# ... and says that nothing is stored, and what the nightstand uses instead of each.
grep -q '^Nothing is stored yet' "$work/out" || fail "show: no word that nothing is stored"
unstored() { grep -Eq "^  $1 +$2 .*\[not stored; the nightstand uses $3\]\$" "$work/out" || fail "show: $2 not shown unstored ($3)"; }
unstored slider brightness 0.4
unstored switch enable true
unstored slider startSlider 0
unstored colour nightstandColour 'its built-in green'

# --- set goes through the control; get and show read the control back
[[ $(run settings --device "$device" set startSlider 7.5) == 0 ]] || fail "set startSlider: $(cat "$work/err")"
[[ $(run settings --device "$device" get startSlider) == 0 && $(cat "$work/out") == 7.5 ]] || fail "get startSlider: $(cat "$work/out")"
[[ $(run settings --device "$device" set transition true) == 0 ]] || fail "set transition: $(cat "$work/err")"
[[ $(run settings --device "$device" set animationColour '#00FF00') == 0 ]] || fail "set animationColour: $(cat "$work/err")"
run settings --device "$device" show >/dev/null
shows switch transition true
shows slider startSlider 7.5
grep -E '^  slider  startSlider ' "$work/out" | grep -q 'not stored' && fail "show: a stored key shown as not stored"
grep -q '^Nothing is stored yet' "$work/out" && fail "show: said nothing is stored after a set"
shows colour animationColour '#00ff00'
shows colour nightstandColour '#ff0000'
shows switch enable true
# A switch that already shows the value is not tapped.
cp "$prefs" "$work/before"
[[ $(run settings --device "$device" set enable true) == 0 ]] || fail "set enable true: $(cat "$work/err")"
grep -q "already" "$work/out" || fail "set enable true: expected 'already' in $(cat "$work/out")"
cmp -s "$prefs" "$work/before" || fail "set to the value shown rewrote the file"

# --- values of the wrong kind, unknown keys: refused with the reason, exit 2, nothing written
refused() { # KEY VALUE MESSAGE
    local status
    status=$(run settings --device "$device" set "$1" "$2")
    [[ $status == 2 ]] || fail "set $1 '$2': status $status, expected 2"
    grep -qF "$3" "$work/err" || fail "set $1 '$2': expected \"$3\" in: $(cat "$work/err")"
    cmp -s "$prefs" "$work/before" || fail "set $1 '$2' changed the preference file"
}
refused enable maybe "enable takes a boolean (true or false)"
refused enable 1 "enable takes a boolean (true or false)"
refused startSlider soon "startSlider takes a number from 1 to 24"
refused startSlider 0.5 "startSlider takes a number from 1 to 24"
refused endSlider 7.5x "endSlider takes a number from 1 to 24"
refused brightness 2 "brightness takes a number from 0 to 1"
refused brightness nan "brightness takes a number from 0 to 1"
# Whatever follows the key is its value, also when it starts with a dash: the pane refuses it.
refused brightness -inf "brightness takes a number from 0 to 1"
refused brightness -0.5 "brightness takes a number from 0 to 1"
refused enable -x "enable takes a boolean (true or false)"
refused nightstandColour --ff0000 "nightstandColour takes a colour (#rrggbb)"
refused nightstandColour red "nightstandColour takes a colour (#rrggbb)"
refused nightstandColour '#ff00' "nightstandColour takes a colour (#rrggbb)"
refused noSuchKey 1 'no control stores "noSuchKey"'
[[ $(run settings --device "$device" get noSuchKey) == 2 ]] || fail "get of an unknown key: not refused"
# A missing or second value is the argument parser's to refuse.
status=$(run settings --device "$device" set brightness)
[[ $status -ge 100 ]] && grep -q "VALUE is required" "$work/err" || fail "set without a value: status $status, $(cat "$work/err")"
status=$(run settings --device "$device" set brightness 0.1 0.2)
[[ $status -ge 100 ]] && grep -q "0.2" "$work/err" || fail "set with two values: status $status, $(cat "$work/err")"
cmp -s "$prefs" "$work/before" || fail "a usage error changed the preference file"
# A slide to -0 stores 0: the pane shows 0, not -0, when it opens again.
[[ $(run settings --device "$device" set brightness -0) == 0 ]] || fail "set brightness -0: $(cat "$work/err")"
[[ $(run settings --device "$device" get brightness) == 0 && $(cat "$work/out") == 0 ]] || fail "get brightness after -0: $(cat "$work/out")"
cp "$prefs" "$work/before"

# --- device folders that are no device
[[ $(run settings --device "$work/missing" show) == 2 ]] && grep -q "no such device folder" "$work/err" || fail "missing device: $(cat "$work/err")"
touch "$work/plain-file"
[[ $(run settings --device "$work/plain-file" show) == 2 ]] && grep -q "not a folder" "$work/err" || fail "file as device: $(cat "$work/err")"
if [[ $(id -u) != 0 ]]; then
    mkdir "$work/locked" && chmod 555 "$work/locked"
    [[ $(run settings --device "$work/locked" set enable false) == 2 ]] && grep -q "not writable" "$work/err" ||
        fail "unwritable device: $(cat "$work/err")"
fi

# --- a corrupt preference file shows defaults; the first change writes a valid file of that change
printf 'bplist00 this is no property list' >"$prefs"
run settings --device "$device" show >/dev/null
shows switch transition false
shows slider startSlider 1
shows colour animationColour '#ff0000'
[[ $(run settings --device "$device" set hours true) == 0 ]] || fail "set hours on a corrupt file: $(cat "$work/err")"
grep -q "this is no property list" "$prefs" && fail "the corrupt file was kept"
run settings --device "$device" show >/dev/null
shows switch hours true
shows switch transition false

# --- a preference file that exists but cannot be read is not taken for a corrupt one: the
# change is refused with the file named (exit 1) and the file stays as it was. Tests run as
# root, who reads any file, so there the pane runs without that privilege.
unprivileged=()
if [[ $(id -u) == 0 ]]; then
    if setpriv --bounding-set=-dac_override,-dac_read_search true 2>/dev/null; then
        unprivileged=(setpriv --bounding-set=-dac_override,-dac_read_search)
    else
        echo "skipped: root's read override cannot be dropped here, so no file is unreadable"
        unprivileged=(false)
    fi
fi
cp "$prefs" "$work/before"
not_written() { # WHAT MESSAGE STATUS
    [[ $3 == 1 ]] || fail "$1: status $3, expected 1"
    grep -qF "/var/mobile/Library/Preferences/com.emberfinch.duskwellprefs.plist: $2" "$work/err" ||
        fail "$1: expected the file and \"$2\" in: $(cat "$work/err")"
}
chmod 000 "$prefs"
if [[ ${unprivileged[0]:-} != false ]]; then
    "${unprivileged[@]}" "$duskwell" settings --device "$device" set enable false >"$work/out" 2>"$work/err"
    not_written "set on an unreadable file" "cannot be read (Permission denied)" $?
fi
chmod 644 "$prefs"
cmp -s "$prefs" "$work/before" || fail "set on an unreadable file changed it"
mv "$prefs" "$work/kept" && mkfifo "$prefs"
not_written "set on a FIFO" "not a regular file" "$(run settings --device "$device" set enable false)"
[[ -p $prefs ]] || fail "set on a FIFO replaced it"
rm "$prefs" && mv "$work/kept" "$prefs"

# --- setters in many processes at once: each keeps every other's change
brightness=(- 0.25 0.5 0.75)
switches=(enable chargingAnimation animateWhenLocked enableNotifications transition hours enableButtons enableRange)
for round in 1 2 3; do
    pids=()
    for key in "${switches[@]}"; do
        "$duskwell" settings --device "$device" set "$key" $([[ $((round % 2)) == 1 ]] && echo true || echo false) >/dev/null 2>>"$work/parallel" &
        pids+=($!)
    done
    "$duskwell" settings --device "$device" set startSlider $((round + 1)) >/dev/null 2>>"$work/parallel" & pids+=($!)
    "$duskwell" settings --device "$device" set endSlider $((round + 10)) >/dev/null 2>>"$work/parallel" & pids+=($!)
    "$duskwell" settings --device "$device" set brightness ${brightness[round]} >/dev/null 2>>"$work/parallel" & pids+=($!)
    "$duskwell" settings --device "$device" set animationColour "#0000${round}0" >/dev/null 2>>"$work/parallel" & pids+=($!)
    "$duskwell" settings --device "$device" set nightstandColour "#${round}00000" >/dev/null 2>>"$work/parallel" & pids+=($!)
    for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a setter failed: $(cat "$work/parallel")"; done
    run settings --device "$device" show >/dev/null
    for key in "${switches[@]}"; do shows switch "$key" $([[ $((round % 2)) == 1 ]] && echo true || echo false); done
    shows slider startSlider $((round + 1))
    shows slider endSlider $((round + 10))
    shows slider brightness ${brightness[round]}
    shows colour animationColour "#0000${round}0"
    shows colour nightstandColour "#${round}00000"
done

# --- a broken installation names the file at fault (exit 1)
broken() { # WHAT FILE-TEXT-IN-MESSAGE, after the caller broke a copy in $work/broken
    local status
    status=$(run settings --device "$work/broken" show)
    [[ $status == 1 ]] || fail "$1: status $status, expected 1"
    grep -qF "$2" "$work/err" || fail "$1: expected \"$2\" in: $(cat "$work/err")"
}
bundle=Library/PreferenceBundles/DuskwellPrefs.bundle
entry=Library/PreferenceLoader/Preferences/DuskwellPrefs.plist
fresh() { rm -rf "$work/broken" && cp -a "$device" "$work/broken"; }
fresh && rm "$work/broken/$entry" && broken "no entry" "/$entry: no such file"
fresh && echo '<plist><dict><key>entry</key><string>x</string></dict></plist>' >"$work/broken/$entry" && broken "entry not a dictionary" "/$entry: no \"entry\" dictionary"
fresh && printf 'garbage' >"$work/broken/$bundle/Info.plist" && broken "malformed Info" "/$bundle/Info.plist: not a property list"
fresh && printf 'garbage' >"$work/broken/$bundle/Root.plist" && broken "malformed Root list" ": /$bundle/Root.plist: not a property list"
fresh && rm "$work/broken/$bundle/Root.plist" && broken "no Root list" ": /$bundle/Root.plist: no such file"
fresh && printf 'not a library' >"$work/broken/$bundle/DuskwellPrefs" && broken "library not loadable" "/$bundle/DuskwellPrefs: cannot be loaded"

# --- a picture of the pane
[[ $(run settings --device "$device" render "$work/pane.png") == 0 ]] || fail "render: $(cat "$work/err")"
[[ $(head -c 8 "$work/pane.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "render wrote no PNG"

exit $((failures > 0))
