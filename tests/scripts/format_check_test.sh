#!/usr/bin/env bash
# scripts/format.sh --check however the tree came: a git work tree (what git
# tracks), a copy without git history (an unpacked archive, also one unpacked
# inside another repository's work tree), build trees left out; and a tree in
# which it finds no source fails, saying why. Each case is a small project of
# its own: the script, the formatting rules and a few sources.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/common/required_tools.sh"
require_tools format_check_test clang-format git || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

misformatted='int   spoilt( ){return 1;}'

# A project copy: two of the project's own sources (formatted), and build
# trees with misformatted generated sources that are nobody's to format.
make_tree() {  # folder
    local t=$1
    mkdir -p "$t/scripts" "$t/src/platform/paths" "$t/tests/platform/paths" "$t/tools" "$t/bench"
    cp "$root/scripts/format.sh" "$t/scripts/"
    cp "$root/.clang-format" "$t/"
    cp "$root/src/platform/paths/paths.h" "$t/src/platform/paths/"
    cp "$root/tests/platform/paths/paths_test.cpp" "$t/tests/platform/paths/"
    mkdir -p "$t/build/gen" "$t/tools/build-release/gen" "$t/bench/out/gen"
    echo "$misformatted" >"$t/build/gen/made.cpp"
    echo "$misformatted" >"$t/tools/build-release/gen/made.h"
    : >"$t/bench/out/CMakeCache.txt"
    echo "$misformatted" >"$t/bench/out/gen/made.cpp"
}
make_git() {  # folder: the copy as a git work tree, every file tracked but the build trees
    git -C "$1" init -q
    printf 'build*/\nbench/out/\n' >"$1/.gitignore"
    git -C "$1" add -A
}

# name | how the tree is made | file spoilt ("" none) | exit wanted | line wanted
cases='
archive formatted|copy||0|format.sh: 2 files formatted (found through the source folders (not a git work tree))
archive misformatted source|copy|src/platform/paths/spoilt.cpp|1|Not formatted (run scripts/format.sh): src/platform/paths/spoilt.cpp
archive misformatted header in tests|copy|tests/spoilt.h|1|Not formatted (run scripts/format.sh): tests/spoilt.h
archive inside another work tree|nested|bench/spoilt.cpp|1|Not formatted (run scripts/format.sh): bench/spoilt.cpp
git work tree formatted|git||0|format.sh: 2 files formatted (found through git ls-files)
git work tree misformatted tracked|git tracked|src/spoilt.cpp|1|Not formatted (run scripts/format.sh): src/spoilt.cpp
git work tree misformatted untracked|git|src/scratch.cpp|0|format.sh: 2 files formatted (found through git ls-files)
no source folders|bare||1|format.sh: none of the source folders (src tests tools bench) is in
source folders without sources|empty||1|format.sh: no .cpp or .h file found through the source folders (not a git work tree) in
'
n=0
while IFS='|' read -r name how spoilt want_exit want_line; do
    [ -n "$name" ] || continue
    n=$((n + 1))
    case_dir=$work/$n
    tree=$case_dir/quorvane
    mkdir -p "$case_dir"
    case $how in
    copy | git*) make_tree "$tree" ;;
    nested)
        git -C "$case_dir" init -q
        make_tree "$tree"
        ;;
    bare)
        mkdir -p "$tree/scripts"
        cp "$root/scripts/format.sh" "$tree/scripts/"
        ;;
    empty)
        make_tree "$tree"
        find "$tree/src" "$tree/tests" -type f -delete
        ;;
    esac
    [ "${how%% *}" = git ] && make_git "$tree"
    if [ -n "$spoilt" ]; then
        mkdir -p "$(dirname "$tree/$spoilt")"
        echo "$misformatted" >"$tree/$spoilt"
        [ "$how" = "git tracked" ] && git -C "$tree" add "$spoilt"
    fi
    output=$("$tree/scripts/format.sh" --check 2>&1)
    code=$?
    if [ "$code" != "$want_exit" ] || ! grep -qF -- "$want_line" <<<"$output"; then
        echo "FAIL: $name: exit $code, wanted $want_exit, with the line '$want_line'; it printed:"
        echo "$output"
        status=1
    else
        echo "ok: $name"
    fi
done <<<"$cases"
[ "$n" -eq 9 ] || { echo "FAIL: $n cases ran, 9 wanted"; status=1; }
exit $status
