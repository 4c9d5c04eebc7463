#!/usr/bin/env bash
# Draws the README's picture again with the README's own command and puts it in docs/pictures.
# Run it whenever what the pictures show changes; `--check` only compares, and fails (exit 1)
# when the picture in docs is not what the command draws now (the test docs/pictures runs it).
#   scripts/pictures.sh [--check] [BUILD_DIR]      (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
duskwell="${1:-build/default}/bin/duskwell"
work=$(mktemp -d /tmp/dw-pictures-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The command of the README's "Pictures" section, as written there.
"$duskwell" run examples/3-notification.scenario --sheet "$work/sheet.png" --gif "$work/run.gif" --fps 4 --quiet

target=docs/pictures/notification.sheet.png
if ((check)); then
  if ! cmp -s "$work/sheet.png" "$target"; then
    echo "$target is not what the README's command draws now; run scripts/pictures.sh and commit it" >&2
    exit 1
  fi
  echo "$target is current"
else
  cp "$work/sheet.png" "$target"
  echo "wrote $target"
fi
