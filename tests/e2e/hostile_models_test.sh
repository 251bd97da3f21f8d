#!/bin/bash
# The real game with hostile model files in place of its own: the start-up
# quad and the models the intro loads are replaced, one each, by the saved
# fuzzing inputs that once ended the game (crashes and aborts inside Assimp,
# a node chain deeper than our walks allowed, an error text with control
# characters, a file that asks for gigabytes); so are a scenery model and the
# collision mesh of level 1. Each must cost exactly one printable line; the
# game must reach the menu, start level 1 (which, without its collision
# mesh, goes back to the menu), stay under 1 GB with its reader process, and
# end with code 0 on Escape.
#
# Usage: hostile_models_test.sh QUORVANE_BINARY DATA_DIR HOSTILE_DIR ARTIFACTS_DIR
set -u

binary=$1
data_dir=$(realpath "$2")
hostile_dir=$(realpath "$3")
artifacts=$4
mkdir -p "$artifacts"
console="$artifacts/hostile_console.log"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# ---- A copy of the run-time tree made of links, with the models replaced.
source "$(dirname "$0")/../common/required_tools.sh"
require_tools e2e_hostile_models Xvfb xdotool || exit 1
tree=$(mktemp -d)
source "$(dirname "$0")/../common/xvfb_session.sh"
trap 'cleanup; rm -rf "$tree"' EXIT
cp -rs "$data_dir/." "$tree/"
rm -f "$tree/cooked.bin"
slots=(Common/planebb.fbx Common/sticky.fbx Common/Gforce.fbx Common/glowv1.fbx Common/gkern.fbx
       Common/Presse/grossePresse.fbx Common/Presse/kleinePresse2.fbx Common/Presse/kleinesRad.fbx
       Common/Presse/waende2.fbx Common/Presse/podest_innen.fbx Common/Presse/pod.fbx Common/Presse/engines.fbx
       Common/Presse/engineoben1.fbx Common/Presse/textlol.fbx Common/Presse/energy.fbx Common/Presse/scheibe.fbx
       Common/Presse/select.fbx Common/Presse/kiste1.fbx Common/Presse/kugel1.fbx)
hostile=("$hostile_dir"/*.fbx)
[ "${#hostile[@]}" -le "${#slots[@]}" ] || { echo "FAIL: more hostile files than model slots"; exit 1; }
replaced=()
# Level 1: its collision mesh and a scenery model, with files already used above.
for pair in "Common/Map01/testK.fbx:fbx_two_cycle_min.fbx" "Common/Map01/sauele.fbx:fbx_cluster_index_out_of_range.fbx"; do
    slot=${pair%%:*}
    rm -f "$tree/$slot"
    cp "$hostile_dir/${pair##*:}" "$tree/$slot"
done
for i in "${!hostile[@]}"; do
    slot=${slots[$i]}
    rm -f "$tree/$slot"
    cp "${hostile[$i]}" "$tree/$slot"
    replaced+=("$slot")
    echo "${slot//\//\\} <- $(basename "${hostile[$i]}")"
done

start_xvfb 150 190 || { echo "FAIL: no free X display"; exit 1; }
cd "$tree" || exit 1
ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 stdbuf -oL -eL "$binary" >"$console" 2>&1 &
game_pid=$!
wait_for_window || fail "no game window"
xdotool mousemove 512 384

# ---- The intro loads its models 12 s in.
wait_for_intro_models "$console" || fail "the intro did not get through its models"

# ---- One printable line for each replaced model, and no other reason line.
for slot in "${replaced[@]}"; do
    game_path=${slot//\//\\}
    count=$(grep -cF "Cannot read model file $game_path: " "$console")
    line=$(grep -F "Cannot read model file $game_path: " "$console" | head -n 1)
    echo "$line"
    [ "$count" -eq 1 ] || fail "$game_path: $count reason lines"
    if LC_ALL=C grep -F "Cannot read model file $game_path: " "$console" | LC_ALL=C grep -q '[[:cntrl:]]'; then
        fail "$game_path: control characters in its line"
    fi
done
reasons=$(grep -c "^Cannot read model file " "$console")
[ "$reasons" -eq "${#replaced[@]}" ] || fail "$reasons reason lines for the ${#replaced[@]} hostile files of the intro"
grep -q "ai_assert\|Assimp" "$console" && fail "Assimp's own text reached the console"

# ---- The game goes on: the menu, level 1 without its collision mesh (back
# to the menu), then memory of the game and its reader.
xdotool key Return
sleep 2
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after the intro"
xdotool key Return
for _ in $(seq 1 200); do
    grep -q "back to the menu" "$console" && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
for game_path in 'Common\Map01\testK.fbx' 'Common\Map01\sauele.fbx'; do
    count=$(grep -cF "Cannot read model file $game_path: " "$console")
    grep -F "Cannot read model file $game_path: " "$console" | head -n 1
    [ "$count" -eq 1 ] || fail "$game_path: $count reason lines"
done
grep -q "back to the menu" "$console" || fail "level 1 without its collision mesh did not go back to the menu"
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the game ended in level 1"
rss_kb=0
for pid in "$game_pid" $(cat "/proc/$game_pid/task/"*/children 2>/dev/null); do
    kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
    rss_kb=$((rss_kb + ${kb:-0}))
done
echo "peak resident memory of the game and its reader: $((rss_kb / 1024)) MB"
[ "$rss_kb" -lt $((1024 * 1024)) ] || fail "more than 1 GB resident"

quit_with_escape
if [ -z "$game_exit_code" ]; then
    fail "game still running 10 s after Escape"
elif [ "$game_exit_code" -ne 0 ]; then
    fail "exit code $game_exit_code after Escape"
fi

if [ "$failures" -ne 0 ]; then
    echo "---- console"
    cat "$console"
    echo "$failures failure(s)"
    exit 1
fi
echo "PASS"
