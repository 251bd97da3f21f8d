#!/usr/bin/env bash
# Starts the real game in the current directory (the run-time tree) on the
# virtual display CTest started for it, waits for the context report, holds
# Escape through the X server as a player would, and expects exit code 0.
#   run_smoke.sh <game binary> [line the context attempt must print]
set -u
source "$(dirname "$0")/../common/required_tools.sh"
require_tools "smoke test" xdotool || exit 1
game=$1
expected_context=${2:-}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() {
    echo "FAIL: $*"
    echo "---- game output ----"
    cat "$log"
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}

"$game" >"$log" 2>&1 &
pid=$!

# The context report comes after model loading and window creation.
for _ in $(seq 1 600); do
    grep -q "^OpenGL Version: " "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
for line in "GLFW initialized" "GLEW initialized"; do
    grep -qxF "$line" "$log" || fail "missing line \"$line\""
done
grep -q "^OpenGL Version: " "$log" || fail "no context report"
if [ -n "$expected_context" ]; then
    grep -qxF "$expected_context" "$log" || fail "missing line \"$expected_context\""
fi

# The window lies under the pointer (no window manager): key events reach it.
# Escape is polled once per frame, so it is held long enough for a frame to
# see it; a frame busy loading may miss one press, so it is tried again.
for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool mousemove 300 300 keydown Escape sleep 0.4 keyup Escape >/dev/null 2>&1
    sleep 0.6
done
if kill -0 "$pid" 2>/dev/null; then
    fail "the game did not quit on Escape"
fi
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status"
echo "---- game output ----"
cat "$log"
echo "PASS: context report seen, Escape quit with exit code 0"
