#!/bin/bash
# Frame-rate benchmark of the real game, scene by scene, driven by key events
# on its own virtual display: the intro, the menu's four stops, a move between
# two of them and the level panel, then in each level the start view, a roll
# back and forth on the start area, and each ball's ability held.
#
# Mesa's HUD writes one frames-per-second value per second; the values written
# while a scene is held give its median. A scene during which the level
# restarted (a ball fell: "Starting PhysX" again) is void and says so.
#
# Usage: bench_e2e.sh [--profile | --bounds-ab] QUORVANE_BINARY DATA_DIR OUTPUT_DIR
#   --profile    the binary is the pass-timing build (quorvane_profile): its
#                console lines "pass-times: ..." are summed up per scene too.
#   --bounds-ab  the binary is the draw-bounds A/B build (quorvane_bounds_ab):
#                its lines "bounds-ab: <bound>-on=fps <bound>-off=fps" give each
#                bound's gain per scene, median and range over its pairs (set
#                BENCH_SECONDS higher: each line takes two seconds and a round
#                of the bounds twelve; 40 gives each bound three pairs or more).
# BENCH_DISPLAY: the virtual display to use (else the first free of 141..200).
# BENCH_LEVELS: the levels toured (else every level of the level table,
#   "1 2 3" as shipped), e.g. "2" to compare one level's geometry between two
#   run-time trees.
# Prints one table (scene, median fps, samples, state) and keeps a screenshot
# of each scene in OUTPUT_DIR as <scene>.png.
set -u

profile=0
lines=""  # the console lines summed up per scene, by their prefix
case "${1:-}" in
    --profile) lines=pass-times ;;
    --bounds-ab) lines=bounds-ab ;;
esac
if [ -n "$lines" ]; then
    profile=1
    shift
