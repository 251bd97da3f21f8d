#!/bin/bash
# Address space and frame rate of the real game with the C library's
# per-thread heaps capped, as the game caps them at its start, and without
# the cap: the game leaves the number of heaps to the environment when it
# sets one, so the "uncapped" side runs with MALLOC_ARENA_MAX at the C
# library's own default on a 64-bit machine (8 per processor).
#
# For each side, BENCH_ROUNDS runs (the sides taking turns, so that a busy
# machine weighs on both alike): the intro, the menu's first stop held still
# and level 1's start view held still, each measured by Mesa's HUD (median of
# its one-a-second values, as bench/e2e does), then the game's peak address
# space (VmPeak), peak resident memory (VmHWM) and thread count from
# /proc/<pid>/status while it plays. Then, per side, the lowest address-space
# limit (ulimit -v, here prlimit --as) at which the game still reaches level 1
# and plays on for two seconds, by bisection between BENCH_LIMIT_LOW and
# BENCH_LIMIT_HIGH MiB to BENCH_LIMIT_STEP MiB; every probe is listed with how
# the game ended (played; the out-of-memory line and status 1; a signal).
#
# Usage: bench_memory.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
# BENCH_DISPLAY: the virtual display to use (else the first free of 261..320).
# BENCH_ROUNDS (2), BENCH_SECONDS (6, per measured scene), BENCH_LIMIT_LOW
# (300), BENCH_LIMIT_HIGH (2600), BENCH_LIMIT_STEP (50; 0: no limits tried).
# About ten minutes.
# Prints the tables and keeps them in OUTPUT_DIR/table.txt, with each run's
# console as OUTPUT_DIR/<side>_<run>.log.
set -u

