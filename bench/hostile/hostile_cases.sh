# Cases of the hostile round (sourced by hostile_round.sh). Each entry is
#   name|scenario|text that must appear ('' for none)|screen
# with a function setup_<name> that spoils the copy in $tree. Scenarios:
# intro (start-up only, Escape after the shaders), menu, play (level 1 and
# back), and the special ones below.
make_inputs="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/make_inputs.py"
mk() { python3 "$make_inputs" "$@"; }
all_cases=("baseline|play||")
setup_baseline() { :; }

# ---------------------------------------------------------------- scenarios
scenario_intro() {
    wait_for_window || { note+=" no-window"; return; }
    wait_for_text "Ray-Render-Shader-program" 1 20 || note+=" no-link-line"
    sleep 2
    alive || note+=" died-in-intro"
}
# Two games in one tree: level loads of both at once, three times.
scenario_two_games() {
    to_menu || return
    local first=$game_pid first_time=$time_pid first_console=$console
    console="$case_dir/console2.log"
    time_file="$case_dir/time2.txt"
    launch
    local second=$game_pid second_time=$time_pid
    to_menu || note+=" second-no-menu"
    local w1 w2
    w1=$(xdotool search --pid "$first" --name Quorvane | head -n 1)
    w2=$(xdotool search --pid "$second" --name Quorvane | head -n 1)
    for level in 1 3 1 2; do
        xdotool windowfocus --sync "$w1" 2>/dev/null; xdotool key "$level"
        xdotool windowfocus --sync "$w2" 2>/dev/null; xdotool key "$level"
        sleep 8
        xdotool windowfocus --sync "$w1" 2>/dev/null; hold m 0.3
        xdotool windowfocus --sync "$w2" 2>/dev/null; hold m 0.3
        sleep 1
    done
    note+=" second: $(grep -c 'Starting PhysX' "$console") starts, $(grep -c 'cooked' "$console") cooked lines"
    alive || note+=" second-died"
    xdotool windowfocus --sync "$w2" 2>/dev/null
    escape_out
    note+=" second-exit=$exit_code"
    exit_code=""
    game_pid=$first time_pid=$first_time console=$first_console time_file="$case_dir/time.txt"
    note+=" first: $(grep -c 'Starting PhysX' "$console") starts, $(grep -c 'cooked' "$console") cooked lines"
    xdotool windowfocus --sync "$w1" 2>/dev/null
}
# 100 keys a second for 30 s; Escape is never among them.
storm() {
    local keys=(Left Right Up Down w a s d space Tab q e x y z F1 F5 "$@")
    local list=() i
    for i in $(seq 1 3000); do list+=("${keys[RANDOM % ${#keys[@]}]}"); done
    local t0=$(now_ms)
    xdotool key --delay 10 "${list[@]}" 2>/dev/null
    note+=" storm $(( ($(now_ms) - t0) / 1000 ))s"
    sleep 1
    alive || note+=" died-in-storm"
}
scenario_storm_menu() { to_menu && storm; }
scenario_storm_play() {
    to_menu || return
    hold 1 0.3
    wait_for_text "Starting PhysX" 1 30 && play_ms=$(($(now_ms) - start_ms))
    sleep 2
    storm r 1 2 3
    hold m 0.3
    sleep 1
}
# A short tap of Escape (shorter than a frame) while the intro loads its
# models and while level 1 loads: the game should end soon after the load.
scenario_esc_intro() {
    wait_for_window || return
    xdotool mousemove 512 384
    wait_for_text "Loading Common\\sticky.fbx" 1 30
    xdotool key Escape
    finish 30
    note+=" ended $(( ($(now_ms) - start_ms) / 1000 ))s after start"
}
scenario_esc_level() {
    to_menu || return
    hold 1 0.2
    sleep 0.2
    xdotool key Escape
    local t0=$(now_ms)
    finish 30
    note+=" ended $(( ($(now_ms) - t0) ))ms after the tap"
}
destroy_now() {
    local w
    w=$(xdotool search --pid "$game_pid" --name Quorvane | head -n 1)
    "$DESTROY_WINDOW" "$w" || note+=" destroy failed"
    local t0=$(now_ms)
    finish 20
    note+=" ended $(( $(now_ms) - t0 ))ms after"
}
scenario_destroy_intro() {
    wait_for_window || return
    wait_for_text "Loading Common\\Gforce.fbx" 1 30
    destroy_now
}
scenario_destroy_play() {
    to_menu || return
    hold 1 0.3
    wait_for_text "Starting PhysX" 1 30 && play_ms=$(($(now_ms) - start_ms))
    sleep 2
    destroy_now
}
# Signals at each phase: the game ends by the signal (its handler, once it
# has one, undoes what the game leaves and raises the signal again).
signal_at() {  # signal, phase
    case $2 in
    intro) wait_for_window; sleep 3 ;;
    menu) to_menu ;;
    load) to_menu && { hold 1 0.1; sleep 0.3; } ;;
    play) to_menu && { hold 1 0.3; wait_for_text "Starting PhysX" 1 30; sleep 2; } ;;
    esac
    local t0=$(now_ms)
    kill "-$1" "$game_pid"
    finish 10
    note+=" ended $(( $(now_ms) - t0 ))ms after SIG$1"
    local left
    left=$(ls "$tree" | grep -c '\.part$')
    [ "$left" -gt 0 ] && note+=" $left .part file(s) left"
    pgrep -f "quorvane_fbx_reader" -P 1 >/dev/null 2>&1 && note+=" reader orphaned"
}
for sig in TERM INT HUP; do
    for phase in intro menu load play; do
        name="sig_${sig}_$phase"
        all_cases+=("$name|$name||")
        eval "setup_$name() { expect_exit=sig$(kill -l "$sig"); }"
        eval "scenario_$name() { signal_at $sig $phase; }"
    done
done

# ---------------------------------------------------------------- shaders
shader_files=(ray_render.vert ray_render.frag ray.vert ray.frag shadowmap.vert shadowmap.frag
              menu_shader.vert menu_shader.frag simple_shader.vert simple_shader.frag)
spoil_shader() {  # kind, file
    local f="$tree/$2"
    rm -f "$f"
    case $1 in
    empty) : >"$f" ;;
    folder) mkdir "$f" ;;
    fifo) mkfifo "$f" ;;
    zero) ln -s /dev/zero "$f" ;;
    junk) head -c 2097152 /dev/urandom | tr -dc 'a-z{}();=+ \n' | head -c 2097152 >"$f"
          while [ "$(stat -c %s "$f")" -lt 2097152 ]; do cat "$f" "$f" | head -c 2097152 >"$f.x"; mv "$f.x" "$f"; done ;;
    binary) head -c 40000 /dev/urandom >"$f" ;;
    esac
}
for kind in empty folder fifo zero junk binary; do
    for i in "${!shader_files[@]}"; do
        file=${shader_files[$i]}
        name="shader_${kind}_${file//./_}"
        all_cases+=("$name|intro|$file|")
        eval "setup_$name() { spoil_shader $kind $file; }"
    done
done
all_cases+=("shader_linkloop_simple_frag|intro|simple_shader.frag|")
setup_shader_linkloop_simple_frag() {
    rm -f "$tree/simple_shader.frag"
    ln -s loop_b "$tree/simple_shader.frag.loop_a"
    ln -s simple_shader.frag.loop_a "$tree/loop_b"
    ln -s simple_shader.frag.loop_a "$tree/simple_shader.frag"
}
all_cases+=("shader_all_binary|menu|Shader-program|")
setup_shader_all_binary() { for f in "${shader_files[@]}"; do spoil_shader binary "$f"; done; }

