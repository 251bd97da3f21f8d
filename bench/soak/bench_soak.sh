#!/bin/bash
# Soak benchmark of the real game: memory and file descriptors over many
# level starts. The game runs on its own virtual display and is driven by key
# events only, as a player would: after the intro, every round starts each
# level of the level table from the menu with its key (1, 2, 3, ...), plays it
# for a few seconds (pushes, ball changes, abilities, a restart with R) and
# goes back to the menu with M.
#
# After every round it prints the game's resident memory and its open file
# descriptors; at the end, the growth per level start from a least-squares
# line through the rounds after the first (the first round loads what stays
# for the whole run), and the growth over the next two rounds' level starts.
#
# Usage: bench_soak.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR [ROUNDS]
# ROUNDS defaults to 30 (one level start for each level; about half a minute
# per round of three levels on a software rasteriser). OUTPUT_DIR gets the
# console log, the figures as a table (soak.tsv) and a screenshot of the last
# level's play view.
set -u

[ $# -ge 3 ] && [ $# -le 4 ] || { echo "usage: $0 QUORVANE_BINARY DATA_DIR OUTPUT_DIR [ROUNDS]"; exit 2; }
binary=$(realpath "$1")  # absolute: the game runs from inside DATA_DIR
data_dir=$(realpath "$2")
out=$(realpath -m "$3")
rounds=${4:-30}
[ "$rounds" -ge 2 ] 2>/dev/null || { echo "ROUNDS must be 2 or more"; exit 2; }
mkdir -p "$out"
console="$out/console.log"
table="$out/soak.tsv"
rm -f "$console" "$table" "$out"/*.png

source "$(dirname "$0")/../../tests/common/required_tools.sh"
require_tools bench_soak Xvfb xdotool import awk || exit 1
source "$(dirname "$0")/../../tests/common/xvfb_session.sh"
source "$(dirname "$0")/../level_numbers.sh"
levels=$(level_numbers) || { echo "no levels in the level table"; exit 1; }
last_level=${levels##* }
start_xvfb 201 260 || { echo "no free X display"; exit 1; }

alive() { kill -0 "$game_pid" 2>/dev/null; }
count_lines() { grep -cF "$1" "$console"; }
# Waits until the console holds more than `count` lines with `text`.
wait_for_count() {  # text, count, timeout in seconds
    local end=$(($(date +%s) + $3))
    while [ "$(date +%s)" -lt "$end" ]; do
        [ "$(count_lines "$1")" -gt "$2" ] && return 0
        alive || return 1
        sleep 0.1
    done
    return 1
}
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$game_pid/status"; }
descriptors() { ls "/proc/$game_pid/fd" | wc -l; }

cd "$data_dir" || exit 1
ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 stdbuf -oL -eL "$binary" >"$console" 2>&1 &
game_pid=$!
wait_for_window || { echo "the game's window never appeared:"; tail -n 5 "$console"; exit 1; }
xdotool mousemove 512 384

# ---- Intro until the hall has loaded (its last file is read twice), then the menu.
wait_for_count "Common\\Presse\\crushedN.raw" 1 60 || { echo "the intro never loaded the hall"; exit 1; }
sleep 1
xdotool key Return
sleep 3

# ---- One level: start it from the menu, play, back to the menu.
play_level() {  # level number
    local before
    before=$(count_lines "Starting PhysX")
    hold "$1" 0.3
    wait_for_count "Starting PhysX" "$before" 60 || return 1
    sleep 1
    hold w 1.5
    hold d 0.7
    hold 2 0.2      # the glowing ball...
    hold space 1.0  # ...shines
    hold 3 0.2      # the sticky ball...
    hold space 0.5  # ...lifts itself
    hold 1 0.2      # the heavy ball...
    hold space 0.5  # ...pulls the others
    hold r 0.2      # restart
    sleep 0.5
    hold s 1.0
    hold a 0.5
    [ "$1" -eq "$last_level" ] && import -window root "$out/last_play.png" 2>/dev/null
    hold m 0.3
    sleep 1.5
}

printf 'round\tlevel_starts\trss_mib\tdescriptors\n' >"$table"
echo "round  level starts  resident MiB  descriptors"
starts=0
for round in $(seq 1 "$rounds"); do
    for level in $levels; do
        play_level "$level" || { echo "level $level of round $round did not start:"; tail -n 5 "$console"; exit 1; }
        starts=$((starts + 1))
    done
    alive || { echo "the game ended in round $round:"; tail -n 5 "$console"; exit 1; }
    rss=$(rss_kib)
    fds=$(descriptors)
    printf '%d\t%d\t%.1f\t%d\n' "$round" "$starts" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$fds" >>"$table"
    printf '%5d  %12d  %12.1f  %11d\n' "$round" "$starts" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$fds"
done
restarts=$(count_lines "Starting PhysX")
hold Escape 0.5

# ---- Least-squares growth per level start over the rounds after the first.
awk -F '\t' -v restarts="$restarts" '
    NR == 1 { next }
    {
        round[NR] = $1; x[NR] = $2; rss[NR] = $3; fd[NR] = $4
        if ($1 == 1) first = NR
        if ($1 == 3) third = NR
        if ($1 >= 2) { n++; sx += $2; sy += $3; sf += $4; sxx += $2 * $2; sxy += $2 * $3; sxf += $2 * $4 }
    }
    END {
        d = n * sxx - sx * sx
        slope = (n * sxy - sx * sy) / d
        fdSlope = (n * sxf - sx * sf) / d
        mean = sy / n; ssTot = 0; ssRes = 0
        icept = (sy - slope * sx) / n
        for (i in round) if (round[i] >= 2) {
            ssTot += (rss[i] - mean) ^ 2
            ssRes += (rss[i] - (icept + slope * x[i])) ^ 2
        }
        r2 = ssTot > 0 ? 1 - ssRes / ssTot : 1
        printf "physics starts (level starts and restarts): %d\n", restarts
        printf "growth per level start (rounds 2..%d, linear fit): %.3f MiB (R^2 %.3f)\n", round[NR], slope, r2
        printf "descriptors per level start (same fit): %.3f (first round %d, last %d)\n", fdSlope, fd[first], fd[NR]
        if (third) printf "growth over the %d level starts after round 1: %.1f MiB (%.1f -> %.1f)\n",
                          x[third] - x[first], rss[third] - rss[first], rss[first], rss[third]
    }' "$table"
