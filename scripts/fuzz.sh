#!/usr/bin/env bash
# Fuzzes every reader of outside data with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   scripts/fuzz.sh [seconds per target (600)] [targets at once (3)] [target...]
# Needs clang with libFuzzer (Debian 12: clang-14, libclang-rt-14-dev) and a
# built build/ tree, whose run-time tree build/data seeds the corpora.
# Builds build-fuzz/, runs every target (or the ones named) from its
# committed corpus plus the seeds, leaves logs and findings in
# build-fuzz/fuzzing/, and merges what the runs found into the committed,
# minimised corpus tests/fuzz/corpus/<target>.
#
# fbx_model_in_process is fbx_model reading with Assimp in the fuzzing
# process, so that coverage reaches our code behind Assimp; it keeps going
# after a crash, and crashes inside Assimp are expected there (the reader
# process contains them): triage its findings by their stacks.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
parallel=${2:-3}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fbx_model fbx_model_in_process fbx_scene_bytes wav tga
                                     raw_texture cooked)
[ -d build/data ] || { echo "build/ first: its run-time tree seeds the corpora"; exit 1; }

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_SANITIZE=ON \
    -DQV_BUILD_BENCH=OFF -DQV_BUILD_GAME=OFF >/dev/null
binaries=()
for target in "${targets[@]}"; do binaries+=("fuzz_${target%_in_process}"); done
cmake --build build-fuzz -j"$parallel" --target "${binaries[@]}" fuzz_make_seeds >/dev/null

work=$PWD/build-fuzz/fuzzing
rm -rf "$work/seeds"
build-fuzz/tests/fuzz/fuzz_make_seeds build/data "$work/seeds"

run_one() {
    local target=$1 binary=fuzz_${1%_in_process} extra=()
    local corpus=tests/fuzz/corpus/${target%_in_process}
    rm -rf "$work/findings/$target"
    mkdir -p "$work/corpus/$target" "$work/findings/$target" "$corpus"
    # Assimp takes milliseconds over a model of 100 KB: keep model inputs
    # small, so that mutations get many tries (the small seeds survive whole).
    case $target in fbx_model*) extra=(-max_len=16384) ;; esac
    [ "$target" = fbx_model_in_process ] && extra+=(-fork=1 -ignore_crashes=1)
    (cd build/data && QV_FUZZ_FBX_IN_PROCESS=$([ "$target" = fbx_model_in_process ] && echo 1 || echo 0) \
        ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/../../tests/models/lsan.supp \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0 \
        "../../build-fuzz/tests/fuzz/$binary" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/findings/$target/" "${extra[@]}" \
        "$work/corpus/$target" "../../$corpus" "$work/seeds/${target%_in_process}" \
        >"$work/$target.log" 2>&1) || true
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$work/$target.log" | tail -n 1)" \
         "findings: $(ls "$work/findings/$target" | wc -l)"
}
export -f run_one
export work seconds
mkdir -p "$work"
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

# Keep the committed corpora small: a minimal set with the coverage of the
# old corpus and of everything the runs found.
# Inputs over 16 KB stay out (a few seeds of real models and textures), but
# for the hand-made edge inputs ("edge_*"), which are kept as they are: a
# whole texture, a run-length packet that runs past the picture; coverage
# alone does not keep such data.
for target in "${targets[@]}"; do
    base=${target%_in_process}
    corpus=tests/fuzz/corpus/$base
    fresh=$work/merged/$base
    small=$work/small/$base
    rm -rf "$fresh" "$small" && mkdir -p "$fresh" "$small"
    find "$corpus" "$work/corpus/$target" -type f -size -16385c ! -name 'edge_*' -exec cp {} "$small/" \;
    # fbx_model merges reading in process: coverage behind Assimp counts.
    QV_FUZZ_FBX_IN_PROCESS=$([ "$base" = fbx_model ] && echo 1 || echo 0) build-fuzz/tests/fuzz/fuzz_$base -merge=1 \
        -artifact_prefix="$work/findings/$target/" "$fresh" "$small" \
        >"$work/$target.merge.log" 2>&1 || { echo "$target: merge failed, see $work/$target.merge.log"; continue; }
    find "$corpus" -name 'edge_*' -exec cp {} "$fresh/" \;
    rm -rf "$corpus" && mv "$fresh" "$corpus"
    echo "$target: corpus $(ls "$corpus" | wc -l) files, $(du -sh "$corpus" | cut -f1)"
done
