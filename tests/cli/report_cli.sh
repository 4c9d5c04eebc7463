#!/usr/bin/env bash
# The night report (--report, --report-json) against what its figures must be: a face of known
# light, the sRGB curve between two brightness settings, where the panel wears most, the same
# figures from the same night, and a path that cannot be written.
#   report_cli.sh DUSKWELL
set -u
duskwell=$1
work=$(mktemp -d /tmp/dw-cli-report-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

# A face at BRIGHTNESS over black (the lock screen never appears): up at 1 s, faded by the
# fade timer 10 s later, then dark to 40 s. A full-scale picture of the face is taken meanwhile.
night() {
    cat <<EOF2
battery charging 0.6
lock-screen later
pref brightness $1
boot
at 1 sleep
at 6 snapshot face-$1.png
at 40 dump controller.timeDisplay.view.frame
EOF2
}
for b in 1.0 0.4; do
    night $b >"night-$b.scenario"
    "$duskwell" run --json "night-$b.scenario" --report-json "night-$b.json" --report "night-$b.html" >"trace-$b" 2>err ||
        fail "brightness $b: the run failed: $(cat err)"
done

# Light from a picture: every channel sRGB-decoded and summed, over a full-white frame's;
# `scaled` first multiplies the stored values (the brightness setting over black).
cat >light.py <<'EOF2'
import json, struct, sys, zlib

def pixels(path):
    data = open(path, 'rb').read()
    pos, idat = 8, b''
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', chunk[:10])
            assert depth == 8 and colour == 2, 'an 8-bit RGB picture'
        elif kind == b'IDAT':
            idat += chunk
    raw, stride, rows, prev = zlib.decompress(idat), w * 3, [], bytearray(w * 3)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, rows

decode = [(v / 255) / 12.92 if v / 255 <= 0.04045 else (((v / 255) + 0.055) / 1.055) ** 2.4 for v in range(256)]

def light(path, scaled=1.0):
    w, h, rows = pixels(path)
    table = [decode[min(255, round(v * scaled))] for v in range(256)]
    return sum(table[v] for row in rows for v in row) / (w * h * 3)

what = sys.argv[1]
if what == 'light':
    print(light(sys.argv[2]))
elif what == 'scaled':
    print(light(sys.argv[2], float(sys.argv[3])) / light(sys.argv[2]))
elif what == 'get':
    value = json.load(open(sys.argv[2]))
    for key in sys.argv[3].split('.'):
        value = value[int(key)] if key.isdigit() else value[key]
    print(value)
EOF2
get() { python3 light.py get "$@"; }
near() { python3 -c "import sys; a, b, tol = map(float, sys.argv[1:]); sys.exit(0 if abs(a - b) <= tol * abs(b) else 1)" "$@"; }
between() { python3 -c "import sys; lo, v, hi = map(float, sys.argv[1:]); sys.exit(0 if lo <= v <= hi else 1)" "$@"; }

# Known light: the face's frame is the one that stood longest lit. Measured at the screen's own
# scale its light is the full-scale picture's; at one sample per point (the default) thin
# strokes' edges read darker, within the 8 % the page states. It stood from the end of its
# 0.4 s entrance (at a display refresh) to the fade 10 s after the sleep request; the face's
# state lasts the 10 s, and its dose is its frame's light over them, less a little for the way
# in; once faded the screen gives nothing.
face=$(python3 light.py light face-1.0.png)
frame=$(get night-1.0.json longestFrames.1.light)
near "$frame" "$face" 0.08 || fail "the face's light: $frame in the report, $face in its full-scale picture"
"$duskwell" run --quiet night-1.0.scenario --report-json full.json --report-scale 3 || fail "the run at full scale failed"
near "$(get full.json longestFrames.1.light)" "$face" 0.001 || fail "the face's light at full scale: $(get full.json longestFrames.1.light), its picture's $face"
[[ $(get night-1.0.json longestFrames.0.light) == 0.0 ]] || fail "the longest frame is not the black one: $(get night-1.0.json longestFrames.0)"
between 9.55 "$(get night-1.0.json longestFrames.1.seconds)" 9.7 || fail "the face stood $(get night-1.0.json longestFrames.1.seconds) s"
[[ $(get night-1.0.json byState.layer.face.seconds) == 10.0 ]] || fail "the face's state lasted $(get night-1.0.json byState.layer.face.seconds) s"
dose=$(get night-1.0.json byState.layer.face.dose)
python3 -c "import sys; f, d = map(float, sys.argv[1:]); sys.exit(0 if f * 9.6 * 0.99 <= d <= f * 10 * 1.01 else 1)" "$frame" "$dose" ||
    fail "the face's dose $dose is not its frame's light $frame over its 10 s (less the way in)"
# The fade itself is the faded state's only light: what follows it adds nothing.
fadeDose=$(get night-1.0.json byState.layer.faded.dose)
between 0 "$fadeDose" "$(python3 -c "import sys; print(float(sys.argv[1]) * 0.4)" "$frame")" || fail "the faded state's dose $fadeDose is more than the 0.4 s fade can give"
total=$(get night-1.0.json light.dose)
near "$total" "$(python3 -c "import sys; print(float(sys.argv[1]) + float(sys.argv[2]))" "$dose" "$fadeDose")" 1e-9 ||
    fail "the dose $total is not the face's and the fade's"

# Brightness 0.4 against 1.0: the ratio of the two faces' light is what the sRGB curve makes
# of the full face's pixels at 0.4 of their value, far below 0.4.
low=$(get night-0.4.json longestFrames.1.light)
ratio=$(python3 -c "import sys; print(float(sys.argv[1]) / float(sys.argv[2]))" "$low" "$frame")
predicted=$(python3 light.py scaled face-1.0.png 0.4)
near "$ratio" "$predicted" 0.02 || fail "brightness 0.4 gives $ratio of the light at 1.0; the sRGB curve predicts $predicted"
between 0 "$ratio" 0.2 || fail "brightness 0.4 gives $ratio of the light: not what a curved panel gives"

# The most worn pixel lies in the clock's frame, as the run itself reads it.
clock=$(sed -n 's/.*"category":"dump","message":"\[\(.*\)\]".*/\1/p' trace-1.0)
python3 -c "
import sys
x, y, w, h = map(float, sys.argv[1].split(','))
px, py = float(sys.argv[2]), float(sys.argv[3])
sys.exit(0 if x <= px < x + w and y <= py < y + h else 1)" "$clock" "$(get night-1.0.json exposure.at.x)" "$(get night-1.0.json exposure.at.y)" ||
    fail "the exposure's peak ($(get night-1.0.json exposure.at)) is not in the clock's frame ($clock)"
between 0.9 "$(get night-1.0.json exposure.max)" 10 || fail "the peak exposure $(get night-1.0.json exposure.max) is not a lit pixel's over the 10 s"

# The same night twice: the same figures, to the byte.
"$duskwell" run --quiet night-1.0.scenario --report-json again.json || fail "the second run failed"
cmp -s night-1.0.json again.json || fail "the same night gave other figures: $(diff night-1.0.json again.json | head -5)"

# The page holds everything inline: it names no other place to fetch from.
grep -Eq '(src|href)="(https?:)?//' night-1.0.html && fail "the page fetches from elsewhere"
grep -q 'data:image/png;base64,' night-1.0.html || fail "the page has no pictures inline"

# --out: a page per scenario, and the run says where they are.
printf 'battery charging 0.6\nboot\nat 1 sleep\n' >first.scenario && cp first.scenario second.scenario
"$duskwell" run first.scenario second.scenario --out pages >out.txt 2>err || fail "--out: $(cat err)"
for name in first second; do
    grep -q 'id="report-data"' "pages/$name.report.html" || fail "--out wrote no report for $name"
done
grep -q "^pictures and night reports of the runs are in $work/pages\$" out.txt || fail "--out does not say where: $(tail -1 out.txt)"

# An unwritable path: refused before the run, naming the option and the path, exit 2; nothing
# is left behind, and with --out nothing of the run is either.
for option in --report --report-json; do
    "$duskwell" run night-1.0.scenario "$option" "$work/no/such/x" >out 2>err
    status=$?
    [[ $status == 2 ]] || fail "$option unwritable: status $status"
    grep -q "^duskwell: $option: cannot write $work/no/such/x: " err || fail "$option unwritable: $(cat err)"
    [[ ! -s out ]] || fail "$option unwritable: the run ran"
done
mkdir folder
"$duskwell" run night-1.0.scenario --report folder >out 2>err
[[ $? == 2 ]] && grep -q "folder" err || fail "--report onto a folder: $(cat err)"
[[ -z $(find . -name '.*.??????') ]] || fail "a temporary file was left: $(find . -name '.*.??????')"

# A scale that is not a number in range is refused before the run, naming the option; "nan" is
# in no range, though no comparison with it is false.
for scale in nan inf 0 5; do
    rm -f scaled.html
    "$duskwell" run night-1.0.scenario --report scaled.html --report-scale "$scale" >out 2>err
    status=$?
    [[ $status != 0 && ! -s out && ! -e scaled.html ]] && grep -q -- "--report-scale" err ||
        fail "--report-scale $scale: status $status, $(cat err)"
done

exit $((failures > 0))
