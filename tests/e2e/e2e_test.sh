#!/bin/bash
# End-to-end run of the real game, driven only by key events into its window,
# as a player would: intro, menu, level 1, a push of the ball, back to the
# menu, Escape. Runs on its own virtual display; screenshots are kept in the
# artifacts folder.
#
# Usage: e2e_test.sh QUORVANE_BINARY DATA_DIR ARTIFACTS_DIR
set -u

binary=$1
data_dir=$2
artifacts=$3

mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/console.log
console="$artifacts/console.log"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# ---- The programs it drives the game with, then our own X server on a free
# display number.
source "$(dirname "$0")/../common/required_tools.sh"
require_tools e2e_menu_play Xvfb xdotool import identify compare || exit 1
source "$(dirname "$0")/../common/xvfb_session.sh"
start_xvfb 70 140 || { echo "FAIL: no free X display"; exit 1; }
echo "display $DISPLAY"

# ---- Helpers.
elapsed() { echo $(( $(date +%s%N) / 1000000 - start_ms )); }
wait_until_ms() { while [ "$(elapsed)" -lt "$1" ]; do sleep 0.05; done; }
shot() {
    import -window root "$artifacts/$1.png" 2>/dev/null || fail "screenshot $1"
    local sd
    sd=$(identify -format '%[fx:standard_deviation]' "$artifacts/$1.png" 2>/dev/null || echo 0)
    echo "screenshot $1: standard deviation $sd"
    awk -v sd="$sd" 'BEGIN { exit !(sd > 0.02) }' || fail "screenshot $1 is blank or a single colour ($sd)"
}
wait_for_line() {  # text, timeout in seconds
    local end=$(( $(date +%s) + $2 ))
    while [ "$(date +%s)" -lt "$end" ]; do
        grep -qF "$1" "$console" && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# ---- Start the game in its run-time tree, console lines unbuffered.
cd "$data_dir" || { echo "FAIL: no data dir $data_dir"; exit 1; }
rm -f cooked.bin
start_ms=$(( $(date +%s%N) / 1000000 ))
ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 stdbuf -oL -eL "$binary" >"$console" 2>&1 &
game_pid=$!

wait_for_window || fail "no game window"
xdotool mousemove 512 384

# ---- Intro: the screen stays black for 3.7 s, then the logo shows. Start-up
# time varies, so wait for the first picture rather than for a fixed time.
intro_seen=""
for _ in $(seq 1 40); do
    import -window root "$artifacts/1_intro.png" 2>/dev/null
    sd=$(identify -format '%[fx:standard_deviation]' "$artifacts/1_intro.png" 2>/dev/null || echo 0)
    if awk -v sd="$sd" 'BEGIN { exit !(sd > 0.02) }'; then intro_seen=1; break; fi
    sleep 0.25
done
# The logo fades out within a couple of seconds at a high frame rate: keep
# the screenshot that showed it rather than taking a later one.
if [ -n "$intro_seen" ]; then
    echo "screenshot 1_intro: standard deviation $sd"
else
    echo "no intro picture within 10 s"
    shot 1_intro
fi
echo "intro picture at $(elapsed) ms"
# The models load 12 s into the intro; the last file read is the ball's normal map.
wait_for_intro_models "$console" || fail "the intro did not load the menu hall"
echo "models loaded at $(elapsed) ms"
sleep 0.5

# ---- Menu: Enter after the load shows the hall from the first stop.
xdotool key Return
sleep 2.5
shot 2_menu

# ---- Level 1 from the first stop.
xdotool key Return
wait_for_line "Starting PhysX" 20 || fail "no \"Starting PhysX\" line after Enter in the menu"
sleep 2
[ -s cooked.bin ] || fail "cooked.bin was not written"
shot 3_play_before
# The ball rolls while W is held.
xdotool mousemove 512 384
hold w 2.5
sleep 0.5
shot 4_play_after
# The screen is the window (1024 x 768 at the origin): every pixel is play area.
diff=$(compare -metric AE -fuzz 5% "$artifacts/3_play_before.png" "$artifacts/4_play_after.png" null: 2>&1 || true)
echo "play area: $diff pixels changed by W"
awk -v d="${diff%% *}" 'BEGIN { exit !(d + 0 > 2000) }' || fail "holding W changed nothing in the play area ($diff)"

# ---- M returns to the menu.
hold m 0.5
sleep 1.5
shot 5_menu_return
# The menu hall replaces the play view: nearly every pixel changes, where a
# play screen that went on (the ball still rolling under a black sky) would
# change far fewer. 600000 is three quarters of the 1024 x 768 screen.
diff=$(compare -metric AE -fuzz 5% "$artifacts/4_play_after.png" "$artifacts/5_menu_return.png" null: 2>&1 || true)
echo "menu return: $diff pixels changed by M"
awk -v d="${diff%% *}" 'BEGIN { exit !(d + 0 > 600000) }' || fail "M did not bring back the menu ($diff)"

# ---- Escape ends the game with exit code 0.
quit_with_escape
if [ -z "$game_exit_code" ]; then
    fail "game still running 10 s after Escape"
elif [ "$game_exit_code" -ne 0 ]; then
    fail "exit code $game_exit_code after Escape"
fi
echo "total $(elapsed) ms"

echo "---- console"
cat "$console"
if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s); screenshots in $artifacts"
    exit 1
fi
echo "PASS; screenshots in $artifacts"
