#!/usr/bin/env bash
# Checks C++ against the root's .clang-format and .clang-tidy and exits 1 on any finding.
#
#   scripts/lint.sh            what changed since the base: the merge base with origin/main (or
#                              main); on main itself, uncommitted changes, or else the last landing
#                              (the previous position of main, or the commit before HEAD)
#   scripts/lint.sh BASE       what changed since the commit BASE (LINT_BASE=... does the same)
#   scripts/lint.sh --all      every file, with clang-tidy only
#
# The format is checked on the changed lines only (files are never reformatted wholesale), so
# --all, which has no changed lines, checks no format. clang-tidy runs on every changed source
# and on each source that includes a changed header; it reads compile_commands.json of the clang
# preset (build/clang, or LINT_BUILD_DIR), configuring the preset when that file is missing.
# CLANG_FORMAT, CLANG_TIDY and LINT_JOBS pick other binaries and the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

clang_format=${CLANG_FORMAT:-clang-format}
clang_tidy=${CLANG_TIDY:-clang-tidy}
build=${LINT_BUILD_DIR:-build/clang}
jobs=${LINT_JOBS:-$(nproc)}
# What is ours to lint: hand-written C++ outside the build folders.
pattern='\.(cpp|h)$'
outside='^(build|tests/e2e/node_modules)/'

usage() {
  echo "usage: scripts/lint.sh [--all | BASE]" >&2
  exit 2
}

all=0
base=${LINT_BASE:-}
case "${1:-}" in
  --all) all=1 ;;
  -h | --help) usage ;;
  -*) usage ;;
  "") ;;
  *) base=$1 ;;
esac
(($# <= 1)) || usage

head=$(git rev-parse HEAD)
if ((!all)) && [[ -z $base ]]; then
  for ref in origin/main main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$ref")
      break
    fi
  done
  if [[ -z $base || $base == "$head" ]]; then
    if [[ -n $(git status --porcelain --untracked-files=normal) ]]; then
      base=$head
    elif previous=$(git rev-parse -q --verify 'main@{1}^{commit}') && [[ $(git rev-parse -q --verify main) == "$head" ]] &&
      [[ $previous != "$head" ]] && git merge-base --is-ancestor "$previous" HEAD; then
      base=$previous
    else
      base=$(git rev-parse -q --verify 'HEAD~1^{commit}') || base=""
    fi
  fi
  if [[ -z $base ]]; then
    echo "lint: no base to compare with; checking every file" >&2
    all=1
  fi
fi
if ((!all)); then
  git rev-parse -q --verify "$base^{commit}" >/dev/null || { echo "lint: $base is not a commit" >&2; exit 2; }
fi

# The files to look at: every tracked one, or those changed since the base (committed, staged,
# in the working tree, or new and untracked).
if ((all)); then
  mapfile -t files < <(git ls-files | grep -E "$pattern" | grep -Ev "$outside" || true)
  echo "lint: every file (${#files[@]}), clang-tidy only"
else
  mapfile -t files < <({ git diff --name-only --diff-filter=d "$base" --; git ls-files --others --exclude-standard; } |
    grep -E "$pattern" | grep -Ev "$outside" | sort -u || true)
  echo "lint: ${#files[@]} changed file(s) since $(git rev-parse --short "$base")"
fi
((${#files[@]})) || { echo "lint: nothing to check"; exit 0; }

failed=0

# Format: each changed file, on the lines the change added or modified (and, where it only
# removed lines, the two that now meet).
if ((!all)); then
  untracked=$(git ls-files --others --exclude-standard)
  for f in "${files[@]}"; do
    lines=()
    if grep -qxF "$f" <<<"$untracked"; then
      lines=(--lines=1:$(($(wc -l <"$f") + 1)))
    else
      while read -r range; do lines+=("--lines=$range"); done < <(
        git diff -U0 --no-color "$base" -- "$f" |
          sed -n 's/^@@ -[0-9,]* +\([0-9]*\)\(,\([0-9]*\)\)\{0,1\} @@.*/\1 \3/p' |
          awk '{ n = ($2 == "") ? 1 : $2; if (n > 0) print $1 ":" $1 + n - 1; else print ($1 ? $1 : 1) ":" $1 + 1 }')
    fi
    ((${#lines[@]})) || continue
    if ! "$clang_format" --dry-run -Werror "${lines[@]}" "$f"; then
      failed=1
    fi
  done
  ((failed)) && echo "lint: clang-format has findings on changed lines (clang-format -i --lines=A:B FILE applies them)" >&2
fi

# Tidy: needs the compile commands of the clang preset.
if [[ ! -f $build/compile_commands.json ]]; then
  echo "lint: configuring the clang preset for its compile commands" >&2
  cmake --preset clang -B "$build" >/dev/null
fi
mapfile -t compiled < <(python3 -c '
import json, sys
for entry in json.load(open(sys.argv[1])):
    print(entry["file"])
' "$build/compile_commands.json" | sed "s|^$root/||" | grep -Ev "$outside" | sort -u)

sources=()
headers=()
for f in "${files[@]}"; do
  case "$f" in
    *.h) headers+=("$f") ;;
    *) grep -qxF "$f" < <(printf '%s\n' "${compiled[@]}") && sources+=("$f") ;;
  esac
done
if ((all)); then
  sources=("${compiled[@]}")
elif ((${#headers[@]})); then
  # A header is checked through the sources that include it: the build's dependency records
  # when the clang build has run, else (or for a header it has not seen) the sources that name
  # it in an #include.
  deps=""
  [[ -f $build/.ninja_deps ]] && deps=$(ninja -C "$build" -t deps 2>/dev/null || true)
  for h in "${headers[@]}"; do
    users=()
    if [[ -n $deps ]]; then
      # Each object's record lists its source first, then every file it read.
      mapfile -t users < <(awk -v h="$root/$h" '
        /^[^ ]/ { src = "" }
        /^    / { if (src == "") src = $1; else if ($1 == h) print src }' <<<"$deps" |
        sed "s|^$root/||" | grep -Ev "$outside" || true)
    fi
    if ((!${#users[@]})); then
      name=$(basename "$h")
      mapfile -t users < <(grep -lE "#include [<\"]([^>\"]*/)?${name//./\\.}[>\"]" "${compiled[@]}" 2>/dev/null || true)
    fi
    sources+=("${users[@]}")
  done
fi
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | grep -v '^$' | sort -u || true)

if ((${#sources[@]})); then
  echo "lint: clang-tidy on ${#sources[@]} source(s)"
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! printf '%s\n' "${sources[@]}" |
    xargs -P "$jobs" -I{} "$clang_tidy" -p "$build" --quiet {} >"$log" 2>&1; then
    failed=1
  fi
  # The compiler's own tally lines say nothing the findings do not.
  grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^[0-9]+ errors? generated\.$' "$log" || true
fi

if ((failed)); then
  echo "lint: FAILED" >&2
  exit 1
fi
echo "lint: clean"
