#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/screenshots on the real program: every window of its list is
# pictured at scales 1 and 2, in the light theme and in the dark one that
# comes through the platform theme, on a 1280 x 1024 screen, and none leaves
# the screen (the script fails if one does, or if Escape does not leave a
# window). The dark pictures are dark and the light ones light: the colours
# reached the windows.
# Usage: screenshots.sh BUILD_DIR
. "$(dirname "$0")/lib.sh"
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$1
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

"$ROOT/scripts/screenshots" "$BUILD" "$OUT" >"$OUT/log" 2>&1 || { cat "$OUT/log" >&2; fail "scripts/screenshots failed"; }
names=$(sed -n "/^WINDOWS='/,/^'/p" "$ROOT/scripts/screenshots" | awk 'NF >= 2 {print $1}')
[ -n "$names" ] || fail "no list of windows in scripts/screenshots"
for name in $names; do
    for suffix in "" -2x -dark -2x-dark; do
        file="$OUT/$name$suffix.png"
        [ -s "$file" ] || fail "no picture $name$suffix.png"
        l=$("$BUILD/bin/x11_shot" --background "$file") || fail "cannot read $file"
        # The ReadMe viewer is mostly its light yellow text box, in any theme.
        [ "$name" = readme ] && continue
        case $suffix in
            *dark) awk -v l="$l" 'BEGIN { exit !(l < 0.1) }' || fail "$name$suffix.png is not dark (background luminance $l)" ;;
            *) awk -v l="$l" 'BEGIN { exit !(l > 0.5) }' || fail "$name$suffix.png is not light (background luminance $l)" ;;
        esac
    done
done
echo "ok: $(echo $names | wc -w) windows at scales 1 and 2, light and dark, all on the screen"
