#!/usr/bin/env bash
# stale_display_record_test.sh <lyntosim.exe>
# The record of the tree's shared Xvfb (<prefix>.xvfb.pid, <prefix>.xvfb.display)
# can outlive that Xvfb: after a restart its process id may belong to someone
# else's Xvfb, or to any other process. Such a record is not ours: stop-display.sh
# drops it and stops nothing, and wine-run.sh runs its program on a new Xvfb
# of its own that answers. The decoys (an Xvfb on a display of its own, a
# plain process) are this test's, and must outlive every step.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=script_test_lib.sh
source "$here/script_test_lib.sh"
if [ $# -ne 1 ]; then
  echo "usage: $0 <lyntosim.exe>" >&2
  exit 2
fi
lyntosim="$1"
scratch="$(mktemp -d)"
unset DISPLAY

# The decoys, started before the prefix is set so that they are not the prefix's.
start_own_xvfb
decoy_pid="$own_xvfb_pid" decoy_display="$own_display"
sleep 600 &
plain_pid=$!
# shellcheck disable=SC2034  # read through the case table
dead_display=":$(free_display_number 800)"

export WINEPREFIX="$scratch/wineprefix"
cleanup() {
  "$root/scripts/stop-display.sh" || true
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  kill "$decoy_pid" "$plain_pid" 2>/dev/null || true
  wait "$decoy_pid" "$plain_pid" 2>/dev/null || true
  rm -rf "$scratch" "$WINEPREFIX".*
}
trap cleanup EXIT

record() {
  echo "$1" >"$WINEPREFIX.xvfb.pid"
  echo "$2" >"$WINEPREFIX.xvfb.display"
}

decoys_alive() {
  local name="$1"
  alive "$decoy_pid" || fail "$name: the decoy Xvfb (process $decoy_pid, $decoy_display) was stopped"
  alive "$plain_pid" || fail "$name: the decoy process $plain_pid was stopped"
}

# recorded process   recorded display
cases=(
  "decoy_pid dead_display"   # someone else's Xvfb; the display it had is gone
  "plain_pid decoy_display"  # no Xvfb at all; the display is someone else's
  "decoy_pid unused_display" # someone else's Xvfb, and a display no one has
)
# shellcheck disable=SC2034  # read through the case table
unused_display=":$(free_display_number 900)"

for row in "${cases[@]}"; do
  read -r pid_var display_var <<<"$row"
  pid="${!pid_var}" display="${!display_var}"
  name="record $pid_var $display_var"

  # Stopping with a stale record stops nothing and drops the record.
  record "$pid" "$display"
  "$root/scripts/stop-display.sh" || fail "$name: stop-display.sh failed"
  decoys_alive "$name: stop-display.sh"
  [ ! -e "$WINEPREFIX.xvfb.pid" ] || fail "$name: stop-display.sh left the stale record"

  # Running a program with a stale record: a new display of our own.
  record "$pid" "$display"
  status=0
  help="$("$root/scripts/wine-run.sh" "$lyntosim" --help 2>&1)" || status=$?
  [ "$status" -eq 0 ] || fail "$name: wine-run.sh exit status $status: $help"
  [ -n "$help" ] || fail "$name: wine-run.sh printed nothing"
  new_pid="$(cat "$WINEPREFIX.xvfb.pid" 2>/dev/null || true)"
  new_display="$(cat "$WINEPREFIX.xvfb.display" 2>/dev/null || true)"
  if [ "$new_pid" = "$pid" ] || [ "$new_display" = "$display" ] || [ "$new_display" = "$decoy_display" ]; then
    fail "$name: the record still names process $new_pid, $new_display"
  fi
  xdpyinfo -display "$new_display" >/dev/null 2>&1 || fail "$name: $new_display does not answer"
  decoys_alive "$name: wine-run.sh"

  # And stopping it stops the new one only.
  "$root/scripts/stop-display.sh" || fail "$name: stop-display.sh failed"
  [ -z "$new_pid" ] || wait_gone "$new_pid" || fail "$name: the new Xvfb $new_pid still runs"
  decoys_alive "$name: stop-display.sh after the run"
  echo "$name: dropped; ran on $new_display (Xvfb $new_pid), decoys untouched"
done

echo "${#cases[@]} cases, $failures failed"
[ "$failures" -eq 0 ]
