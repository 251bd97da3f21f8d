#!/usr/bin/env bash
# Sets up and builds everything (scripts/setup.sh), then starts the game in
# its run-time tree; under a virtual display when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cd build/data
game=../src/core/quorvane
if [ -n "${DISPLAY:-}" ]; then
  exec "$game"
fi
echo "No display: running in a virtual display (Xvfb)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$game"
