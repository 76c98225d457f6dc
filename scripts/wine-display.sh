#!/usr/bin/env bash
# Prints an X display for wine programs of this tree. All of them share one
# wineserver, whose desktop lives on one display, so they share one Xvfb too:
# started on first use and reused while it runs, until scripts/stop-display.sh
# (or a wine-session.sh that started it) stops it.
#   wine-display.sh         print the display, starting Xvfb if none runs
#   wine-display.sh --pid   print the running Xvfb's process id; status 1 if none
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

running_pid() {
  local pid
  pid="$(cat "$xvfb_pid_file" 2>/dev/null)" || return 1
  # The comm check keeps a reused process id from passing for the display.
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] &&
    [ -s "$xvfb_display_file" ] || return 1
  echo "$pid"
}

case "${1:-}" in
  "") ;;
  --pid) running_pid; exit ;;
  *) echo "usage: $0 [--pid]" >&2; exit 2 ;;
esac

mkdir -p "$(dirname "$WINEPREFIX")"
exec 8>"$WINEPREFIX.xvfb.lock"
flock 8
if running_pid >/dev/null; then
  cat "$xvfb_display_file"
  exit 0
fi
# A wineserver still running from before drew its desktop on a display that is
# gone; its programs would fail on the new one, so it goes too.
wineserver -k 2>/dev/null || true
fifo="$(mktemp -u)"
mkfifo "$fifo"
# -displayfd picks a free display number and writes it when the server is ready.
# Its own session keeps a Ctrl-C meant for one caller from ending the display
# that the others share.
setsid Xvfb -displayfd 6 -screen 0 1280x1024x24 -nolisten tcp 6>"$fifo" 8>&- >/dev/null 2>&1 </dev/null &
pid=$!
read -r number <"$fifo"
rm -f "$fifo"
echo "$pid" >"$xvfb_pid_file"
echo ":$number" >"$xvfb_display_file"
echo ":$number"
