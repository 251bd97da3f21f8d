# Shared by the scripts that drive the real game on a virtual display
# (tests/e2e/e2e_test.sh, bench/e2e/bench_e2e.sh). Source it; it runs nothing
# by itself.
#
# The caller sets game_pid when it starts the game; on exit the game and the
# X server started here are killed and waited for.

xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

# Starts our own X server (1024 x 768) on the first free display number from
# FIRST to LAST and exports DISPLAY. Returns 1 when none could be started.
# Callers pick disjoint ranges so that a test and a benchmark can run at once.
start_xvfb() {  # first, last display number
    local n
    for n in $(seq "$1" "$2"); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            for _ in $(seq 1 50); do
                [ -e "/tmp/.X11-unix/X$n" ] && break
                sleep 0.1
            done
            if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
                export DISPLAY=":$n"
                return 0
            fi
            xvfb_pid=""
        fi
    done
    return 1
}

# Waits up to 10 s for the game's window; returns 1 when it never appeared.
# The window opens at the top left of the screen (no window manager); with the
# pointer over it, it receives the keys.
wait_for_window() {
    for _ in $(seq 1 100); do
        xdotool search --name "Quorvane" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    xdotool search --name "Quorvane" >/dev/null 2>&1
}

# Held keys are polled once per frame: hold them long enough for a frame to see them.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }  # key, seconds

# Holds Escape and waits up to 10 s for the game to end. Sets game_exit_code
# to its exit code, or to "" when it was still running (it is then killed).
# Clears game_pid either way.
quit_with_escape() {
    hold Escape 0.5
    game_exit_code=""
    for _ in $(seq 1 100); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            wait "$game_pid"
            game_exit_code=$?
            break
        fi
        sleep 0.1
    done
    [ -z "$game_exit_code" ] && kill "$game_pid" 2>/dev/null
    game_pid=""
}

# Waits up to 30 s for the intro to have loaded its models: the last file it
# reads is the second use of a crate's normal map. Returns 1 when it never
# got there (or the game ended).
wait_for_intro_models() {  # console log
    for _ in $(seq 1 300); do
        [ "$(grep -c 'Common.Presse.crushedN.raw' "$1")" -ge 2 ] && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
