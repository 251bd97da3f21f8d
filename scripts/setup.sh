#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds
# into build/:
#   setup.sh             the game, its run-time tree, the tests and benchmarks
#   setup.sh --game      only the game and its run-time tree (what play.sh needs)
#   setup.sh --sanitize  everything, plus a second tree build-asan/ with the
#                        tests under AddressSanitizer + UBSan, and a third,
#                        build-release/, with the game and the readers of
#                        outside data optimised as a Release build (-O3)
#   setup.sh --list      prints the packages that setup.sh and --sanitize make
#                        sure of, one a line, and does nothing else
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  libglfw3-dev libglew-dev libglm-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev
  libbullet-dev libassimp-dev libopenal-dev libopenal1
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
)
# The tests' run also checks the sources' formatting; the tests' scripts call
# these beyond Debian's Essential packages (which programs, for what:
# tests/common/required_tools.sh).
[ "${1:-}" = "--game" ] || packages+=(clang-format git time python3 procps mawk mount)
# setup.sh --list: the packages it makes sure of, one a line; nothing else.
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup.sh: sudo is not installed (package sudo); run it as root"; exit 1; }
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
# The test run (--sanitize) builds with warnings as errors; the game alone does not.
werror=()
[ "${1:-}" = "--sanitize" ] && werror=(-DQV_WERROR=ON)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}"
if [ "${1:-}" = "--game" ]; then
  cmake --build build -j"$jobs" --target quorvane runtime_data
  exit 0
fi
cmake --build build -j"$jobs"

if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF "${werror[@]}"
  cmake --build build-asan -j"$jobs"
  # Some warnings come only with -O3's inlining (-Warray-bounds, for one):
  # the game, its reader program and every fuzz target built as a Release
  # build, warnings as errors, so that such a Release build stays buildable.
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=OFF "${werror[@]}"
  cmake --build build-release -j"$jobs" --target quorvane quorvane_fbx_reader fuzz_targets
fi
