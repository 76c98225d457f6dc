#!/usr/bin/env bash
# Stops this tree's shared Xvfb (see wine-display.sh), which `ctest --preset
# win32` and scripts/wine-run.sh start on first use and leave running for the
# next run, and the prefix's wineserver with every wine program drawing on it.
#   stop-display.sh          stop both, if running
#   stop-display.sh <pid>    stop the Xvfb only if it is that process
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

pid="$("$root/scripts/wine-display.sh" --pid)" || exit 0
if [ $# -gt 0 ]; then
  [ "$1" = "$pid" ] || exit 0
else
  wineserver -k 2>/dev/null || true
fi
kill -TERM "$pid" 2>/dev/null || true
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
rm -f "$xvfb_pid_file" "$xvfb_display_file"
