#!/usr/bin/env bash
# wine-session.sh <command> [args...]
# Runs a command that starts wine programs of this tree (ctest, a screenshot)
# with the project's prefix, an X display and one warm wineserver, and stops
# what it started when the command ends or the session is interrupted: the
# command's process group, the wineserver (wineserver -k ends every wine
# program of the prefix with it) and Xvfb, each only if this session started
# it, each by its process id. Exits with the command's status.
set -euo pipefail
# shellcheck source=lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"
# shellcheck source=lib/process-guard.sh
source "$root/scripts/lib/process-guard.sh"

wineserver_pid=""
xvfb_pid=""
guard_cleanup() {
  if [ -n "$wineserver_pid" ]; then
    wineserver -k 2>/dev/null || true
    kill -TERM "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    xvfb_stop_shared "$xvfb_pid"
  fi
}

if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi

wine_check_display || exit 1
wine_prefix_ready
if [ -z "${DISPLAY:-}" ]; then
  # The tree's shared Xvfb; stopped at the end only if this session started it.
  before="$(xvfb_recorded_pid)" || before=""
  wine_use_display
  after="$(xvfb_recorded_pid)" || after=""
  [ "$after" = "$before" ] || xvfb_pid="$after"
fi

# A wineserver of our own in the foreground of a background job, so its id is
# known; if one already serves the prefix, this one exits at once (status 2)
# and the running one is left alone. In a process group of its own: a signal
# to this script's group must not end it before it has ended its programs.
set -m
wineserver -f -p 120 </dev/null >/dev/null 2>&1 &
wineserver_pid=$!
set +m
for _ in $(seq 1 10); do
  if ! kill -0 "$wineserver_pid" 2>/dev/null; then
    wait "$wineserver_pid" 2>/dev/null || true
    wineserver_pid=""
    break
  fi
  sleep 0.1
done
wine_start_services

guarded "$@"