# ---------------------------------------------------------------- pictures (window TGA reader)
all_cases+=("pic_65535x1_intropic|menu||" "pic_1x65535_lvl1|play||" "pic_8192sq_presents|menu||"
            "pic_rle_16384sq32_prelvox|menu||" "pic_rle_8000sq24_lvl1|play||" "pic_rle_4096sq32_pressenter|menu||")
setup_pic_65535x1_intropic() { mk tga "$tree/Common/intropic.tga" 65535 1 2 24 100; }
setup_pic_1x65535_lvl1() { mk tga "$tree/Common/lvl1.tga" 1 65535 2 24 100; }
setup_pic_8192sq_presents() { mk tga "$tree/Common/presents.tga" 8192 8192 2 32 100; }
setup_pic_rle_16384sq32_prelvox() { mk rle "$tree/Common/Prelvox.tga" 16384 16384 32; }
setup_pic_rle_8000sq24_lvl1() { mk rle "$tree/Common/lvl1.tga" 8000 8000 24; }
setup_pic_rle_4096sq32_pressenter() { mk rle "$tree/Common/pressenter.tga" 4096 4096 32; }

# ---------------------------------------------------------------- model textures
# The menu crate (Common\Presse\kiste1.fbx) names the textures.
crate="Common/Presse/kiste1.fbx"
all_cases+=("model_tga_lies|menu|Texture Common|" "model_3000_spellings|menu||" "model_50x20MB|menu|MiB left of the|")
setup_model_tga_lies() {
    mk tga "$tree/Common/h1.tga" 65535 1 2 24 100
    mk tga "$tree/Common/h2.tga" 1 65535 2 32 100
    mk tga "$tree/Common/h3.tga" 8192 8192 2 24 100
    mk rle "$tree/Common/h4.tga" 16000 16000 32
    mk rle "$tree/Common/h5.tga" 3001 2999 24
    mk tga "$tree/Common/h6.tga" 65535 65535 10 32 100
    printf 'Common\\h%d.tga\n' 1 2 3 4 5 6 >"$tree/list"
    mk textures "$tree/$crate" "$tree/$crate.new" "$tree/list" && mv "$tree/$crate.new" "$tree/$crate"
}
setup_model_3000_spellings() {
    mk rle "$tree/Common/one.tga" 512 512 24
    python3 - "$tree/list" <<'EOF'
import sys
names = []
for k in range(1000):
    names.append("Common\\" + ".\\" * k + "one.tga")
    names.append("Common/" + "./" * k + "one.tga")
    names.append("Common//" + "/" * k + "one.tga")
open(sys.argv[1], "w").write("\n".join(names) + "\n")
EOF
    mk textures "$tree/$crate" "$tree/$crate.new" "$tree/list" && mv "$tree/$crate.new" "$tree/$crate"
}
setup_model_50x20MB() {
    local i
    : >"$tree/list"
    for i in $(seq 1 50); do
        mk rle "$tree/Common/big$i.tga" 2560 2731 24  # 20.0 MiB decoded
        printf 'Common\\big%d.tga\n' "$i" >>"$tree/list"
    done
    mk textures "$tree/$crate" "$tree/$crate.new" "$tree/list" && mv "$tree/$crate.new" "$tree/$crate"
}

# ---------------------------------------------------------------- raw textures
all_cases+=("raw_fifo_holzkiste|play|holzkiste.raw|" "raw_empty_holzkiste|play|holzkiste.raw|" "raw_double_holzkiste|play||")
setup_raw_fifo_holzkiste() { rm -f "$tree/Common/holzkiste.raw"; mkfifo "$tree/Common/holzkiste.raw"; }
setup_raw_empty_holzkiste() { : >"$tree/Common/holzkiste.raw"; }
setup_raw_double_holzkiste() { cat "$data_dir/Common/holzkiste.raw" "$data_dir/Common/holzkiste.raw" >"$tree/Common/holzkiste.raw"; }

# ---------------------------------------------------------------- level meshes
all_cases+=("mesh_fan50k_l1|play|testK.fbx|" "mesh_jitter10k_l1|play|testK.fbx|" "mesh_sphere200k_l1|play||"
            "mesh_fan50k_l2|level2||" "mesh_trunc37_l1|play|testK.fbx|" "mesh_trunc81_l1|play|testK.fbx|"
            "mesh_trunc_minus1_l1|play||" "mesh_trunc50_l3|level3|kollision.fbx|")
scenario_level2() { to_menu && to_play 2; }
scenario_level3() { to_menu && to_play 3; }
setup_mesh_fan50k_l1() { mk mesh fan50k "$data_dir/Common/Map01/testK.fbx" "$tree/Common/Map01/testK.fbx"; }
setup_mesh_jitter10k_l1() { mk mesh jitter10k "$data_dir/Common/Map01/testK.fbx" "$tree/Common/Map01/testK.fbx"; }
setup_mesh_sphere200k_l1() { mk mesh sphere200k "$data_dir/Common/Map01/testK.fbx" "$tree/Common/Map01/testK.fbx"; }
setup_mesh_fan50k_l2() { mk mesh fan50k "$data_dir/Common/middleMap/schinyPhisx.fbx" "$tree/Common/middleMap/schinyPhisx.fbx"; }
truncate_to() {  # file, percent or -1
    local size
    size=$(stat -c %s "$1")
    if [ "$2" = -1 ]; then truncate -s $((size - 1)) "$1"; else truncate -s $((size * $2 / 100)) "$1"; fi
}
setup_mesh_trunc37_l1() { truncate_to "$tree/Common/Map01/testK.fbx" 37; }
setup_mesh_trunc81_l1() { truncate_to "$tree/Common/Map01/testK.fbx" 81; }
setup_mesh_trunc_minus1_l1() { truncate_to "$tree/Common/Map01/testK.fbx" -1; }
setup_mesh_trunc50_l3() { truncate_to "$tree/Common/Map03/kollision.fbx" 50; }

# ---------------------------------------------------------------- cooked.bin
all_cases+=("cooked_folder|play|cooked.bin|" "cooked_fifo|play||" "cooked_devnull|play||"
            "cooked_readonly|play||" "cooked_hardlink|play||" "two_games|two_games||")
setup_cooked_folder() { mkdir "$tree/cooked.bin"; }
# The name is replaced by the new file; nothing to say.
setup_cooked_fifo() { mkfifo "$tree/cooked.bin"; check_fn=check_fifo; }
check_fifo() { note+=" cooked.bin now: $(stat -c %F "$tree/cooked.bin")"; [ -f "$tree/cooked.bin" ]; }
setup_cooked_devnull() { ln -s /dev/null "$tree/cooked.bin"; check_fn=check_devnull; }
check_devnull() { [ -c /dev/null ] || { note+=" /dev/null replaced!"; return 1; }; note+=" cooked.bin now: $(stat -c %F "$tree/cooked.bin")"; }
setup_cooked_readonly() { echo stale >"$tree/cooked.bin"; chmod 444 "$tree/cooked.bin"; check_fn=check_readonly; }
check_readonly() { note+=" cooked.bin now: $(stat -c '%s bytes %A' "$tree/cooked.bin")"; }
# A deliberate hard link to a file outside the tree: replacing the name must
# leave the other file as it was.
setup_cooked_hardlink() {
    echo "the other tree's cooked.bin" >"$tree.other_cooked.bin"
    ln "$tree.other_cooked.bin" "$tree/cooked.bin"
    check_fn=check_hardlink
}
check_hardlink() {
    if [ "$(cat "$tree.other_cooked.bin")" = "the other tree's cooked.bin" ]; then
        note+=" other file untouched"; rm -f "$tree.other_cooked.bin"
    else
        note+=" OTHER FILE CHANGED"; return 1
    fi
}
setup_two_games() { max_lines=4000; }

