#!/bin/bash
# A few cases of the hostile round (bench/hostile) as a test: a picture that
# claims 65535 x 1 pixels on 100 bytes, a level mesh of a 50,000-triangle
# fan, "cooked.bin" a folder, a sound whose data claims 4 GB, a shader that
# is a link loop, a model reader program that exits at once. Each must hold:
# one line naming the file (or the program), no crash, no flood, the game
# goes on (the reader case: models read in the game, level 1 plays). The
# whole round runs from bench/hostile.
# Usage: hostile_round_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
set -u
binary=$1 data=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
number=140
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
here=$(dirname "$(realpath "$0")")
"$here/../../bench/hostile/hostile_round.sh" "$binary" "$data" "$out" "$number" \
    pic_65535x1_intropic mesh_fan50k_l1 cooked_folder wav_ffffffff_menu shader_linkloop_simple_frag reader_exit0
results="$out/results.tsv"
[ -f "$results" ] || { echo "no results"; exit 1; }
cat "$results"
cases=$(($(wc -l <"$results") - 1))
held=$(awk -F'\t' 'NR > 1 && $2 == "yes"' "$results" | wc -l)
echo "$held of $cases cases held"
status=0
[ "$cases" -eq 6 ] && [ "$held" -eq "$cases" ] || status=1
# The line each case must print (once for each time the file is read: the
# fragment shader serves two programs, and a level key still held when the
# refused level returns to the menu starts it again).
while IFS='|' read -r name line; do
    count=$(grep -cF -- "$line" "$out/$name/console.log" 2>/dev/null)
    [ "${count:-0}" -ge 1 ] && [ "${count:-0}" -le 2 ] ||
        { echo "$name: '$line' printed ${count:-0} times, wanted once or twice"; status=1; }
done <<'LINES'
pic_65535x1_intropic|Could not load picture Common\intropic.tga: TGA picture of 65535 x 1
mesh_fan50k_l1|Level mesh Common\Map01\testK.fbx refused (too costly to prepare
cooked_folder|Could not cook the level mesh through cooked.bin (Is a directory)
wav_ffffffff_menu|Failed to load Media\menu.wav
shader_linkloop_simple_frag|cannot read fragment shader "simple_shader.frag"
reader_exit0|quorvane_fbx_reader exited with status 0 when started): reading models in the game process
LINES
exit $status
