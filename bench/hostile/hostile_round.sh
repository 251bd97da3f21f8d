#!/bin/bash
# A hostile round against the real game: every case makes its own copy of the
# run-time tree, spoils one part of it (shaders, pictures, textures, level
# meshes, cooked.bin, sounds), or drives the game badly (key storms, Escape
# taps during loading, the window destroyed from outside, signals at every
# phase, odd screens, other programs taking the keyboard, the pointer or the
# focus) or the process (its outputs closed or cut short, a
# file-size limit, started from another folder), runs the game in the copy
# on a virtual display and
# records: exit code, console lines (and the line that names the spoiled
# file), peak resident memory (GNU time, the game and the reader processes it
# waited for), time to the menu and to play, the game's whole run time, and
# whether it held.
#
# A case holds when the game never crashes, hangs, floods or grows past
# 1.5 GB, says what it refused in few lines, and still reaches the menu (and
# level 1, or back to the menu, where the case asks for it) and ends with 0 on
# Escape; signal cases hold when the game ends promptly and leaves no
# half-written cooked.bin.
#
# Usage: hostile_round.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR DISPLAY_NUMBER [CASE...]
# With no CASE every case runs (about 30 minutes on a software rasteriser).
# Results: OUTPUT_DIR/results.tsv and one folder per case (console, time).
# Copies go to /tmp/hr_<round>_<case>, <round> this run's process id, so that
# rounds run at once (the test of several trees on one machine) never share a
# copy (and, for the reader cases, a copy of the game to the same name with
# ".bin"); they are removed after the case unless KEEP=1.
set -u

