#!/usr/bin/env bash
# The command installed: `cmake --install` into a fresh prefix lays out the command, the
# extension, the pane bundle and the images; the tree, moved elsewhere (so nothing may refer to
# the prefix or to the build tree), plays an example scenario with the installed extension and
# opens the installed pane. The Debian package that `cpack -G DEB` builds from the same rules
# holds the same tree under /usr and plays the example too.
#   install_cli.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/dw-cli-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
example=$source/examples/1-nightstand.scenario
files=(bin/duskwell lib/duskwell/libDuskwell.so lib/duskwell/libdw_runtime.so lib/duskwell/libdw_springboard.so
       lib/duskwell/DuskwellPrefs.bundle/DuskwellPrefs lib/duskwell/DuskwellPrefs.bundle/Info.plist
       lib/duskwell/DuskwellPrefs.bundle/Root.plist lib/duskwell/DuskwellPrefs.plist
       share/duskwell/Duskwell/bolt@2x.png share/duskwell/Duskwell/bolt@3x.png)

# plays ROOT: the command under ROOT plays the example on a device of its own, with the
# extension and the pane that ROOT holds.
plays() {
    local root=$1 device=$work/device-$RANDOM
    if ! "$root/bin/duskwell" run --quiet --device "$device" "$example" >"$work/run.log" 2>&1; then
        fail "$root/bin/duskwell did not play $example:"; cat "$work/run.log" >&2; return
    fi
    cmp -s "$device/Library/MobileSubstrate/DynamicLibraries/Duskwell.dylib" "$root/lib/duskwell/libDuskwell.so" \
        || fail "the device under $root was given another extension than $root/lib/duskwell/libDuskwell.so"
    cmp -s "$device/Library/PreferenceBundles/DuskwellPrefs.bundle/DuskwellPrefs" "$root/lib/duskwell/DuskwellPrefs.bundle/DuskwellPrefs" \
        || fail "the device under $root was given another pane than the installed one"
    cmp -s "$device/Library/Application Support/Duskwell/bolt@2x.png" "$root/share/duskwell/Duskwell/bolt@2x.png" \
        || fail "the device under $root lacks the installed bolt images"
    "$root/bin/duskwell" settings --device "$device" get enable >"$work/get.log" 2>&1 \
        || { fail "the pane installed under $root does not open:"; cat "$work/get.log" >&2; }
}

if ! cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
    fail "cmake --install:"; cat "$work/install.log" >&2
fi
for f in "${files[@]}"; do
    [[ -f $work/prefix/$f ]] || fail "the install lacks $f"
done
# The installed binaries find one another from where they lie, never through the build tree.
while IFS= read -r -d '' f; do
    if readelf -d "$f" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$f looks for libraries in the build tree: $(readelf -d "$f" | grep -E 'R(UN)?PATH')"
    fi
done < <(find "$work/prefix" -type f \( -name '*.so' -o -name duskwell -o -name DuskwellPrefs \) -print0)
mv "$work/prefix" "$work/moved"
(cd "$work" && plays "$work/moved")

if ! (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1; then
    fail "cpack -G DEB:"; cat "$work/cpack.log" >&2
fi
deb=$(find "$work/package" -maxdepth 1 -name 'duskwell_*.deb' | head -n 1)
if [[ -z $deb ]]; then
    fail "cpack made no duskwell_*.deb"
else
    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb cannot unpack $deb"
    for f in "${files[@]}"; do
        [[ -f $work/root/usr/$f ]] || fail "the package lacks /usr/$f"
    done
    dpkg-deb -f "$deb" Depends | grep -q libplist || fail "the package does not depend on libplist: $(dpkg-deb -f "$deb" Depends)"
    (cd "$work" && plays "$work/root/usr")
fi

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install: the installed tree and the Debian package play $(basename "$example")"
