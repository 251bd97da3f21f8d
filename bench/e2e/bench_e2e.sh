#!/bin/bash
# Frame-rate benchmark of the real game: intro, menu (a tour of the four
# stops) and level 1 play, driven by key events on its own virtual display.
# Mesa's HUD writes one frames-per-second value per sampling period; the lines
# written during each phase give that phase's median.
#
# Usage: bench_e2e.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
# Prints one line per phase: "<phase> median <fps> fps (<n> samples)", and
# leaves a screenshot of every menu stop in OUTPUT_DIR.
set -u

[ $# -eq 3 ] || { echo "usage: $0 QUORVANE_BINARY DATA_DIR OUTPUT_DIR"; exit 2; }
# Absolute: the game runs from inside DATA_DIR.
binary=$(realpath "$1")
data_dir=$(realpath "$2")
out=$(realpath -m "$3")
mkdir -p "$out/hud"
rm -f "$out"/hud/* "$out"/*.png
console="$out/console.log"

source "$(dirname "$0")/../../tests/common/xvfb_session.sh"
start_xvfb 141 200 || { echo "no free X display"; exit 1; }

hud="$out/hud/fps"
samples() { [ -f "$hud" ] && wc -l <"$hud" || echo 0; }
# Waits out an animation of the given number of frames at the HUD's latest rate.
wait_frames() {
    local fps
    fps=$(tail -n 4 "$hud" 2>/dev/null | sort -n | head -n 1)
    fps=${fps%%.*}
    { [ -z "$fps" ] || [ "$fps" -lt 3 ]; } && fps=3
    # A third more than the rate promises: an ignored key would shift the tour.
    sleep "$(awk -v f="$fps" -v n="$1" 'BEGIN { printf "%.1f", n / f * 1.33 + 1.5 }')"
}

cd "$data_dir" || exit 1
GALLIUM_HUD=fps GALLIUM_HUD_DUMP_DIR="$out/hud" ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 \
    stdbuf -oL "$binary" >"$console" 2>&1 &
game_pid=$!
wait_for_window || { echo "the game's window never appeared:"; tail -n 5 "$console"; exit 1; }
xdotool mousemove 512 384

# ---- Intro: until the hall has loaded.
intro_start=$(samples)
for _ in $(seq 1 300); do
    [ "$(grep -c 'Common.Presse.crushedN.raw' "$console")" -ge 2 ] && break
    sleep 0.1
done
sleep 1
intro_end=$(samples)

# ---- Menu: a tour of the four stops with D, a screenshot at each, and the
# level panel (Enter at its stop tilts the view down and back).
xdotool key Return
sleep 3
menu_start=$(samples)
import -window root "$out/menu_stop0.png"
hold d 0.15
wait_frames 250
import -window root "$out/menu_stop1.png"
xdotool key Return
wait_frames 120
import -window root "$out/menu_panel.png"
xdotool key Return
wait_frames 120
for stop in 2 3; do
    hold d 0.15
    wait_frames 250
    import -window root "$out/menu_stop$stop.png"
done
hold d 0.15
wait_frames 250
menu_end=$(samples)

# ---- Level 1: start, then roll with W and D held.
xdotool key Return
for _ in $(seq 1 200); do
    grep -qF "Starting PhysX" "$console" && break
    sleep 0.1
done
sleep 2
play_start=$(samples)
hold w 4
hold d 2
hold s 2
sleep 2
play_end=$(samples)
import -window root "$out/play.png"
hold Escape 0.5
sleep 1

median() {  # first line (1-based, exclusive of earlier), last line
    local from=$(($1 + 1)) to=$2
    if [ "$to" -lt "$from" ]; then
        echo "0 (0 samples)"
        return
    fi
    sed -n "${from},${to}p" "$hud" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "0 (0 samples)"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f (%d samples)\n", m, NR }'
}
echo "intro median $(median "$intro_start" "$intro_end") fps"
echo "menu median $(median "$menu_start" "$menu_end") fps"
echo "play median $(median "$play_start" "$play_end") fps"
