#!/usr/bin/env bash
# Prints an X display for wine programs of this tree. All of them share one
# wineserver, whose desktop lives on one display, so they share one Xvfb too:
# started on first use, reused while it runs (build/xvfb.pid, build/xvfb.display).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
state="$root/build"
mkdir -p "$state"
exec 8>"$state/xvfb.lock"
flock 8
if [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null &&
   [ -s "$state/xvfb.display" ]; then
  cat "$state/xvfb.display"
  exit 0
fi
# A wineserver still running from before drew its desktop on a display that is
# gone; its programs would fail on the new one, so it goes too.
wineserver -k 2>/dev/null || true
fifo="$(mktemp -u)"
mkfifo "$fifo"
# -displayfd picks a free display number and writes it when the server is ready.
setsid Xvfb -displayfd 6 -screen 0 1280x1024x24 -nolisten tcp 6>"$fifo" 8>&- >/dev/null 2>&1 </dev/null &
pid=$!
read -r number <"$fifo"
rm -f "$fifo"
echo "$pid" >"$state/xvfb.pid"
echo ":$number" >"$state/xvfb.display"
echo ":$number"
