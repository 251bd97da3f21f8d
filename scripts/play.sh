#!/usr/bin/env bash
# Sets up and builds the game and its run-time tree (scripts/setup.sh --game),
# then starts it in that tree; under a virtual display when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --game
cd build/data
game=../src/core/quorvane
if [ -n "${DISPLAY:-}" ]; then
  exec "$game"
fi

# No display: the window lives in a virtual X display that nobody can see.
# Tell the player how to look at it and how to stop it, then start the game
# inside it. xvfb-run picks a free display and removes it again on exit.
# shellcheck disable=SC2016  # expanded inside the virtual display, not here
announce='
echo
echo "No display here: the game runs in a virtual display ($DISPLAY), so its window is invisible."
echo "  Look at it:   DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY import -window root quorvane.png"
echo "                (a screenshot of the whole virtual display, from another terminal)"
if command -v x11vnc >/dev/null 2>&1; then
  echo "  Watch it:     x11vnc -display $DISPLAY -auth $XAUTHORITY -localhost -viewonly -once"
  echo "                then point a VNC viewer at localhost:5900"
else
  echo "  Watch it:     install x11vnc (apt-get install x11vnc), run play.sh again and follow this line"
fi
echo "  Play it:      keys reach the window with xdotool, e.g. DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY xdotool key Return"
echo "  Stop it:      Ctrl-C here (the virtual display is removed with the game)"
echo
exec "$0"
'
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$announce" "$game"