# ---------------------------------------------------------------- sounds
all_cases+=("wav_ffffffff_menu|menu|menu.wav|" "wav_ffffffff_machine|menu|machine_1.wav|" "wav_sparse3G_lvl1|play|lvl1.wav|"
            "wav_fifo_transformer|menu|transformer-1.wav|" "wav_fifo_intro|menu|intro.wav|")
setup_wav_ffffffff_menu() { mk wav "$tree/Media/menu.wav" 0xFFFFFFFF 1000; }
setup_wav_ffffffff_machine() { mk wav "$tree/Media/machine_1.wav" 0xFFFFFFFF 37; }
setup_wav_sparse3G_lvl1() { mk wav "$tree/Media/lvl1.wav" $((3 * 1024 * 1024 * 1024 - 44)) 0; truncate -s 3G "$tree/Media/lvl1.wav"; }
setup_wav_fifo_transformer() { rm -f "$tree/Media/transformer-1.wav"; mkfifo "$tree/Media/transformer-1.wav"; }
setup_wav_fifo_intro() { rm -f "$tree/Media/intro.wav"; mkfifo "$tree/Media/intro.wav"; }

# ---------------------------------------------------------------- input and window
all_cases+=("storm_menu|storm_menu||" "storm_play|storm_play||" "esc_intro|esc_intro||" "esc_level|esc_level||"
            "destroy_intro|destroy_intro||" "destroy_play|destroy_play||"
            "screen_640x480x16|play||640x480x16" "screen_1x1x24|play||1x1x24" "screen_640x480x8|intro|Failed to create OpenGL window!|640x480x8")
setup_storm_menu() { max_lines=20000; }
setup_storm_play() { max_lines=20000; }
setup_esc_intro() { :; }
setup_esc_level() { :; }
setup_destroy_intro() { :; }
setup_destroy_play() { :; }
setup_screen_640x480x16() { :; }
setup_screen_1x1x24() { :; }
# No GL visual at 8 bits: the game cannot have its window and ends at once.
setup_screen_640x480x8() { expect_exit=1; }

# ---------------------------------------------------------------- the process: outputs, limits, folder
# Without a console to read (stdout closed or cut short): the window, then
# Enter every second until a level start writes cooked.bin (Enter takes the
# intro to the menu once its models are in, then starts level 1 from the
# first stop), two seconds of play, M.
scenario_blind() {
    wait_for_window || { note+=" no-window"; return; }
    xdotool mousemove 512 384 2>/dev/null
    local end=$(($(date +%s) + 90))
    while [ "$(date +%s)" -lt "$end" ] && alive && ! [ -e "$tree/cooked.bin" ]; do
        xdotool key Return
        sleep 1
    done
    [ -e "$tree/cooked.bin" ] || { note+=" no-level"; return; }
    play_ms=$(($(now_ms) - start_ms))
    sleep 2
    alive || { note+=" died-in-play"; return; }
    hold m 0.3
    sleep 1
    alive || note+=" died-at-menu"
}
# The same where neither the console nor cooked.bin shows the level start:
# Enter every second for 40 s, then M.
scenario_blind_timed() {
    wait_for_window || { note+=" no-window"; return; }
    xdotool mousemove 512 384 2>/dev/null
    local i
    for i in $(seq 1 40); do
        alive || { note+=" died after ${i}s of Enter"; return; }
        xdotool key Return
        sleep 1
    done
    hold m 0.3
    sleep 1
    alive || note+=" died-at-menu"
}
# The same, the window and three seconds of intro only.
scenario_blind_intro() {
    wait_for_window || { note+=" no-window"; return; }
    sleep 3
    alive || note+=" died-in-intro"
}
# Descriptors that must lead to /dev/null once the window is open (noted by
# wait_for_window).
devnull_fds=""
check_fds_devnull() {
    local fds=($game_fds) number held=0
    note+=" fds: ${game_fds:-?}"
    for number in $devnull_fds; do [ "${fds[$number]:-}" = /dev/null ] || held=1; done
    devnull_fds=""
    return $held
}
# A game that is to end by itself at once.
scenario_quick_exit() { finish 15; }

# Started with stdout closed (`quorvane >&-`): descriptor 1 must not become
# the reader's socket or the X connection.
all_cases+=("stdout_closed|blind_intro||" "stdout_closed_play|blind||")
setup_stdout_closed() { launch_output=closed; devnull_fds=1; check_fn=check_fds_devnull; }
setup_stdout_closed_play() { launch_output=closed; devnull_fds=1; check_fn=check_fds_devnull; }
# The console into `head -n 1`, which stops reading after one line: the game
# must not die of SIGPIPE.
all_cases+=("stdout_head|blind_intro||" "stdout_head_play|blind||")
setup_stdout_head() { launch_output=head; }
setup_stdout_head_play() { launch_output=head; }
# The sound library's log (stderr) into `head -n 1`, the console as usual.
all_cases+=("sound_log_head|play||")
setup_sound_log_head() { launch_output=stderr_head; launch_env="ALSOFT_LOGLEVEL=3"; }
# A file-size limit smaller than the cooked mesh: the level start must not
# die of SIGXFSZ; one line naming the cause, no part file, the level built
# from memory. The console goes through a pipe, which the limit does not cut.
all_cases+=("fsize_16k|play|(File too large): building it from memory|")
setup_fsize_16k() { launch_limits="--fsize=16384"; launch_output=pipe; check_fn=check_no_part_file; }
check_no_part_file() {
    local left
    left=$(find "$tree" -maxdepth 1 -name '*.part' | wc -l)
    [ "$left" -eq 0 ] || { note+=" $left .part file(s) left"; return 1; }
}
# Started from a repository's root by the program's full path, in a build
# laid out as ours (the program in build/src/core, its tree in build/data,
# here a link to the tree copy): the game finds its tree and says where.
repo_dir=$(realpath "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../..")
make_repo_layout() {
    local root="$tree.root"
    rm -rf "$root"
    mkdir -p "$root/build/src/core"
    cp "$binary" "$(dirname "$binary")/quorvane_fbx_reader" "$root/build/src/core/"
    ln -s "$tree" "$root/build/data"
    cp -r "$repo_dir/data" "$root/data"  # the shader sources without "Common": not a tree
    launch_dir=$root
    launch_program="$root/build/src/core/$(basename "$binary")"
    after_case=remove_extra_folders
}
remove_extra_folders() { rm -rf "$tree.root" "$tree.nowhere"; }
all_cases+=("from_repo_root|blind_intro|Run-time tree: |" "from_repo_root_play|play|Run-time tree: |")
setup_from_repo_root() { make_repo_layout; }
setup_from_repo_root_play() { make_repo_layout; }
# The program alone (no tree beside it), started from an empty folder: one
# line naming where it looked and how to start the game, and exit 1.
all_cases+=("no_tree|quick_exit|No run-time tree|")
setup_no_tree() {
    local place="$tree.nowhere"
    rm -rf "$place"
    mkdir -p "$place/a/b/bin" "$place/run"
    cp "$binary" "$place/a/b/bin/"
    launch_dir="$place/run"
    launch_program="$place/a/b/bin/$(basename "$binary")"
    expect_exit=1 max_lines=1 after_case=remove_extra_folders
}
# Level 1 without its collision mesh, its key held 0.3 s: refused once, not
# once per frame of the press.
all_cases+=("mesh_missing_l1|play|No collision mesh for level 1|")
setup_mesh_missing_l1() { rm -f "$tree/Common/Map01/testK.fbx"; check_fn=check_refused_once; }
check_refused_once() {
    local refusals
    refusals=$(grep -c "back to the menu" "$console")
    note+=" refused ${refusals}x"
    [ "$refusals" -eq 1 ]
}

