#!/bin/bash
# Peak memory and start-up time of the real game when its TGA files are
# hostile. Each case runs the game in its own copy of the run-time tree (a
# plain copy, never hard links: the game writes "cooked.bin" there) with one
# change, until the intro has loaded its models (the console shows the
# crate's normal map for the second time) or a time or memory limit is hit.
# It prints one line per case: the game's peak resident memory (VmHWM), the
# seconds until the intro's models were loaded, and how it ended.
#
# Cases:
#   plain            the tree as generated
#   spellings500     Common\sticky.fbx names one 3 MB TGA under 500 spellings
#   rle_texture      Common\sticky.fbx names a 4 MB run-length TGA of 16384 x 16384
#   rle_picture      Common\lvl1.tga (a level's loading picture) is that file
#   zero_picture     Common\lvl1.tga is a link to /dev/zero
#   sparse_picture   Common\lvl1.tga is a 40 GB sparse file
#   fifo_picture     Common\lvl1.tga is a named pipe
#
# Usage: bench_tga_memory.sh QUORVANE_BINARY DATA_DIR WORK_DIR [CASE...]
# Environment: XVFB_FIRST / XVFB_LAST, the virtual display numbers to try
# (default 270 to 300); LIMIT_SECONDS (120) and LIMIT_MIB (3072), after
# which a case is stopped.
set -u

[ $# -ge 3 ] || { echo "usage: $0 QUORVANE_BINARY DATA_DIR WORK_DIR [CASE...]"; exit 2; }
binary=$(realpath "$1")
data_dir=$(realpath "$2")
work=$(realpath -m "$3")
shift 3
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(plain spellings500 rle_texture rle_picture zero_picture sparse_picture fifo_picture)
limit_seconds=${LIMIT_SECONDS:-120}
limit_kib=$((${LIMIT_MIB:-3072} * 1024))
mkdir -p "$work"

source "$(dirname "$0")/../../tests/common/required_tools.sh"
require_tools bench_tga_memory Xvfb awk || exit 1
source "$(dirname "$0")/../../tests/common/xvfb_session.sh"
start_xvfb "${XVFB_FIRST:-270}" "${XVFB_LAST:-300}" || { echo "no free X display"; exit 1; }

# A grey run-length TGA (type 11) of side x side pixels in full runs of 128:
# two bytes a packet, so 16384 x 16384 takes 4 MiB.
rle_tga() {  # path, side
    perl -e 'my ($path, $side) = @ARGV; open(my $f, ">:raw", $path) or die;
             print $f pack("CCCvvCvvvvCC", 0, 0, 11, 0, 0, 0, 0, 0, $side, $side, 8, 0);
             my $packets = $side * $side / 128; my $chunk = "\xFF\x40" x 65536;
             while ($packets >= 65536) { print $f $chunk; $packets -= 65536 }
             print $f "\xFF\x40" x $packets; close $f' "$1" "$2"
}

# An ASCII FBX 7.4 model of one triangle per texture name, each triangle
# with its own material whose diffuse colour names one of the files.
textured_fbx() {  # path, file name...
    perl -e 'my $path = shift; my @names = @ARGV; my $n = scalar @names;
        open(my $f, ">", $path) or die;
        print $f "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n";
        print $f "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n";
        print $f "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\nObjects:  {\n";
        my (@v, @p, @m);
        for my $t (0 .. $n - 1) {
            my $x = $t * 0.01; push @v, ($x, 0, 0, $x + 0.01, 0, 0, $x, 0.01, 0);
            push @p, (3 * $t, 3 * $t + 1, -(3 * $t + 2) - 1); push @m, $t;
        }
        printf $f "\tGeometry: 10, \"Geometry::g\", \"Mesh\" {\n\t\tVertices: *%d {\n\t\t\ta: %s\n\t\t}\n", scalar @v, join(",", @v);
        printf $f "\t\tPolygonVertexIndex: *%d {\n\t\t\ta: %s\n\t\t}\n\t\tGeometryVersion: 124\n", scalar @p, join(",", @p);
        print $f "\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"\"\n\t\t\tMappingInformationType: \"ByPolygon\"\n";
        printf $f "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tMaterials: *%d {\n\t\t\t\ta: %s\n\t\t\t}\n\t\t}\n", scalar @m, join(",", @m);
        print $f "\t\tLayer: 0 {\n\t\t\tVersion: 100\n\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t}\n\t}\n";
        print $f "\tModel: 11, \"Model::ball\", \"Mesh\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n\t\t}\n\t}\n";
        for my $t (0 .. $n - 1) {
            my ($mat, $tex) = (1000 + $t, 100000 + $t);
            print $f "\tMaterial: $mat, \"Material::m$t\", \"\" {\n\t\tVersion: 102\n\t\tShadingModel: \"lambert\"\n\t\tProperties70:  {\n\t\t}\n\t}\n";
            print $f "\tTexture: $tex, \"Texture::t$t\", \"\" {\n\t\tType: \"TextureVideoClip\"\n\t\tVersion: 202\n";
            print $f "\t\tTextureName: \"Texture::t$t\"\n\t\tFileName: \"$names[$t]\"\n\t\tRelativeFilename: \"$names[$t]\"\n\t}\n";
        }
        print $f "}\nConnections:  {\n\tC: \"OO\",10,11\n\tC: \"OO\",11,0\n";
        for my $t (0 .. $n - 1) {
            my ($mat, $tex) = (1000 + $t, 100000 + $t);
            print $f "\tC: \"OO\",$mat,11\n\tC: \"OP\",$tex,$mat,\"DiffuseColor\"\n";
        }
        print $f "}\n"; close $f' "$@"
}

# 500 spellings of Common/shared.tga: "Common/./././shared.tga" and the like.
spellings() {  # count
    local i dots
    for ((i = 0; i < $1; i++)); do
        dots=""
        for ((d = 0; d < i; d++)); do dots+="./"; done
        echo "Common/${dots}shared.tga"
    done
}

prepare() {  # case, tree
    local tree=$2
    case $1 in
        plain) ;;
        spellings500)
            cp "$tree/Common/intropic.tga" "$tree/Common/shared.tga"
            mapfile -t names < <(spellings 500)
            textured_fbx "$tree/Common/sticky.fbx" "${names[@]}" ;;
        rle_texture)
            rle_tga "$tree/Common/big.tga" 16384
            textured_fbx "$tree/Common/sticky.fbx" "Common/big.tga" ;;
        rle_picture) rle_tga "$tree/Common/lvl1.tga" 16384 ;;
        zero_picture) rm -f "$tree/Common/lvl1.tga" && ln -s /dev/zero "$tree/Common/lvl1.tga" ;;
        sparse_picture) rm -f "$tree/Common/lvl1.tga" && truncate -s 40G "$tree/Common/lvl1.tga" ;;
        fifo_picture) rm -f "$tree/Common/lvl1.tga" && mkfifo "$tree/Common/lvl1.tga" ;;
        *) echo "unknown case $1"; return 1 ;;
    esac
}

