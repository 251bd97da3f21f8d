#!/usr/bin/env bash
# Formats every C++ source of the project with clang-format (.clang-format):
#   format.sh          rewrites the files in place
#   format.sh --check  changes nothing; lists the files that are not formatted
#                      and fails if there is one, or if it finds no source
#                      at all (CI runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed (package clang-format)"; exit 1; }
# The project's own sources: what git tracks where the project is a git work
# tree; otherwise (an unpacked archive, a copy) every .cpp and .h under the
# source folders, build trees left out (a folder named build*, or one that
# holds a CMakeCache.txt).
folders=(src tests tools bench)
if command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  from="git ls-files"
else
  present=()
  for d in "${folders[@]}"; do [ -d "$d" ] && present+=("$d"); done
  ((${#present[@]})) || { echo "format.sh: none of the source folders (${folders[*]}) is in $(pwd -P)"; exit 1; }
  mapfile -t files < <(find "${present[@]}" -type d \( -name 'build*' -o -exec test -e '{}/CMakeCache.txt' \; \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort)
  from="the source folders (not a git work tree)"
fi
((${#files[@]})) || { echo "format.sh: no .cpp or .h file found through $from in $(pwd -P)"; exit 1; }
if [ "${1:-}" = "--check" ]; then
  # One clang-format per file, as many at once as there are cores.
  mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 8 -P "$(nproc)" sh -c 'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
    LC_ALL=C sort)
  if ((${#unformatted[@]})); then
    echo "Not formatted (run scripts/format.sh): ${unformatted[*]}"
    exit 1
  fi
  echo "format.sh: ${#files[@]} files formatted (found through $from)"
else
  clang-format -i "${files[@]}"
fi