# ---------------------------------------------------------------- the process: more limits and descriptors
# Other descriptors closed: each becomes /dev/null, and play goes on.
all_cases+=("stdin_closed|play||" "stderr_closed|play||" "all_closed|blind||")
setup_stdin_closed() { launch_close=0; devnull_fds=0; check_fn=check_fds_devnull; }
setup_stderr_closed() { launch_close=2; devnull_fds=2; check_fn=check_fds_devnull; }
setup_all_closed() { launch_output=closed; launch_close="0 2"; devnull_fds="0 1 2"; check_fn=check_fds_devnull; }
# The console into /dev/full: every line fails (ENOSPC) and is dropped.
all_cases+=("stdout_devfull|blind||")
setup_stdout_devfull() { launch_output=devfull; }
# The console into a pipe that does not wait (O_NONBLOCK, 4 KiB) whose reader
# starts 45 s late, buffered as the C library does for a pipe: lines that
# find it full are dropped, play goes on, and the console works again once
# read: the frame-rate lines (F2, on from before the reader starts) come
# through.
all_cases+=("stdout_nonblocking|nonblocking|FrameRate: |")
nonblocking_wrapper="python3 -c 'import fcntl, os, sys
fcntl.fcntl(1, fcntl.F_SETFL, fcntl.fcntl(1, fcntl.F_GETFL) | os.O_NONBLOCK)
fcntl.fcntl(1, 1031, 4096)  # F_SETPIPE_SZ
os.execvp(sys.argv[1], sys.argv[1:])'"
setup_stdout_nonblocking() { launch_output=late_pipe; launch_wrapper=$nonblocking_wrapper; launch_buffered=yes; }
scenario_nonblocking() {
    scenario_blind  # ends in the menu
    alive || return
    xdotool key F2  # a frame-rate line every second, the first ones into the full pipe
    while [ $(($(now_ms) - start_ms)) -lt 50000 ]; do sleep 0.5; done
    xdotool key F2
    sleep 1
}
# File-size limits: none at all (the console through a pipe), and 16 KiB
# with the console a file of the game's, so cut at 16 KiB.
all_cases+=("fsize_0|play|(File too large): building it from memory|" "fsize_16k_console_file|blind_timed||")
setup_fsize_0() { launch_limits="--fsize=0"; launch_output=pipe; check_fn=check_no_part_file; }
setup_fsize_16k_console_file() { launch_limits="--fsize=16384"; check_fn=check_console_cut; }
check_console_cut() {
    note+=" console $(stat -c %s "$console") bytes"
    check_no_part_file
}
# Few descriptors: the X connection, the GL driver, the reader's socket and
# every file read need some.
all_cases+=("nofile_8|play|Failed to create OpenGL window!|" "nofile_12|play||" "nofile_16|play||" "nofile_32|play||" "nofile_64|play||")
# With 8 the window cannot be made: one line and exit 1, as for any window
# that cannot be had.
setup_nofile_8() { launch_limits="--nofile=8"; expect_exit=1; }
setup_nofile_12() { launch_limits="--nofile=12"; }
setup_nofile_16() { launch_limits="--nofile=16"; }
setup_nofile_32() { launch_limits="--nofile=32"; }
setup_nofile_64() { launch_limits="--nofile=64"; }
# Core files off and unlimited; a small stack.
all_cases+=("core_0|play||" "core_unlimited|play||" "stack_256k|play||")
setup_core_0() { launch_limits="--core=0"; }
setup_core_unlimited() { launch_limits="--core=unlimited"; }
setup_stack_256k() { launch_limits="--stack=262144"; }
# The tree read-only while a level starts: the game runs as nobody in a
# tree of root's (as root, a read-only tree would still be written).
all_cases+=("tree_readonly_level|play|(Permission denied): building it from memory|")
setup_tree_readonly_level() { launch_user=65534; launch_env="HOME=/nonexistent"; check_fn=check_no_part_file; }
# Started in a folder that was removed since (no working directory to speak
# of), by a link to the program, from a folder of the program's tree only.
all_cases+=("cwd_deleted|blind_intro|Run-time tree: |" "program_link|blind_intro|Run-time tree: |")
setup_cwd_deleted() {
    make_repo_layout
    mkdir -p "$launch_dir/gone"
    launch_dir="$launch_dir/gone"
    launch_wrapper="sh -c 'rmdir \"\$PWD\" && exec \"\$@\"' sh"
}
# The build's tree beside the program cannot be entered by the user the game
# runs as, and the working directory holds none: one line, exit 1.
all_cases+=("tree_unreadable|quick_exit|No run-time tree|")
setup_tree_unreadable() {
    make_repo_layout
    chmod 700 "$tree"
    mkdir -p "$launch_dir/run"
    launch_dir="$launch_dir/run"
    launch_user=65534 expect_exit=1 max_lines=1
}
setup_program_link() {
    make_repo_layout
    mkdir -p "$launch_dir/bin" "$launch_dir/run"
    ln -s "$launch_program" "$launch_dir/bin/quorvane"
    launch_program="$launch_dir/bin/quorvane"
    launch_dir="$launch_dir/run"
}
# The tree on a disk that is full but for 8 KiB while level 1 starts (a small
# tmpfs of its own; needs the right to mount, else the case is skipped): one
# line naming the cause, no part file, the level built from memory.
all_cases+=("disk_full_level|play|(No space left on device): building it from memory|")
setup_disk_full_level() {
    local disk="$tree.disk" kb
    kb=$(du -sk "$tree" | cut -f1)
    mkdir -p "$disk"
    if ! mount -t tmpfs -o size=$((kb + 2048))k tmpfs "$disk" 2>/dev/null; then
        note+=" skipped: cannot mount a small disk"
        launch_program=/bin/true want=""  # run_case's own
        rmdir "$disk"
        return
    fi
    cp -r "$tree/." "$disk/"
    dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
    truncate -s -8192 "$disk/filler"
    launch_dir=$disk check_fn=check_disk_full
}
# Looks at the disk, then unmounts it.
check_disk_full() {
    local left held=0
    note+=" free $(df -k --output=avail "$tree.disk" | tail -1 | tr -d ' ') KiB"
    left=$(find "$tree.disk" -maxdepth 1 -name '*.part' | wc -l)
    [ "$left" -eq 0 ] || { note+=" $left .part file(s) left"; held=1; }
    umount "$tree.disk" && rmdir "$tree.disk"
    return $held
}

# ---------------------------------------------------------------- the reader program
# The game starts quorvane_fbx_reader from its own folder: these cases run a
# copy of the game in a folder of its own ($tree.bin) with something else in
# the reader's place. A script there notes the process ids it starts in
# "$PIDS"; none may outlive the game. A program that does not work costs one
# line naming it and what it did; the models are then read in the game, so
# the intro shows them and level 1 plays.
real_reader="$(dirname "$binary")/quorvane_fbx_reader"
greeting='QVFBXRD1'  # what a working reader says first (fbx_reader_protocol.h)
game_copy() {
    rm -rf "$tree.bin"
    mkdir -p "$tree.bin"
    cp "$binary" "$tree.bin/quorvane"
    case_binary="$tree.bin/quorvane"
    reader_path="$tree.bin/quorvane_fbx_reader"
}
fake_reader() {  # body of a shell script in the reader's place
    game_copy
    printf '#!/bin/sh\nPIDS=%s/pids\n%s\n' "$tree.bin" "$1" >"$reader_path"
    chmod +x "$reader_path"
    check_fn=check_reader
}
# Noted processes still running (zombies left to whoever inherited them count as gone).
survivors() {
    local pid left=""
    [ -f "$tree.bin/pids" ] || return 0
    for pid in $(cat "$tree.bin/pids"); do
        [ -d "/proc/$pid" ] && [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ] && left+=" $pid"
    done
    echo "$left"
}
# want_lines: how many "Model reader process unavailable" lines (1, or 0 for a
# reader that works); want_refused: how many "Cannot read model file" lines
# ('' for any); want_play: whether level 1 must play.
want_lines=1
want_refused=0
want_play=1
check_reader() {
    local ok=0 lines refused left
    lines=$(grep -c "^Model reader process unavailable" "$console")
    refused=$(grep -c "^Cannot read model file" "$console")
    note+=" fallback-lines=$lines refused=$refused"
    [ "$lines" -eq "$want_lines" ] || ok=1
    [ -z "$want_refused" ] || [ "$refused" -eq "$want_refused" ] || ok=1
    if [ "$want_play" = 1 ] && ! grep -q "Starting PhysX" "$console"; then note+=" level-1-not-played"; ok=1; fi
    left=$(survivors)
    if [ -n "$left" ]; then
        note+=" LEFT RUNNING:$left"
        kill -KILL $left 2>/dev/null
        ok=1
    elif [ -f "$tree.bin/pids" ]; then
        note+=" $(wc -l <"$tree.bin/pids") started, none left"
    fi
    want_lines=1
    want_refused=0
    want_play=1
    return $ok
}
stall='sleep 100000 & echo $! >>"$PIDS"; wait'
all_cases+=("reader_exit0|play|Model reader process unavailable (|"
            "reader_exit137|play|exited with status 137 when started|"
            "reader_kill9|play|was killed by signal 9 (Killed) when started|"
            "reader_garbage|play|answered garbage when started|"
            "reader_silent|play|did not answer within 2 s when started|"
            "reader_forks|play|did not answer within 2 s when started|")
