#!/usr/bin/env bash
# The suite's private temporary directory: every test runs with TMPDIR set to it, `setup`
# makes it empty before the first, and `check` fails after the last when anything was left in
# it, naming what. A program that makes a temporary folder must remove it again.
#   tmpdir_check.sh setup|check DIR
set -u
dir=$2
case $1 in
setup)
    rm -rf "$dir" && mkdir -p "$dir"
    ;;
check)
    left=$(find "$dir" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort)
    rm -rf "$dir"
    if [[ -n $left ]]; then
        echo "FAIL: the tests left these in their temporary directory ($dir):" >&2
        echo "$left" | sed 's/^/    /' >&2
        exit 1
    fi
    ;;
*)
    echo "usage: tmpdir_check.sh setup|check DIR" >&2
    exit 2
    ;;
esac