fi
[ $# -eq 3 ] || { echo "usage: $0 [--profile | --bounds-ab] QUORVANE_BINARY DATA_DIR OUTPUT_DIR"; exit 2; }
# Absolute: the game runs from inside DATA_DIR.
binary=$(realpath "$1")
data_dir=$(realpath "$2")
out=$(realpath -m "$3")
mkdir -p "$out/hud"
rm -f "$out"/hud/* "$out"/*.png "$out/table.txt"
console="$out/console.log"

source "$(dirname "$0")/../../tests/common/required_tools.sh"
require_tools bench_e2e Xvfb xdotool import compare awk || exit 1
source "$(dirname "$0")/../../tests/common/xvfb_session.sh"
source "$(dirname "$0")/../level_numbers.sh"
levels=${BENCH_LEVELS:-$(level_numbers)} || { echo "no levels in the level table"; exit 1; }
start_xvfb "${BENCH_DISPLAY:-141}" "${BENCH_DISPLAY:-200}" || { echo "no free X display"; exit 1; }

hud="$out/hud/fps"
# Seconds a held scene is measured, after it has settled for a moment.
settle=${BENCH_SETTLE:-1.5}
measure=${BENCH_SECONDS:-6}

samples() { [ -f "$hud" ] && wc -l <"$hud" || echo 0; }
console_lines() { wc -l <"$console"; }
physics_starts() { grep -c "Starting PhysX" "$console"; }

# Waits out an animation of the given number of frames at the HUD's latest rate.
wait_frames() {
    local fps
    fps=$(tail -n 4 "$hud" 2>/dev/null | sort -n | head -n 1)
    fps=${fps%%.*}
    { [ -z "$fps" ] || [ "$fps" -lt 3 ]; } && fps=3
    # A third more than the rate promises: an ignored key would shift the tour.
    sleep "$(awk -v f="$fps" -v n="$1" 'BEGIN { printf "%.1f", n / f * 1.33 + 1.5 }')"
}

median() {  # HUD lines after FIRST up to LAST
    local from=$(($1 + 1)) to=$2
    if [ "$to" -lt "$from" ]; then
        echo "0 0"
        return
    fi
    sed -n "${from},${to}p" "$hud" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "0 0"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %d\n", m, NR }'
}

# Mean of each value over the lines a scene printed. A line reads
# "pass-times: name=ms name=ms ..." (one per second) or
# "bounds-ab: <bound>-on=fps <bound>-off=fps" (one per two seconds).
# For the draw-bounds lines, what each bound gains instead: per pair of
# seconds, on / off - 1, and over the scene's pairs their median, lowest and
# highest. The scene's first line is left out: its pair may have begun
# before the scene did.
bound_gains() {  # console line after FIRST up to LAST
    sed -n "$(($1 + 1)),$2p" "$console" | grep "^bounds-ab:" | tail -n +2 | awk '{
        split($2, on, "="); split($3, off, "="); name = substr(on[1], 1, length(on[1]) - 3)
        if (!(name in count)) order[++n] = name
        k = ++count[name]; sumOn[name] += on[2]; sumOff[name] += off[2]
        gain[name, k] = off[2] > 0 ? on[2] / off[2] - 1 : 0 } END {
        if (n == 0) { print "    (no bounds-ab pairs)"; exit }
        printf "    %-18s %7s %7s %7s %7s %7s %s\n", "bound", "on", "off", "median", "lowest", "highest", "pairs"
        for (i = 1; i <= n; ++i) {
            b = order[i]; c = count[b]
            for (j = 1; j <= c; ++j) v[j] = gain[b, j]
            for (j = 2; j <= c; ++j) for (k = j; k > 1 && v[k - 1] > v[k]; --k) { t = v[k]; v[k] = v[k - 1]; v[k - 1] = t }
            m = (c % 2) ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
            printf "    %-18s %7.2f %7.2f %+6.0f%% %+6.0f%% %+6.0f%% %d\n", b, sumOn[b] / c, sumOff[b] / c, 100 * m, 100 * v[1], 100 * v[c], c
        } }'
}
pass_means() {  # console line after FIRST up to LAST
    sed -n "$(($1 + 1)),$2p" "$console" | grep "^$lines:" | awk '{
        for (i = 2; i <= NF; ++i) { split($i, kv, "="); sum[kv[1]] += kv[2]; seen[kv[1]]++; if (seen[kv[1]] == 1) order[++n] = kv[1] }
        lines++ } END {
        if (lines == 0) { print "    (no '"$lines"' lines)"; exit }
        for (i = 1; i <= n; ++i) printf "    %-22s %6.2f  (%d)\n", order[i], sum[order[i]] / seen[order[i]], seen[order[i]] }'
}

rows=()
profiles=()
scene_first=0
scene_starts=0
scene_console=0
begin_scene() {
    scene_first=$(samples)
    scene_starts=$(physics_starts)
    scene_console=$(console_lines)
}
end_scene() {  # name
    local last state result
    last=$(samples)
    import -window root "$out/$1.png"
    state=ok
    [ "$(physics_starts)" -eq "$scene_starts" ] || state="VOID: the level restarted (a ball fell)"
    kill -0 "$game_pid" 2>/dev/null || state="VOID: the game has ended"
    result=$(median "$scene_first" "$last")
    rows+=("$(printf '%-22s %8s %8s   %s' "$1" ${result} "$state")")
    if [ "$profile" = 1 ]; then
        if [ "$lines" = bounds-ab ]; then
            profiles+=("$1" "$(bound_gains "$scene_console" "$(console_lines)")")
        else
            profiles+=("$1" "$(pass_means "$scene_console" "$(console_lines)")")
        fi
    fi
}
# A scene that needs nothing but time: settle, then measure.
still_scene() {  # name
    sleep "$settle"
    begin_scene
    sleep "$measure"
    end_scene "$1"
}

cd "$data_dir" || exit 1
GALLIUM_HUD=fps GALLIUM_HUD_DUMP_DIR="$out/hud" ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 \
    stdbuf -oL "$binary" >"$console" 2>&1 &
game_pid=$!
wait_for_window || { echo "the game's window never appeared:"; tail -n 5 "$console"; exit 1; }
xdotool mousemove 512 384

# ---- Intro: the splash pictures until the hall has loaded.
begin_scene
for _ in $(seq 1 300); do
    [ "$(grep -c 'Common.Presse.crushedN.raw' "$console")" -ge 2 ] && break
    sleep 0.1
done
sleep 1
end_scene intro

# ---- Menu: the four stops, a move, the level panel. Enter only at the first
# two stops (Enter at the third quits).
xdotool key Return
sleep 2
still_scene menu_stop0_start
xdotool keydown d
sleep 0.15
begin_scene
xdotool keyup d
wait_frames 200
end_scene menu_move
wait_frames 50
still_scene menu_stop1_levels
xdotool key Return
wait_frames 120
still_scene menu_level_panel
xdotool key Return
wait_frames 120
for stop in 2_quit 3_resume; do
    hold d 0.15
    wait_frames 250
    still_scene "menu_stop$stop"
done

# ---- Each level: from the menu with its number key, back with M. Keys are
# polled once a frame: every key is held long enough for a slow frame to see it.
# Rolling: short pushes forward and back, left and right, so the heavy ball
# stays on the start area.
roll() {
    local i
    for i in 1 2; do
        hold w 0.5; sleep 0.4; hold s 0.5; sleep 0.4
        hold a 0.4; sleep 0.3; hold d 0.4; sleep 0.3
    done
}
ability_scene() {  # name, ball key
    hold "$2" 0.3
    xdotool keydown space
    sleep "$settle"
    begin_scene
    sleep "$measure"
    end_scene "$1"
    xdotool keyup space
}
for level in $levels; do
    starts=$(physics_starts)
    hold "$level" 0.3
    for _ in $(seq 1 200); do
        [ "$(physics_starts)" -gt "$starts" ] && break
        sleep 0.1
    done
    still_scene "level${level}_start"
    begin_scene
    roll
    end_scene "level${level}_rolling"
    hold r 0.2
    sleep 1
    ability_scene "level${level}_heavy_pull" 1
    hold r 0.2
    sleep 1
    ability_scene "level${level}_glow_light" 2
    hold r 0.2
    sleep 1
    ability_scene "level${level}_sticky_lift" 3
    hold m 0.2
    sleep 2
done
hold Escape 0.5
sleep 1

{
    printf '%-22s %8s %8s   %s\n' scene "fps" samples state
    printf '%s\n' "${rows[@]}"
} | tee "$out/table.txt"
if [ "$profile" = 1 ]; then
    echo
    if [ "$lines" = pass-times ]; then
        echo "Mean milliseconds per pass (glFinish after each), per scene:"
    else
        echo "Frames a second with each draw bound on and off (means) and its gain, on / off - 1, per pair of"
        echo "seconds (median, lowest, highest), per scene:"
    fi
    for ((i = 0; i < ${#profiles[@]}; i += 2)); do
        echo "${profiles[i]}"
        echo "${profiles[i + 1]}"
    done | tee -a "$out/table.txt"
fi