setup_reader_exit0() { fake_reader 'exit 0'; }
setup_reader_exit137() { fake_reader 'exit 137'; }
setup_reader_kill9() { fake_reader 'kill -KILL $$'; }
setup_reader_garbage() { fake_reader 'head -c 65536 /dev/urandom | tr -d Q >&3'; }
setup_reader_silent() { fake_reader "$stall"; }
# 25 children that wait, then a stall: 26 processes.
setup_reader_forks() {
    fake_reader 'for i in $(seq 25); do sleep 100000 & echo $! >>"$PIDS"; done; wait'
}

# A new round: other ways a helper program fails.
all_cases+=("reader_greet_stall|play|did not answer within 2 s when given a file|"
            "reader_greet_exit|play|exited with status 0 when given a file|"
            "reader_close_socket|play|closed its socket when started|"
            "reader_child_keeps_socket|play|exited with status 0 when started|"
            "reader_huge_length|play|the scene is larger than 64 MiB|"
            "reader_prints|play||"
            "reader_wrapper_children|play||"
            "reader_wrapper_children_term|sig_TERM_play||"
            "reader_escapes_group|play||"
            "reader_folder|play|Permission denied): reading models in the game process|"
            "reader_dangling_link|play||"
            "reader_no_interpreter|play|No such file or directory): reading models in the game process|")
setup_reader_greet_stall() { fake_reader "printf '$greeting' >&3; $stall"; }
setup_reader_greet_exit() { fake_reader "printf '$greeting' >&3; exit 0"; }
setup_reader_close_socket() { fake_reader "exec 3>&-; $stall"; }
# The script ends at once, but its child holds the socket open.
setup_reader_child_keeps_socket() { fake_reader 'sleep 100000 & echo $! >>"$PIDS"; exit 0'; }
# It greets, takes the file and answers a scene of 2^63 bytes, every time:
# it speaks the protocol, so each file is refused on its own.
setup_reader_huge_length() {
    fake_reader "printf '${greeting}TS\\377\\377\\377\\377\\377\\377\\377\\177' >&3; $stall"
    want_lines=0
    want_refused=''  # one for each model read
    want_play=0      # level 1 has no collision mesh: back to the menu
}
# A wrapper that talks on its standard streams and on the terminal, then
# runs the real reader: nothing of it reaches the game's console.
setup_reader_prints() {
    fake_reader "echo 'reader says hello'; echo 'reader error' >&2; echo 'reader on the terminal' >/dev/tty 2>/dev/null
exec '$real_reader' \"\$@\""
    want_lines=0
    check_fn=check_prints
}
check_prints() {
    check_reader || return 1
    ! grep -q "^reader " "$console" || { note+=" READER TEXT ON THE CONSOLE"; return 1; }
}
# A wrapper that leaves a child behind and runs the real reader: the child
# ends with the game (Escape), and when the game is killed by SIGTERM.
setup_reader_wrapper_children() {
    fake_reader "sleep 100000 & echo \$! >>\"\$PIDS\"
exec '$real_reader' \"\$@\""
    want_lines=0
}
setup_reader_wrapper_children_term() {
    setup_reader_wrapper_children
    expect_exit=sig15
    check_fn=check_term
}
# The game ended by SIGTERM: nothing its reader started is left (and the
# reader cases' expectations go back to their defaults for the next case).
check_term() {
    local left
    left=$(survivors)
    want_lines=1 want_refused=0 want_play=1
    [ -z "$left" ] && { note+=" none left"; return 0; }
    note+=" LEFT RUNNING:$left"
    kill -KILL $left 2>/dev/null
    return 1
}
# A child that leaves the reader's process group on purpose (setsid) is out
# of the game's reach.
setup_reader_escapes_group() {
    fake_reader "setsid sleep 100000 & echo \$! >>\"\$PIDS\"
exec '$real_reader' \"\$@\""
    want_lines=0
}
setup_reader_folder() { game_copy; mkdir "$reader_path"; check_fn=check_reader; }
# A link to nothing is no program: the reader the build made is used instead.
setup_reader_dangling_link() { game_copy; ln -s "$tree.bin/gone" "$reader_path"; check_fn=check_reader; want_lines=0; }
setup_reader_no_interpreter() { fake_reader 'exit 0'; sed -i '1s|.*|#!/nonexistent/sh|' "$reader_path"; }
# The reader killed 21 times while the game loads its models: the intro's,
# then level 1's, as many times as it takes (ten at most). "any": whatever
# reader runs, so also one that has not greeted yet or not taken its first
# file (the program then counts as not working); "served": only readers
# older than 0.3 s, which have greeted and taken files.
all_cases+=("reader_killed_21_any|killed_21_any||" "reader_killed_21_served|killed_21_served||")
setup_reader_killed_21_any() { max_lines=3000; }
setup_reader_killed_21_served() { max_lines=3000; }
# Kills the game's children older than $1 hundredths of a second, 21 times
# at most, until the game ends.
reader_killer() {
    local kills=0 pid stat fields up
    [ "$(getconf CLK_TCK)" = 100 ] || { echo "clock ticks are not hundredths" >"$case_dir/kills"; return; }
    while [ "$kills" -lt 21 ] && kill -0 "$game_pid" 2>/dev/null; do
        for pid in $(pgrep -P "$game_pid"); do
            { read -r stat <"/proc/$pid/stat"; } 2>/dev/null || continue
            read -ra fields <<<"${stat##*) }"  # fields from the state on: state is 0, start time 19
            # A reader killed earlier stays a zombie until the game's next read reaps it.
            [ "${fields[0]}" = Z ] && continue
            read -r up _ </proc/uptime
            up=${up/./}
            [ $((10#$up - fields[19])) -ge "$1" ] || continue
            kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1)) && echo "$kills" >"$case_dir/kills"
        done
        sleep 0.005
    done
}
killed_21() {
    wait_for_window || { note+=" no-window"; return; }
    reader_killer "$1" &
    local killer=$!
    local starts=0
    if to_menu; then
        while [ "$starts" -lt 10 ] && [ "$(cat "$case_dir/kills" 2>/dev/null || echo 0)" -lt 21 ] && alive; do
            play_ms=""
            to_play 1
            starts=$((starts + 1))
        done
    fi
    note+=" $starts level starts,"
    kill "$killer" 2>/dev/null
    wait "$killer" 2>/dev/null
    note+=" $(cat "$case_dir/kills" 2>/dev/null || echo 0) kills, $(grep -c '^Cannot read model file' "$console") refused,"
    note+=" $(grep -c '^Model reader process unavailable' "$console") fallback"
}
scenario_killed_21_any() { killed_21 0; }
scenario_killed_21_served() { killed_21 30; }

# ---------------------------------------------------------------- too little memory
# The game under an address-space limit (ulimit -v) of several sizes, with the
# C library's per-thread heaps capped as the game caps them, and three sizes
# without the cap (MALLOC_ARENA_MAX at the C library's own default, 8 per
# processor, which the game then leaves alone). Each run plays level 1, or
# ends with the one line "Out of memory while ..." and exit 1: never an abort,
# never an end without a word. A crash inside the GL driver itself (its own
# allocation failing where it cannot say so: a segfault, noted with the
# library the kernel's line names; or its shader compiler's "LLVM ERROR"
# and abort) holds, noted as such: the game cannot speak for the driver.
# Capped, the game plays from about 700 MiB up: from 1000 MiB it must.
for mib in 300 700 1000 1200 1800 2600; do
    all_cases+=("as_${mib}|memory||")
    eval "setup_as_${mib}() { launch_limits=--as=$((mib << 20)); check_fn=check_memory; must_play=$((mib >= 1000)); }"
done
for mib in 1000 1200 1800; do
    all_cases+=("as_${mib}_uncapped|memory||")
    eval "setup_as_${mib}_uncapped() { launch_limits=--as=$((mib << 20)); launch_env=MALLOC_ARENA_MAX=$((8 * $(nproc)));
                                       check_fn=check_memory; }"
