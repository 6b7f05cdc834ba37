#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# CMake's standard BUILD_TESTING switch: configured with it OFF (or with
# LUMETICK_TESTS=OFF, its alias), the build does not look for GoogleTest or
# Qt Test at all, so it configures on a machine that has neither. Both are
# replaced here by traps that stop the configure the moment they are looked
# for; a configure that wants the tests shows that the traps work.
set -u
SRC=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tmp/trap"
echo 'message(FATAL_ERROR "TRAP: GoogleTest was looked for")' >"$tmp/trap/FindGTest.cmake"
echo 'message(FATAL_ERROR "TRAP: GoogleTest was looked for")' >"$tmp/trap/GTestConfig.cmake"
echo 'message(FATAL_ERROR "TRAP: Qt Test was looked for")' >"$tmp/trap/Qt6TestConfig.cmake"

configure() { # NAME ARGS...
    name=$1
    shift
    cmake -S "$SRC" -B "$tmp/$name" -G Ninja -DCMAKE_MODULE_PATH="$tmp/trap" -DGTest_DIR="$tmp/trap" \
        -DQt6Test_DIR="$tmp/trap" "$@" >"$tmp/$name.log" 2>&1
}

for switch in -DBUILD_TESTING=OFF -DLUMETICK_TESTS=OFF; do
    configure "off$switch" "$switch" || { cat "$tmp/off$switch.log"; fail "$switch: the configure failed"; }
    [ -e "$tmp/off$switch/tests" ] && fail "$switch: the tests were configured all the same"
done

# Left to itself the build looks for GoogleTest, and meets the trap.
configure wanted && fail "the tests' configure did not meet the traps"
grep -q 'TRAP' "$tmp/wanted.log" || { cat "$tmp/wanted.log"; fail "the configure failed for another reason"; }
echo PASS
