#!/bin/bash
# A few cases of the hostile round (bench/hostile) as a test: a picture that
# claims 65535 x 1 pixels on 100 bytes, a level mesh of a 50,000-triangle
# fan, "cooked.bin" a folder, a sound whose data claims 4 GB, a shader that
# is a link loop, a model reader program that exits at once. Each must hold:
# one line naming the file (or the program), no crash, no flood, the game
# goes on (the reader case: models read in the game, level 1 plays). Then the
# process's own: stdout closed, the console into `head -n 1`, a file-size
# limit of 16 KiB through a level start, the game started from a repository's
# root by its full path, and a game with no run-time tree anywhere (one line,
# exit 1); the game under an address-space limit of 1000 MiB, in which it
# plays level 1 (its per-thread heaps capped). Then signals: SIGTERM the
# moment a level start writes its new file of "cooked.bin" (the game ends by
# it and leaves nothing of the file), and a game started with SIGCHLD ignored
# whose reader program exits at once (the line still says how it ended). Last
# R held in level 1 and let go while another program holds the keyboard: the
# restarts stop (at most 2 in the 10 s after the grab). The
# whole round runs from bench/hostile.
# Usage: hostile_round_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
set -u
binary=$1 data=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
number=140
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
here=$(dirname "$(realpath "$0")")
cases=(pic_65535x1_intropic mesh_fan50k_l1 cooked_folder wav_ffffffff_menu shader_linkloop_simple_frag
       reader_exit0 no_tree stdout_closed stdout_head from_repo_root fsize_16k as_1000
       cook_TERM reader_exit0_sigchld_ignored grab_r_level)
"$here/../../bench/hostile/hostile_round.sh" "$binary" "$data" "$out" "$number" "${cases[@]}"
results="$out/results.tsv"
[ -f "$results" ] || { echo "no results"; exit 1; }
cat "$results"
ran=$(($(wc -l <"$results") - 1))
held=$(awk -F'\t' 'NR > 1 && $2 == "yes"' "$results" | wc -l)
echo "$held of $ran cases held"
status=0
[ "$ran" -eq "${#cases[@]}" ] && [ "$held" -eq "$ran" ] || status=1
# The line each case must print, and how often at most: once for each time
# the file is read (the fragment shader serves two programs); a level refused
# once for one press of its key.
while IFS='|' read -r name most line; do
    count=$(grep -cF -- "$line" "$out/$name/console.log" 2>/dev/null)
    [ "${count:-0}" -ge 1 ] && [ "${count:-0}" -le "$most" ] ||
        { echo "$name: '$line' printed ${count:-0} times, wanted 1 to $most"; status=1; }
done <<'LINES'
pic_65535x1_intropic|2|Could not load picture Common\intropic.tga: TGA picture of 65535 x 1
mesh_fan50k_l1|1|Level mesh Common\Map01\testK.fbx refused (too costly to prepare
cooked_folder|2|Could not cook the level mesh through cooked.bin (Is a directory)
wav_ffffffff_menu|2|Failed to load Media\menu.wav
shader_linkloop_simple_frag|2|cannot read fragment shader "simple_shader.frag"
no_tree|1|No run-time tree (shader sources and the folder Common) in
from_repo_root|1|_from_repo_root.root/build/data (the working directory holds none)
fsize_16k|1|Could not cook the level mesh through cooked.bin (File too large): building it from memory
reader_exit0|1|quorvane_fbx_reader exited with status 0 when started): reading models in the game process
reader_exit0_sigchld_ignored|1|quorvane_fbx_reader exited with status 0 when started): reading models in the game process
LINES
exit $status