done
kernel_lines=0 must_play=0
scenario_memory() {
    kernel_lines=$(dmesg 2>/dev/null | wc -l)
    scenario_play
    alive && return  # it plays: Escape, exit 0
    local pid=$game_pid
    finish 5
    grep -q "^Out of memory while" "$console" && expect_exit=1
    [ "$exit_code" = sig11 ] && memory_segfault "$pid"
    # The GL driver's shader compiler (LLVM) ends the process itself when
    # it cannot map the code it made, with a line of its own.
    if [ "$exit_code" = sig6 ] && grep -q "^LLVM ERROR: " "$console"; then
        note+=" aborted inside the GL driver: $(grep -m1 "^LLVM ERROR: " "$console")"
        expect_exit=sig6
    fi
}
# The kernel's line for a segfault of the game's (a thread of the game, by
# its name and number), when the kernel log can be read: in a GL driver
# library the crash is the driver's own, and holds.
memory_segfault() {  # the game's process id
    local line
    line=$(dmesg 2>/dev/null | tail -n +"$((kernel_lines + 1))" | grep -E "(quorvane|llvmpipe)[^[]*\[[0-9]+\]: segfault" |
           awk -v pid="$1" 'match($0, /\[[0-9]+\]: segfault/) {
               tid = substr($0, RSTART + 1, RLENGTH - 12) + 0; if (tid >= pid && tid < pid + 400) { print; exit } }')
    if [ -z "$line" ]; then
        note+=" SIGSEGV, kernel log not readable or silent"
    elif printf '%s' "$line" | grep -qE " in (libgallium|swrast_dri|libLLVM|libGLX_mesa|libglapi|kms_swrast)"; then
        note+=" SIGSEGV inside the GL driver:$(printf '%s' "$line" | sed -n 's/.*\( in [^[ ]*\).*/\1/p')"
        expect_exit=sig11
    else
        note+=" SIGSEGV:$(printf '%s' "$line" | sed -n 's/.*\( in [^[ ]*\).*/\1/p')"
    fi
}
# One line and no more when memory ran out; the level played otherwise.
check_memory() {
    local lines played=$must_play
    must_play=0
    lines=$(grep -c "^Out of memory while" "$console")
    [ "$played" = 1 ] && [ "$exit_code" != 0 ] && { note+=" did not play"; return 1; }
    case $exit_code in
    0) [ -n "$play_ms" ] || return 1
       note+=" played" ;;
    1) note+=" out of memory: $(grep -m1 "^Out of memory while" "$console" | cut -c1-110)"
       [ "$lines" -eq 1 ] || { note+=" ($lines lines)"; return 1; } ;;
    esac
    note+=" $(awk -F': ' '/Maximum resident/ { printf "%d MB resident", $2 / 1024 }' "$time_file")"
    return 0
}

# ---------------------------------------------------------------- other limits
# A data limit (private writable memory, where the C library's heaps and the
# GL driver's buffers live; the address space reserved but not yet writable
# does not count): plays, or the one line and exit 1, as above.
for mib in 300 500 700; do
    all_cases+=("data_${mib}|memory||")
    eval "setup_data_${mib}() { launch_limits=--data=$((mib << 20)); check_fn=check_memory; }"
done
# No memory may be locked.
all_cases+=("memlock_0|play||")
setup_memlock_0() { launch_limits="--memlock=0"; }
# Few processes for the game's user, threads counted (root is not held by the
# limit: the game runs as nobody, in a tree of its own). With 1 no thread can
# start: the model reader cannot be started (one line, models read in the
# game), and the software GL driver, whose rasteriser threads do not start,
# waits for them for ever while the window is made (a fault of the driver's:
# the case hangs). With 16 and 32 the game plays.
all_cases+=("nproc_1|play||" "nproc_16|play||" "nproc_32|play||")
nproc_setup() {
    chown -R 65534:65534 "$tree"
    launch_user=65534 launch_env="HOME=/nonexistent" launch_limits="--nproc=$1"
}
setup_nproc_1() { nproc_setup 1; }
setup_nproc_16() { nproc_setup 16; }
setup_nproc_32() { nproc_setup 32; }
# 30 s of CPU time (60 s before the kill): the kernel ends the game by
# SIGXCPU some 20 s into the run, wherever it is; nothing of a new file is
# left.
all_cases+=("cpu_30|cpu||")
setup_cpu_30() { launch_limits="--cpu=30:60"; expect_exit=sig24; check_fn=check_no_part_file; }
scenario_cpu() {
    scenario_play
    alive && { to_play 1; to_play 1; }
    finish 60
    note+=" ended after ${run_s}s"
}

# ---------------------------------------------------------------- signals at the cook, and what a launcher left
# A signal the moment the level start's new file of "cooked.bin" appears:
# the game ends by it, and neither a part file nor a "cooked.bin" is left
# (the tree copy starts without one, so a "cooked.bin" means the signal came
# after the rename: the case missed its moment and does not count as held).
# Level 1's own mesh cooks in 4 to 12 ms, which a watcher on a busy machine
# misses; a sphere of 200,000 triangles in its place keeps the file there
# for longer. Bash alone watches, so that it calls no program.
cook_wide() { mk mesh sphere200k "$data_dir/Common/Map01/testK.fbx" "$tree/Common/Map01/testK.fbx"; }
signal_at_cook() {  # signal; notes the file it saw in $case_dir/caught
    local part until=$((SECONDS + 60))
    rm -f "$case_dir/caught"
    while kill -0 "$game_pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do
        for part in "$tree"/cooked.bin.*.part; do
            [ -e "$part" ] || continue
            kill "-$1" "$game_pid"
            echo "${part##*/}" >"$case_dir/caught"
            return
        done
    done
}
# Level 1 started with the watcher at work; the game ended by it.
cook_signalled() {  # signal
    hold 1 0.3 &
    local holding=$!
    signal_at_cook "$1"
    wait "$holding"
    finish 10
}
# What a signal during the cook left: 0 when nothing.
cook_left() {
    local parts
    parts=$(find "$tree" -maxdepth 1 -name 'cooked.bin.*.part' | wc -l)
    [ -s "$case_dir/caught" ] || { note+=" never saw the new file"; return 1; }
    [ "$parts" -eq 0 ] || { note+=" $parts part file(s) left"; return 1; }
    [ ! -e "$tree/cooked.bin" ] || { note+=" signal after the rename (missed the cook)"; return 1; }
}
cook_signals=(TERM INT HUP QUIT USR1 USR2 ALRM XCPU)
for sig in "${cook_signals[@]}"; do
    all_cases+=("cook_$sig|cook_$sig||")
    eval "setup_cook_$sig() { cook_wide; expect_exit=sig$(kill -l "$sig"); check_fn=cook_left; }"
    eval "scenario_cook_$sig() { to_menu && cook_signalled $sig; }"