[ $# -eq 3 ] || { echo "usage: $0 QUORVANE_BINARY DATA_DIR OUTPUT_DIR"; exit 2; }
binary=$(realpath "$1")  # absolute: the game runs from inside DATA_DIR
data_dir=$(realpath "$2")
out=$(realpath -m "$3")
mkdir -p "$out/hud"
rm -f "$out"/*.log "$out/table.txt" "$out"/hud/*

rounds=${BENCH_ROUNDS:-2}
measure=${BENCH_SECONDS:-6}
settle=1.5
limit_low=${BENCH_LIMIT_LOW:-300}
limit_high=${BENCH_LIMIT_HIGH:-2600}
limit_step=${BENCH_LIMIT_STEP:-50}
uncapped_heaps=$((8 * $(nproc)))

source "$(dirname "$0")/../../tests/common/xvfb_session.sh"
start_xvfb "${BENCH_DISPLAY:-261}" "${BENCH_DISPLAY:-320}" || { echo "no free X display"; exit 1; }

side_env() {  # side
    if [ "$1" = uncapped ]; then echo "MALLOC_ARENA_MAX=$uncapped_heaps"; fi
}

alive() { kill -0 "$game_pid" 2>/dev/null; }
status_field() { awk -v f="$1:" '$1 == f { print int($2 / 1024) }' "/proc/$game_pid/status" 2>/dev/null; }

# Starts the game: side, console file, address-space limit in MiB (0: none),
# hud (1: Mesa's HUD into $out/hud/fps).
launch() {
    local limit=()
    [ "$3" -gt 0 ] && limit=(prlimit --as=$(($3 << 20)) --)
    local hud=()
    [ "$4" = 1 ] && hud=(GALLIUM_HUD=fps GALLIUM_HUD_DUMP_DIR="$out/hud")
    rm -f "$out/hud/fps"
    console=$2
    cd "$data_dir" || exit 1
    env $(side_env "$1") "${hud[@]}" ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 \
        "${limit[@]}" stdbuf -oL "$binary" >"$console" 2>&1 &
    game_pid=$!
    cd - >/dev/null
}
# Waits for the game to end (up to 10 s, then kills it); sets ended to how
# it ended ("exit 1", "SIGSEGV"...).
ending() {
    local code
    for _ in $(seq 1 100); do alive || break; sleep 0.1; done
    alive && kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    code=$?
    game_pid=""
    if [ "$code" -gt 128 ]; then ended="SIG$(kill -l $((code - 128)))"; else ended="exit $code"; fi
}
# The intro until its models are in, Enter to the menu.
to_menu() {
    wait_for_window || return 1
    xdotool mousemove 512 384
    wait_for_intro_models "$console" || return 1
    sleep 1
    xdotool key Return
    sleep 2
    alive
}
# Level 1 from the menu; 0 once it has started and the game lives on 2 s.
to_level1() {
    local starts
    starts=$(grep -c "Starting PhysX" "$console")
    hold 1 0.3
    for _ in $(seq 1 300); do
        [ "$(grep -c "Starting PhysX" "$console")" -gt "$starts" ] && break
        alive || return 1
        sleep 0.1
    done
    [ "$(grep -c "Starting PhysX" "$console")" -gt "$starts" ] || return 1
    sleep 2
    alive
}
samples() { [ -f "$out/hud/fps" ] && wc -l <"$out/hud/fps" || echo 0; }
median_since() {  # first HUD line not to count
    tail -n +"$(($1 + 1))" "$out/hud/fps" 2>/dev/null | sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        printf "%.1f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The game's CPU time so far, in clock ticks (user and system, all threads).
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$game_pid/stat" 2>/dev/null; }
# Median fps of a still scene, and the game's CPU milliseconds per frame
# over it (the frames counted as the sum of the HUD's values): a figure that
# a busy machine sways less than the frame rate.
still_fps() {
    local first ticks
    sleep "$settle"
    first=$(samples)
    ticks=$(cpu_ticks)
    sleep "$measure"
    ticks=$(($(cpu_ticks) - ticks))
    printf '%s %s\n' "$(median_since "$first")" "$(tail -n +"$((first + 1))" "$out/hud/fps" 2>/dev/null |
        awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" '{ f += $1 } END { if (f > 0) printf "%.1f", t * 1000 / hz / f; else print "-" }')"
}

# ---- Frame rate and memory, the sides taking turns.
rows=()
for round in $(seq 1 "$rounds"); do
    for side in capped uncapped; do
        launch "$side" "$out/${side}_fps$round.log" 0 1
        menu_fps=- level_fps=- menu_cpu=- level_cpu=- peak=- hwm=- threads=-
        if to_menu; then
            read -r menu_fps menu_cpu <<<"$(still_fps)"
            if to_level1; then
                read -r level_fps level_cpu <<<"$(still_fps)"
                peak=$(status_field VmPeak)
                hwm=$(status_field VmHWM)
                threads=$(awk '$1 == "Threads:" { print $2 }' "/proc/$game_pid/status")
            fi
        fi
        hold Escape 0.5
        ending
        rows+=("$(printf '%-9s %5s %9s %9s %11s %11s %8s %7s %8s  %s' "$side" "$round" "$menu_fps" "$menu_cpu" \
                  "$level_fps" "$level_cpu" "$peak" "$hwm" "$threads" "$ended")")
        echo "${rows[-1]}"
    done
done

# ---- The lowest address-space limit that still plays level 1.
probes=()
# One run under the limit: "played", or how it ended and its last line.
probe() {  # side, limit MiB
    local log="$out/${1}_as$2.log" result pid
    launch "$1" "$log" "$2" 0
    pid=$game_pid
    if to_menu && to_level1; then
        result=played
        hold Escape 0.5
        ending
    else
        ending
        result=$ended
        local line
        line=$(grep -m1 -E "^Out of memory|terminate called|Failed to create|^LLVM ERROR" "$log")
        [ -n "$line" ] && result+=": $(printf '%s' "$line" | cut -c1-110)"
        # Where the kernel saw the game's first thread fault, when its log can be read.
        line=$(dmesg 2>/dev/null | grep -m1 "\[$pid\]: segfault" | sed -n 's/.* in \([^[ ]*\).*/\1/p')
        [ -n "$line" ] && result+=" in $line"
    fi
    probes+=("$(printf '%-9s %6s  %s' "$1" "$2" "$result")")
    echo "${probes[-1]}" >&2
    [ "$result" = played ]
}
lowest=()
sides=(capped uncapped)
[ "$limit_step" -gt 0 ] || sides=()
for side in "${sides[@]}"; do
    low=$limit_low high=$limit_high
    if ! probe "$side" "$high"; then
        lowest+=("$side: none up to $high MiB")
        continue
    fi
    if probe "$side" "$low"; then
        lowest+=("$side: $low MiB or less")
        continue
    fi
    while [ $((high - low)) -gt "$limit_step" ]; do
        mid=$(((low + high) / 2 / limit_step * limit_step))
        [ "$mid" -le "$low" ] && mid=$((low + limit_step))
        if probe "$side" "$mid"; then high=$mid; else low=$mid; fi
    done
    lowest+=("$side: $high MiB (not at $low MiB)")
done

{
    echo "Frame rate (median fps over ${measure} s) and the game's CPU ms per frame, in the menu and in level 1;"
    echo "peak address space and resident memory (MiB) in level 1:"
    printf '%-9s %5s %9s %9s %11s %11s %8s %7s %8s  %s\n' side round menu_fps menu_cpu level1_fps level1_cpu \
        VmPeak VmHWM threads end
    printf '%s\n' "${rows[@]}"
    # Per side, the median of its rounds.
    printf '%s\n' "${rows[@]}" | awk '{ n[$1]++; mf[$1, n[$1]] = $3; mc[$1, n[$1]] = $4; lf[$1, n[$1]] = $5
                                         lc[$1, n[$1]] = $6; vp[$1, n[$1]] = $7 }
        function med(a, s, c,    i, j, t, v) { for (i = 1; i <= c; i++) v[i] = a[s, i]
            for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return (c % 2) ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2 }
        END { for (s in n) printf "%-9s %5s %9.1f %9.1f %11.1f %11.1f %8d\n", s, "median", med(mf, s, n[s]), med(mc, s, n[s]),
                                   med(lf, s, n[s]), med(lc, s, n[s]), med(vp, s, n[s]) }' | sort
    echo
    if [ "${#sides[@]}" -gt 0 ]; then
        echo "Address-space limits tried (MiB) and how each run ended:"
        printf '%s\n' "${probes[@]}"
        echo
        echo "Lowest limit at which level 1 plays:"
        printf '  %s\n' "${lowest[@]}"
    fi
    echo "(uncapped: MALLOC_ARENA_MAX=$uncapped_heaps)"
} | tee "$out/table.txt"
