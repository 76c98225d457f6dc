#!/usr/bin/env bash
# screenshot.sh <png>
# Starts build/win32/spidemo.exe on the current X display, waits until its
# window has loaded the library (lyntosim answers), saves the window alone to
# <png> and stops the program. Run it inside wine-session.sh, which provides
# the display and stops whatever is left if this is interrupted.
set -euo pipefail
# shellcheck source=lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"
if [ $# -ne 1 ]; then
  echo "usage: $0 <png>" >&2
  exit 2
fi
png="$1"

wine "$root/build/win32/spidemo.exe" >/dev/null 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' EXIT

answered=""
for _ in $(seq 1 60); do
  if wine "$root/build/win32/lyntosim.exe" status >/dev/null 2>&1; then
    answered=1
    break
  fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$answered" ]; then
  echo "spidemo.exe did not come up (lyntosim got no answer)" >&2
  exit 1
fi
# Under wine's virtual desktop each top-level window still has an X window of
# its own, named by its caption and classed by its program.
window=""
for _ in $(seq 1 20); do
  window="$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "KARMOND \*\*[^"]*": ("spidemo.exe".*/\1/p' | head -n 1)"
  [ -n "$window" ] && break
  sleep 0.25
done
if [ -z "$window" ]; then
  echo "no spidemo.exe window on $DISPLAY" >&2
  exit 1
fi
# Let the first paint finish.
sleep 1
import -window "$window" "$png"
