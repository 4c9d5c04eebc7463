#!/usr/bin/env bash
# Every way the command writes a picture (a scenario's snapshot, --sheet, --gif, --frames and
# `settings render`), given a path that holds something other than a regular file: a FIFO, a
# character device, a socket. Each is refused with an error naming the path, and the thing
# there is left as it was; a regular file there is replaced by the picture.
set -u
duskwell=$1
work=$(mktemp -d /tmp/dw-cli-pictures-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

device=$work/device
"$duskwell" install --device "$device" >/dev/null || fail "install"
printf 'battery charging 0.6\nboot\nat 1 sleep\n+1 expect controller.isAsleep == true\n' >"$work/night.scenario"

# write OUTPUT PATH: the command that writes the OUTPUT picture at PATH (for frames, PATH is the
# first frame's file in the frames folder).
write() {
    case $1 in
    snapshot)
        printf 'boot\nat 1 snapshot "%s"\n' "$2" >"$work/snapshot.scenario"
        "$duskwell" run --quiet "$work/snapshot.scenario" ;;
    sheet) "$duskwell" run --quiet --sheet "$2" "$work/night.scenario" ;;
    gif) "$duskwell" run --quiet --gif "$2" --fps 2 "$work/night.scenario" ;;
    frames) "$duskwell" run --quiet --frames "$(dirname "$2")" --fps 2 "$work/night.scenario" ;;
    render) "$duskwell" settings --device "$device" render "$2" ;;
    esac
}
path_for() { # OUTPUT NAME
    if [[ $1 == frames ]]; then
        mkdir -p "$work/$2-frames" && echo "$work/$2-frames/frame-00000.png"
    else
        echo "$work/$2"
    fi
}

# make KIND PATH, and is KIND PATH: a special file of each kind, and whether PATH still is one.
make_special() {
    case $1 in
    fifo) mkfifo "$2" ;;
    device) mknod "$2" c 1 3 2>/dev/null || ln -s /dev/null "$2" ;; # a link to one where devices cannot be made
    socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$2" ;;
    esac
}
still_is() {
    case $1 in
    fifo) [[ -p $2 ]] ;;
    device) [[ -c $2 ]] ;;
    socket) [[ -S $2 ]] ;;
    esac
}
kinds=(fifo device)
command -v python3 >/dev/null && kinds+=(socket) || echo "no python3: the socket cases are not run"

for output in snapshot sheet gif frames render; do
    for kind in "${kinds[@]}"; do
        target=$(path_for "$output" "$output-$kind")
        make_special "$kind" "$target" || { fail "$output/$kind: cannot make a $kind"; continue; }
        write "$output" "$target" >"$work/out" 2>"$work/err"
        status=$?
        [[ $status != 0 ]] || fail "$output over a $kind: exit 0"
        grep -qF "$target" "$work/err" || fail "$output over a $kind: the error does not name $target: $(cat "$work/err")"
        still_is "$kind" "$target" || fail "$output over a $kind: it was replaced"
        [[ -z $(find "$(dirname "$target")" -maxdepth 1 -name ".$(basename "$target").*") ]] ||
            fail "$output over a $kind: a temporary file was left"
    done
    # A regular file there is replaced by the picture.
    target=$(path_for "$output" "$output-regular")
    echo "old contents" >"$target"
    write "$output" "$target" >"$work/out" 2>"$work/err" || fail "$output over a regular file: $(cat "$work/err")"
    case $(head -c 4 "$target" | od -An -tx1 | tr -d ' \n') in
    89504e47 | 47494638) ;; # PNG, GIF
    *) fail "$output over a regular file: no picture written" ;;
    esac
done

exit $((failures > 0))