done
# The same ten times in one tree, each game a new start.
all_cases+=("cook_TERM_x10|cook_TERM_x10||")
setup_cook_TERM_x10() { cook_wide; expect_exit=sig15; check_fn=check_cook_x10; }
scenario_cook_TERM_x10() {
    local round held=0 missed=0
    for round in $(seq 1 10); do
        [ "$round" -gt 1 ] && launch
        to_menu || break
        cook_signalled TERM
        if cook_left; then held=$((held + 1)); else missed=$((missed + 1)); fi
        rm -f "$tree/cooked.bin"
    done
    note+=" $held of 10 ended in the cook with nothing left"
    cook_x10_held=$held
}
check_cook_x10() { [ "${cook_x10_held:-0}" -eq 10 ]; }
# Killed outright during the cook, the game leaves its new file; the next
# game's level start in the tree removes it.
all_cases+=("cook_KILL_then_next|cook_KILL_then_next||")
setup_cook_KILL_then_next() { cook_wide; check_fn=check_killed_part_removed; }
scenario_cook_KILL_then_next() {
    to_menu || return
    cook_signalled KILL
    killed_parts=$(find "$tree" -maxdepth 1 -name 'cooked.bin.*.part' | wc -l)
    note+=" killed ($exit_code): $killed_parts part file(s) left, then"
    exit_code=""
    launch
    to_menu && to_play 1
}
check_killed_part_removed() {
    [ "${killed_parts:-0}" -ge 1 ] || { note+=" (the kill missed the cook)"; return 1; }
    check_no_part_file
}
# Stopped the moment the new file appears, for 3 s, then let go on: the
# level plays and the file takes its name.
all_cases+=("cook_STOP_CONT|cook_STOP_CONT||")
setup_cook_STOP_CONT() { cook_wide; check_fn=check_cook_stop; }
scenario_cook_STOP_CONT() {
    to_menu || return
    hold 1 0.3 &
    local holding=$!
    signal_at_cook STOP
    wait "$holding"
    sleep 3
    kill -CONT "$game_pid"
    wait_for_text "Starting PhysX" 1 30 && play_ms=$(($(now_ms) - start_ms))
    sleep 2
    hold m 0.3
    sleep 1
}
check_cook_stop() {
    [ -s "$case_dir/caught" ] || { note+=" never saw the new file"; return 1; }
    [ -f "$tree/cooked.bin" ] || { note+=" no cooked.bin"; return 1; }
    check_no_part_file
}
# Started with SIGCHLD ignored (the system then reaps the game's children
# itself): a reader program that does not work is still named with what it
# did, and a game started with SIGTERM and SIGINT blocked still ends by
# SIGTERM.
all_cases+=("reader_exit0_sigchld_ignored|play|exited with status 0 when started|"
            "reader_exit137_sigchld_ignored|play|exited with status 137 when started|"
            "reader_kill9_sigchld_ignored|play|was killed by signal 9 (Killed) when started|"
            "reader_greet_exit_sigchld_ignored|play|exited with status 0 when given a file|"
            "sig_TERM_play_blocked|sig_TERM_play||")
setup_reader_exit0_sigchld_ignored() { setup_reader_exit0; launch_wrapper="env --ignore-signal=CHLD"; }
setup_reader_exit137_sigchld_ignored() { setup_reader_exit137; launch_wrapper="env --ignore-signal=CHLD"; }
setup_reader_kill9_sigchld_ignored() { setup_reader_kill9; launch_wrapper="env --ignore-signal=CHLD"; }
setup_reader_greet_exit_sigchld_ignored() { setup_reader_greet_exit; launch_wrapper="env --ignore-signal=CHLD"; }
setup_sig_TERM_play_blocked() { expect_exit=sig15; launch_wrapper="env --block-signal=TERM,INT"; }
# A signal at other moments: SIGTERM while a reader has not greeted yet (a
# wrapper that waits 5 s before it runs the real reader): nothing it started
# is left. The game killed outright while its reader reads the intro's
# models: the reader goes too.
all_cases+=("reader_greeting_TERM|greeting_TERM||" "game_KILL_while_reading|KILL_while_reading||")
setup_reader_greeting_TERM() {
    fake_reader "sleep 5 & echo \$! >>\"\$PIDS\"; wait \$!
exec '$real_reader' \"\$@\""
    expect_exit=sig15
    check_fn=check_term
}
scenario_greeting_TERM() {
    local end=$(($(date +%s) + 10))
    while [ ! -s "$tree.bin/pids" ] && [ "$(date +%s)" -lt "$end" ]; do sleep 0.05; done
    sleep 0.5
    kill -TERM "$game_pid"
    finish 10
}
setup_game_KILL_while_reading() { expect_exit=sig9; check_fn=check_reader_gone; }
scenario_KILL_while_reading() {
    wait_for_window || { note+=" no-window"; return; }
    wait_for_text "Loading Common\\sticky.fbx" 1 30 || note+=" no-intro-models"
    killed_reader=$(pgrep -P "$game_pid" | head -n 1)
    kill -KILL "$game_pid"
    finish 10
}
check_reader_gone() {
    [ -n "${killed_reader:-}" ] || { note+=" no reader running"; return 1; }
    sleep 1
    if [ -d "/proc/$killed_reader" ] && [ "$(awk '{ print $3 }' "/proc/$killed_reader/stat" 2>/dev/null)" != Z ]; then
        note+=" READER LEFT: $killed_reader"
        kill -KILL "$killed_reader" 2>/dev/null
        return 1
    fi
    note+=" reader gone"
}
# The sanitizer build of the game (ASAN_GAME, else build-asan's beside the
# round's game) ends without a report on its early ways out: no run-time
# tree, no display.
asan_game=${ASAN_GAME:-$(realpath -m "$(dirname "$binary")/../../../build-asan/src/core/quorvane")}
all_cases+=("asan_no_tree|quick_exit|No run-time tree|" "asan_no_display|quick_exit|Could not init GLFW!|")
use_asan_game() {
    # Without stdbuf, whose preloaded library the sanitizer refuses to follow.
    [ -x "$asan_game" ] && launch_buffered=yes && return 0
    note+=" skipped: no sanitizer game at $asan_game"
    launch_program=/bin/true
    expect_exit=0 want=""  # run_case's own
    return 1
}
setup_asan_no_tree() {
    setup_no_tree
    use_asan_game || return
    cp "$asan_game" "$tree.nowhere/a/b/bin/"
    launch_program="$tree.nowhere/a/b/bin/$(basename "$asan_game")"
}
setup_asan_no_display() {
    use_asan_game || return
    launch_program=$asan_game
    launch_env="DISPLAY=:$((display_number + 1000))"
    expect_exit=1
}