[ $# -ge 4 ] || { echo "usage: $0 QUORVANE_BINARY DATA_DIR OUTPUT_DIR DISPLAY_NUMBER [CASE...]"; exit 2; }
# Every program the round and its cases call beyond the Essential ones: one
# line for each that is missing, and no case is run.
source "$(dirname "$(realpath "$0")")/../../tests/common/required_tools.sh"
require_tools "hostile round" Xvfb xdotool /usr/bin/time python3 pgrep mount umount awk import compare || exit 1
binary=$(realpath "$1")
data_dir=$(realpath "$2")
out=$(realpath -m "$3")
display_number=$4
shift 4
mkdir -p "$out"
results="$out/results.tsv"
[ -f "$results" ] || printf 'case\theld\texit\tpeak_MB\tmenu_s\tplay_s\tlines\trun_s\tnote\n' >"$results"
DESTROY_WINDOW=${DESTROY_WINDOW:-$(dirname "$binary")/../../tests/smoke/destroy_window}
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0

# ---------------------------------------------------------------- X server
xvfb_pid=""
game_pid=""
time_pid=""
stop_xvfb() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
}
start_xvfb() {  # screen, e.g. 1024x768x24
    stop_xvfb
    Xvfb ":$display_number" -screen 0 "$1" -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$display_number" ] && break
        sleep 0.1
    done
    sleep 0.2
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then xvfb_pid=""; return 1; fi
    export DISPLAY=":$display_number"
    current_screen=$1
}
current_screen=""
cleanup() {
    [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
    stop_xvfb
}
trap cleanup EXIT

# ---------------------------------------------------------------- one run
now_ms() { echo $(($(date +%s%N) / 1000000)); }
secs() { awk -v ms="$1" 'BEGIN { if (ms == "") print "-"; else printf "%.1f", ms / 1000 }'; }
alive() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }
wait_for_text() {  # text, count, timeout s
    local end=$(($(date +%s) + $3))
    while [ "$(date +%s)" -lt "$end" ]; do
        [ "$(grep -cF -- "$1" "$console")" -ge "$2" ] && return 0
        alive || return 1
        sleep 0.1
    done
    return 1
}
# Also notes where the game's descriptors 0, 1 and 2 lead (game_fds).
wait_for_window() {
    for _ in $(seq 1 150); do
        if xdotool search --name "Quorvane" >/dev/null 2>&1; then
            game_fds="$(readlink "/proc/$game_pid/fd/0") $(readlink "/proc/$game_pid/fd/1") $(readlink "/proc/$game_pid/fd/2")"
            return 0
        fi
        alive || return 1
        sleep 0.1
    done
    return 1
}
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
# A background job of a script starts with SIGINT ignored: the game gets the
# default, as from a terminal.
# Starts the game; sets game_pid (the game itself: GNU time's child, through
# the exec of prlimit, env and stdbuf) and start_ms. A case's setup may set:
#   launch_dir     the folder it starts in (default: the tree copy $tree)
#   launch_program the program it starts (default: case_binary, a copy of the
#                  game that a case made, else the game binary)
#   launch_limits  prlimit options, e.g. "--fsize=16384" (default: none)
#   launch_output  file: stdout and stderr into the console file (default)
#                  closed: stdout closed, stderr into the console file
#                  head: both into a pipe read by `head -n 1`, which ends after one line
#                  pipe: both into a pipe that `cat` copies into the console
#                  file (so that a size limit of the game does not cut the console)
#                  stderr_head: stdout into the console file, stderr into a pipe
#                  read by `head -n 1`
#                  devfull: stdout into /dev/full, stderr into the console file
#                  late_pipe: as pipe, but `cat` starts reading 45 s late
#   launch_env     VAR=value words added to the game's environment
#   launch_close   descriptors closed for the game, e.g. "0 2"
#   launch_user    the user it runs as (numeric id; group the same), e.g. 65534
#   launch_buffered yes: the console as the C library buffers it (no stdbuf)
#   launch_wrapper words of a command that runs the game by exec (its
#                  arguments are the game's command), set up as it likes
launch() {
    cd "${launch_dir:-$tree}" || return 1
    local limits=()
    [ -n "${launch_limits:-}" ] && limits=(prlimit $launch_limits --)
    local user=()
    [ -n "${launch_user:-}" ] && user=(setpriv --reuid="$launch_user" --regid="$launch_user" --clear-groups --)
    local timer=(/usr/bin/time -v -o "$time_file")
    local wrapper=()
    [ -n "${launch_wrapper:-}" ] && eval "wrapper=(${launch_wrapper})"
    local lines=(stdbuf -oL -eL)
    [ "${launch_buffered:-}" = yes ] && lines=()
    local game=("${limits[@]}" "${user[@]}" env --default-signal=INT,QUIT ${launch_env:-} "${wrapper[@]}"
                "${lines[@]}" "${launch_program:-${case_binary:-$binary}}")
    # GNU time's own output file would take a closed descriptor: closed after it.
    local closing="" number
    [ "${launch_output:-file}" = closed ] && closing=" 1>&-"
    for number in ${launch_close:-}; do closing+=" $number>&-"; done
    [ -n "$closing" ] && game=(sh -c "exec \"\$@\"$closing" sh "${game[@]}")
    local run=("${timer[@]}" "${game[@]}")
    local fifo="$case_dir/output.fifo"
    rm -f "$fifo"
    case ${launch_output:-file} in
    head) mkfifo "$fifo" && { head -n 1 <"$fifo" >"$console" & } ;;
    stderr_head) mkfifo "$fifo" && { head -n 1 <"$fifo" >"$case_dir/stderr.log" & } ;;
    pipe) mkfifo "$fifo" && { cat <"$fifo" >"$console" & } ;;
    late_pipe) mkfifo "$fifo" && { { sleep 45; cat; } <"$fifo" >"$console" & } ;;
    esac
    start_ms=$(now_ms)
    case ${launch_output:-file} in
    file) "${run[@]}" >"$console" 2>&1 & ;;
    closed) "${run[@]}" 2>"$console" >/dev/null & ;;
    devfull) "${run[@]}" 2>"$console" >/dev/full & ;;
    head | pipe | late_pipe) "${run[@]}" >"$fifo" 2>&1 & ;;
    stderr_head) "${run[@]}" >"$console" 2>"$fifo" & ;;
    esac
    time_pid=$!
    game_pid=""
    for _ in $(seq 1 50); do
        game_pid=$(pgrep -P "$time_pid" | head -n 1)
        [ -n "$game_pid" ] && break
        sleep 0.02
    done
    cd - >/dev/null
}
# Waits for the game to end (up to $1 s); kills it when it does not. Sets exit_code.
finish() {
    local end=$(($(date +%s) + $1))
    while alive && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
    if alive; then
        note+=" HUNG(killed)"
        hung=1
        kill -KILL "$game_pid" 2>/dev/null
    fi
    wait "$time_pid" 2>/dev/null
    exit_code=$(awk -F': ' '/Exit status:/ { print $2 }' "$time_file")
    grep -q "terminated by signal" "$time_file" &&
        exit_code="sig$(sed -n 's/.*terminated by signal \([0-9]*\).*/\1/p' "$time_file")"
    local kb
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$time_file")
    [ "${kb:-0}" -gt "${peak_kb:-0}" ] && peak_kb=$kb
    # The game's whole run (GNU time's "h:mm:ss" or "m:ss.ss"), in seconds.
    run_s=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0
                                                  for (i = 1; i <= n; i++) s = s * 60 + p[i]
                                                  printf "%.1f", s }' "$time_file")
    game_pid=""
}
escape_out() {
    alive || return
    hold Escape 0.5
    finish 15
}
# The usual path: intro (models 12 s in), Enter to the menu; then as $1 says:
#   menu   Escape from the menu
#   play   1 for level 1, wait for PhysX or "back to the menu", M, Escape
to_menu() {
    wait_for_window || { note+=" no-window"; return 1; }
    xdotool mousemove 512 384 2>/dev/null
    if wait_for_text 'Common\Presse\crushedN.raw' 2 60; then
        menu_ms=$(($(now_ms) - start_ms))
    else
        note+=" no-intro-models"
        return 1
    fi
    sleep 0.5
    xdotool key Return
    sleep 1.5
    alive || { note+=" died-at-menu"; return 1; }
}
to_play() {  # level key
    local physx back
    physx=$(grep -c "Starting PhysX" "$console")
    back=$(grep -c "back to the menu" "$console")
    hold "${1:-1}" 0.3
    local end=$(($(date +%s) + 60))
    while [ "$(date +%s)" -lt "$end" ] && alive; do
        if [ "$(grep -c "Starting PhysX" "$console")" -gt "$physx" ]; then
            play_ms=$(($(now_ms) - start_ms)); sleep 2; break
        fi
        if [ "$(grep -c "back to the menu" "$console")" -gt "$back" ]; then
            play_ms=$(($(now_ms) - start_ms)); note+=" back-to-menu"; break
        fi
        sleep 0.1
    done
    [ -n "$play_ms" ] || note+=" no-play"
    sleep 1
    alive || { note+=" died-in-play"; return 1; }
    hold m 0.3
    sleep 1
}

