#!/usr/bin/env bash
# The game's window taken away from outside while the game runs, on the
# virtual display CTest started for it: once destroyed by another client
# (XDestroyWindow), once with the game's X connection killed (XKillClient).
# Either way the game must end by itself with exit code 0 and one console
# line saying why, without Xlib's own error report.
#   window_lost.sh <game binary> <destroy_window helper>
set -u
source "$(dirname "$0")/../common/required_tools.sh"
require_tools "window lost test" xdotool || exit 1
game=$1
destroy_window=$2
log=$(mktemp)
pid=
trap 'rm -f "$log"; [ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT

fail() {
    echo "FAIL: $*"
    echo "---- game output ----"
    grep -v '^SOURCE IN GETSOURCE' "$log"
    exit 1
}

# Starts the game and waits for its window; sets pid and window.
start_game() {
    "$game" >"$log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 1 300); do
        window=$(xdotool search --name "Quorvane" 2>/dev/null | head -n 1)
        [ -n "$window" ] && grep -q "^OpenGL Version: " "$log" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended before its window was up"
        sleep 0.1
    done
    fail "no game window"
}

# Waits up to 10 s for the game to end; checks its exit code and console.
expect_clean_end() {  # the one line expected
    local status=
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null
        pid=
        fail "the game kept running without its window"
    fi
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit code $status"
    [ "$(grep -cxF "$1" "$log")" -eq 1 ] || fail "expected the line \"$1\" once"
    [ "$(grep -c '^Window lost' "$log")" -eq 1 ] || fail "more than one window-lost line"
    if grep -qE 'X Error|XIO|X connection|Major opcode|GLFW Error' "$log"; then
        fail "Xlib's own error report was printed"
    fi
}

# The intro draws for a second before the window goes.
start_game
sleep 1
"$destroy_window" "$window" || fail "could not destroy window $window"
expect_clean_end "Window lost: it was destroyed outside the game"
echo "PASS: window destroyed from outside: exit code 0, one line"

start_game
sleep 1
xdotool windowkill "$window" || fail "could not kill the client of window $window"
expect_clean_end "Window lost: the connection to the X server broke"
echo "PASS: connection killed: exit code 0, one line"
