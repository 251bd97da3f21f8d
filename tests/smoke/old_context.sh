#!/usr/bin/env bash
# Starts the real game in the current directory (the run-time tree) on the
# virtual display CTest started for it, with a driver that gives only a
# context too old for the game. The game must say once which version it got
# and which it needs, then end as it does when no window can be made: the
# line "Failed to create OpenGL window!" and exit code 1, without building a
# shader or drawing a frame.
#   old_context.sh <game binary> <the version line, an extended regular expression>
set -u
game=$1
expected=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() {
    echo "FAIL: $*"
    echo "---- game output ----"
    cat "$log"
    exit 1
}

timeout 30 "$game" >"$log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "exit code $status, wanted 1"
count=$(grep -cE -- "$expected" "$log")
[ "$count" -eq 1 ] || fail "the line \"$expected\" printed $count times, wanted once"
grep -A1 -E -- "$expected" "$log" | tail -n 1 | grep -qxF "Failed to create OpenGL window!" ||
    fail "\"Failed to create OpenGL window!\" does not follow it"
if grep -qE "compiled successfully|compile error|link error|linked successfully|GLEW initialized" "$log"; then
    fail "the game went on past the window"
fi
echo "---- game output ----"
cat "$log"
echo "PASS: too old a context said once, exit code 1"