# Runs one case: makes the copy, calls setup_<case> (in the copy), runs
# scenario <how> and records the row. want: a fixed text that must appear.
run_case() {  # name, scenario, want text ('' for none), screen
    local name=$1 how=$2 want=$3 screen=${4:-1024x768x24}
    case_dir="$out/$name"
    mkdir -p "$case_dir"
    console="$case_dir/console.log"
    tree="/tmp/hr_$$_$name"
    chmod -R u+w "$tree" 2>/dev/null
    rm -rf "$tree" "$tree.bin"
    case_binary=""
    cp -r "$data_dir" "$tree"
    rm -f "$tree/cooked.bin" "$tree/runtime-data.stamp"
    note="" menu_ms="" play_ms="" exit_code="" peak_kb=0 hung=0 expect_exit=0 max_lines=1200 run_s=""
    launch_dir="" launch_program="" launch_limits="" launch_output=file launch_env="" launch_close="" launch_user=""
    launch_wrapper="" launch_buffered="" game_fds=""
    time_file="$case_dir/time.txt"
    rm -f "$case_dir"/*
    if [ "$current_screen" != "$screen" ]; then
        start_xvfb "$screen" || {
            printf '%s\t%s\t-\t-\t-\t-\t-\t-\t%s\n' "$name" "n/a" "Xvfb refused screen $screen" >>"$results"
            echo "$name: Xvfb refused $screen"
            rm -rf "$tree"
            return
        }
    fi
    "setup_$name"
    launch
    "scenario_$how"
    [ -z "$exit_code" ] && escape_out
    [ -z "$exit_code" ] && finish 1
    [ -n "${after_case:-}" ] && { "$after_case"; after_case=""; }
    local lines held=yes
    lines=$(wc -l <"$console")
    local crash
    crash=$(grep -m1 -E "AddressSanitizer|runtime error:|Segmentation|Aborted|terminate called|core dumped" "$console")
    [ -n "$crash" ] && { held=NO; note+=" crash: $crash"; }
    [ "$hung" -eq 1 ] && held=NO
    [ "$exit_code" != "$expect_exit" ] && { held=NO; note+=" exit $exit_code (wanted $expect_exit)"; }
    [ "${peak_kb:-0}" -gt $((1536 * 1024)) ] && { held=NO; note+=" over 1.5 GB"; }
    [ "$lines" -gt "$max_lines" ] && { held=NO; note+=" flood"; }
    if [ -n "$want" ]; then
        local line
        line=$(grep -m1 -F -- "$want" "$console")
        if [ -n "$line" ]; then
            note+=" [$(grep -cF -- "$want" "$console")x] $(printf '%s' "$line" | cut -c1-140)"
        else
            held=NO; note+=" missing line '$want'"
        fi
    fi
    [ -n "${check_fn:-}" ] && { "$check_fn" || held=NO; check_fn=""; }
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$held" "$exit_code" \
        "$(( ${peak_kb:-0} / 1024 ))" "$(secs "$menu_ms")" "$(secs "$play_ms")" "$lines" "${run_s:--}" "${note# }" >>"$results"
    echo "$name: held=$held exit=$exit_code peak=$(( ${peak_kb:-0} / 1024 ))MB menu=$(secs "$menu_ms") play=$(secs "$play_ms") lines=$lines run=${run_s:--}s ${note}"
    [ "${KEEP:-0}" = 1 ] || { chmod -R u+w "$tree" 2>/dev/null; rm -rf "$tree" "$tree.bin"; }
}

scenario_menu() { to_menu; }
scenario_play() { to_menu && to_play 1; }

source "$(dirname "$(realpath "$0")")/hostile_cases.sh"

if [ $# -eq 0 ]; then
    for entry in "${all_cases[@]}"; do set -- "$@" "${entry%%|*}"; done
fi
for spec in "$@"; do
    found=""
    for entry in "${all_cases[@]}"; do
        [ "${entry%%|*}" = "$spec" ] && found=$entry
    done
    [ -n "$found" ] || { echo "no case $spec"; continue; }
    IFS='|' read -r c_name c_how c_want c_screen <<<"$found"
    run_case "$c_name" "$c_how" "$c_want" "${c_screen:-1024x768x24}"
done
