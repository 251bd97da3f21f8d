#!/usr/bin/env bash
# Formats every C++ source of the project with clang-format (.clang-format):
#   format.sh          rewrites the files in place
#   format.sh --check  changes nothing; lists the files that are not formatted
#                      and fails if there is one (CI runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  unformatted=()
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
  done
  if ((${#unformatted[@]})); then
    echo "Not formatted (run scripts/format.sh): ${unformatted[*]}"
    exit 1
  fi
  echo "format.sh: ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
