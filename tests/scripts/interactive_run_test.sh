#!/usr/bin/env bash
# interactive_run_test.sh <spidemo.exe> <lyntosim.exe>
# A newcomer's first run on a desktop: a wine prefix made by this run, a
# display already there (an Xvfb of the test's own), and the program started
# the way `DISPLAY=:N ./run.sh` starts it (scripts/wine-run.sh). Its window
# must sit inside wine's 1024x768 virtual desktop with its caption showing the
# plug state, as on every later run. Then everything is stopped by its id: the
# program, the prefix's wineserver (the prefix is the test's own) and the Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=script_test_lib.sh
source "$here/script_test_lib.sh"
if [ $# -ne 2 ]; then
  echo "usage: $0 <spidemo.exe> <lyntosim.exe>" >&2
  exit 2
fi
spidemo="$1" lyntosim="$2"
scratch="$(mktemp -d)"
# Started before the prefix is set, so that it does not count as the prefix's.
start_own_xvfb
export WINEPREFIX="$scratch/wineprefix"
export LYNTOX_SIM_CHANNEL="interactive-run-$$"
unset LYNTOX_SIM_TARGET LYNTOX_SIM_PLUGGED
app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  if [ -n "$own_xvfb_pid" ]; then
    kill "$own_xvfb_pid" 2>/dev/null || true
    wait "$own_xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch" "$WINEPREFIX".*
}
trap cleanup EXIT

export DISPLAY="$own_display"
"$root/scripts/wine-run.sh" "$spidemo" >/dev/null 2>&1 &
app_pid=$!

up=""
for _ in $(seq 1 300); do
  if wine "$lyntosim" status >/dev/null 2>&1; then
    up=1
    break
  fi
  alive "$app_pid" || break
  sleep 0.2
done
[ -n "$up" ] || fail "spidemo.exe did not come up on $DISPLAY"

# Each top-level window has an X window of its own, named by its caption; in
# a virtual desktop they are children of the desktop's window.
desktop=""
window=""
for _ in $(seq 1 40); do
  desktop="$(xwininfo -root -children |
             sed -n 's/^ *\(0x[0-9a-f]*\) "[^"]*Wine desktop": ("explorer.exe".* 1024x768+.*/\1/p' |
             head -n 1)"
  if [ -n "$desktop" ]; then
    window="$(xwininfo -id "$desktop" -children |
              sed -n 's/^ *0x[0-9a-f]* "\(KARMOND \*\*[^"]*\)": ("spidemo.exe".*/\1/p' | head -n 1)"
  fi
  [ -n "$window" ] && break
  sleep 0.25
done
if [ -z "$desktop" ]; then
  fail "no 1024x768 wine desktop on $DISPLAY; top-level windows: $(xwininfo -root -children |
        grep -o '"[^"]*": ("[^"]*"' | grep -v '"Default IME"' | tr '\n' ' ')"
elif [ -z "$window" ]; then
  fail "no spidemo.exe window with its caption inside wine's desktop"
else
  case "$window" in
    "KARMOND **设备已插上") echo "window inside wine's 1024x768 desktop, caption: $window" ;;
    *) fail "caption \"$window\", expected \"KARMOND **设备已插上\"" ;;
  esac
fi

# Stopped: the program first, then the rest of the test's own prefix.
kill "$app_pid" 2>/dev/null || true
wait_gone "$app_pid" || fail "spidemo.exe (process $app_pid) still running after TERM"
app_pid=""
wineserver -k 2>/dev/null || true
left="$(prefix_processes_after_a_while)"
[ -z "$left" ] || fail "still running in the test's prefix: $left"
alive "$own_xvfb_pid" || fail "the test's Xvfb ended with the program"

echo "interactive first run: $failures failed"
[ "$failures" -eq 0 ]