# ---------------------------------------------------------------- other programs taking the keyboard, the pointer or the focus
# grab_input (tests/smoke), a program of the project's own, takes the
# keyboard or the pointer for a while as a screen lock or a hotkey tool
# does, or gives the input focus to a window of its own. A key held in the
# game and let go while the other program has the keyboard counts as let go:
# R held restarts level 1 in every frame ("Starting PhysX" each time); let go
# during the grab, at most 2 more restarts come in the 10 s after it. Still
# held when the grab ends, it goes on restarting.
GRAB_INPUT=${GRAB_INPUT:-$(dirname "$binary")/../../tests/smoke/grab_input}
grab_pid=""
grab_start() {  # keyboard|pointer|both|focus, seconds
    [ -x "$GRAB_INPUT" ] || { note+=" no grab: $GRAB_INPUT is missing (built with the tests)"; return 1; }
    "$GRAB_INPUT" "$1" "$2" >"$case_dir/grab.log" 2>&1 &
    grab_pid=$!
    local i
    for i in $(seq 1 50); do
        grep -q grabbed "$case_dir/grab.log" && return 0
        kill -0 "$grab_pid" 2>/dev/null || break
        sleep 0.1
    done
    note+=" no grab: $(head -c 100 "$case_dir/grab.log")"
    return 1
}
grab_end() { wait "$grab_pid" 2>/dev/null; grab_pid=""; }
restarts() { grep -c "Starting PhysX" "$console"; }
shot() { import -window root "$case_dir/$1.png" 2>/dev/null; }
to_level1() {
    to_menu || return 1
    hold 1 0.3
    wait_for_text "Starting PhysX" 1 30 || { note+=" no-play"; return 1; }
    play_ms=$(($(now_ms) - start_ms))
    sleep 2
}
leave_level() {
    alive || { note+=" died-in-play"; return; }
    hold m 0.3
    sleep 1
}
held_restarts="" after_restarts=""
# A key held 1 s in level 1, then another program takes the keyboard (or the
# focus) for 3 s and the key is let go 0.5 s into it; then 10 s of play.
let_go_during() {  # key, keyboard|focus
    to_level1 || return
    local n0
    n0=$(restarts)
    xdotool keydown "$1"
    sleep 1
    held_restarts=$(($(restarts) - n0))
    grab_start "$2" 3 || { xdotool keyup "$1"; return; }
    sleep 0.5
    xdotool keyup "$1"
    grab_end
    n0=$(restarts)
    shot after_0s
    sleep 10
    shot after_10s
    after_restarts=$(($(restarts) - n0))
    note+=" $held_restarts restarts in 1 s held, $after_restarts in the 10 s after the grab"
    leave_level
}
check_restarts_stop() {
    local held=0
    [ "${held_restarts:-0}" -ge 2 ] || { note+=" R held did not restart"; held=1; }
    [ -n "$after_restarts" ] && [ "$after_restarts" -le 2 ] || held=1
    held_restarts="" after_restarts=""
    return $held
}
all_cases+=("grab_r_level|grab_r_level||" "focus_r_level|focus_r_level||" "grab_w_level|grab_w_level||")
# Every restart prints a few lines: room for some hundred.
setup_grab_r_level() { check_fn=check_restarts_stop max_lines=4000; }
scenario_grab_r_level() { let_go_during r keyboard; }
# Keyboard and pointer both, as a screen lock takes them.
all_cases+=("grab_both_r_level|grab_both_r_level||")
setup_grab_both_r_level() { check_fn=check_restarts_stop max_lines=4000; }
scenario_grab_both_r_level() { let_go_during r both; }
# Another window takes the focus (the window library lets go of held keys itself).
setup_focus_r_level() { check_fn=check_restarts_stop max_lines=4000; }
scenario_focus_r_level() { let_go_during r focus; }
# W pushes the ball: let go during the grab, the ball is pushed no more.
# Not judged by the pictures: held for ever, W pins the ball against the
# wall ahead, so the view stands still; let go, the ball rolls back from the
# wall. Pictures 0, 8 and 10 s after the grab (after_0s.png ...); the pixels
# that differ between 0 and 10 s after it are noted.
setup_grab_w_level() { :; }
scenario_grab_w_level() {
    to_level1 || return
    xdotool keydown w
    sleep 1
    grab_start keyboard 3 || { xdotool keyup w; return; }
    sleep 0.5
    xdotool keyup w
    grab_end
    shot after_0s
    sleep 8
    shot after_8s
    sleep 2
    shot after_10s
    note+=" $(compare -metric AE "$case_dir/after_0s.png" "$case_dir/after_10s.png" null: 2>&1) pixels differ 0 to 10 s after,"
    note+=" $(restarts) level starts"
    leave_level
}
# R held through a grab and after it: it goes on restarting until let go.
all_cases+=("grab_r_kept|grab_r_kept||")
setup_grab_r_kept() { check_fn=check_r_kept max_lines=6000; }
kept_restarts="" after_restarts=""
scenario_grab_r_kept() {
    to_level1 || return
    xdotool keydown r
    sleep 0.5
    grab_start keyboard 2 || { xdotool keyup r; return; }
    grab_end
    local n0
    n0=$(restarts)
    sleep 2
    kept_restarts=$(($(restarts) - n0))
    xdotool keyup r
    sleep 1
    n0=$(restarts)
    sleep 5
    after_restarts=$(($(restarts) - n0))
    note+=" $kept_restarts restarts in the 2 s held after the grab, $after_restarts in 5 s after the release"
    leave_level
}
check_r_kept() {
    local held=0
    [ "${kept_restarts:-0}" -ge 2 ] && [ -n "$after_restarts" ] && [ "$after_restarts" -eq 0 ] || held=1
    kept_restarts="" after_restarts=""
    return $held
}
# The pointer taken while the camera turns (the mouse moving across the
# window in steps of 40 pixels, as a drag does), then handed back.
all_cases+=("grab_pointer_camera|grab_pointer_camera||")
setup_grab_pointer_camera() { :; }
mouse_sweep() {  # steps
    local i
    for i in $(seq 1 "$1"); do xdotool mousemove_relative -- 40 10; sleep 0.05; xdotool mousemove_relative -- -40 -10; sleep 0.05; done
}
scenario_grab_pointer_camera() {
    to_level1 || return
    mouse_sweep 10
    grab_start pointer 3 || return
    mouse_sweep 10
    xdotool mousemove 100 100
    grab_end
    xdotool mousemove 900 700
    mouse_sweep 10
    shot after
    note+=" $(restarts) level starts"
    leave_level
}
# The keyboard taken while D is held in the menu and D let go during the
# grab: one move to the next stop ("STARTE animation" once). Held for ever,
# D would start a move every 250 frames (12 s at 20 frames a second); 30 s
# after the grab there must still be one. A picture then (menu.png).
all_cases+=("grab_menu_d|grab_menu_d||")
setup_grab_menu_d() { check_fn=check_one_menu_move; }
menu_moves=""
scenario_grab_menu_d() {
    to_menu || return
    xdotool keydown d
    sleep 0.3
    grab_start keyboard 2 || { xdotool keyup d; return; }
    sleep 0.3
    xdotool keyup d
    grab_end
    sleep 30
    shot menu
    menu_moves=$(grep -c "STARTE animation" "$console")
    note+=" $menu_moves moves between stops"
}
check_one_menu_move() {
    local held=0
    [ "$menu_moves" = 1 ] || held=1
    menu_moves=""
    return $held
}
# Escape pressed while another program holds the keyboard and held on
# after the grab: the server's key repeat brings it to the game once the
# grab ends, and the game ends with 0 (as for Escape held in play).
all_cases+=("grab_escape_level|grab_escape_level||")
setup_grab_escape_level() { :; }
scenario_grab_escape_level() {
    to_level1 || return
    grab_start keyboard 2 || return
    sleep 0.5
    xdotool keydown Escape
    grab_end
    local t0
    t0=$(now_ms)
    finish 5
    xdotool keyup Escape
    note+=" ended $(($(now_ms) - t0)) ms after the grab"
}