run_case() {  # case
    local tree=$work/$1 console=$work/$1.log start now peak=0 rss ended=""
    rm -rf "$tree"
    cp -r "$data_dir" "$tree"
    prepare "$1" "$tree" || return 1
    (cd "$tree" && ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 exec stdbuf -oL -eL "$binary" >"$console" 2>&1) &
    game_pid=$!
    start=$(date +%s.%N)
    while :; do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            ended="game ended"
            break
        fi
        rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status" 2>/dev/null)
        [ -n "$rss" ] && peak=$rss
        now=$(date +%s.%N)
        if [ "$(grep -c 'Common.Presse.crushedN.raw' "$console")" -ge 2 ]; then
            ended=$(awk -v a="$start" -v b="$now" 'BEGIN { printf "intro ready at %.1f s", b - a }')
            break
        fi
        if [ "${rss:-0}" -gt "$limit_kib" ]; then
            ended="stopped over the memory limit"
            break
        fi
        if awk -v a="$start" -v b="$now" -v l="$limit_seconds" 'BEGIN { exit !(b - a > l) }'; then
            ended="stopped after $limit_seconds s"
            break
        fi
        sleep 0.1
    done
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
    printf '%-15s peak %6d MiB  %s\n' "$1" $((peak / 1024)) "$ended"
    grep -iE 'tga|picture|texture.*(refus|budget|large)' "$console" | grep -v 'Loading Texture' | sort | uniq -c |
        sed 's/^/    console: /' | head -n 5
    rm -rf "$tree"
}

for c in "${cases[@]}"; do run_case "$c"; done
