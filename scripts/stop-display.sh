#!/usr/bin/env bash
# Stops this tree's shared Xvfb, which `ctest --preset win32` and
# scripts/wine-run.sh start on first use and leave running for the next run,
# and the prefix's wineserver with every wine program drawing on it.
#   stop-display.sh          stop both, if the Xvfb is running
#   stop-display.sh <pid>    stop the Xvfb only if it is that process
# An Xvfb is stopped only if its record proves it is the one started for this
# prefix (scripts/lib/wine.sh); a stale record is dropped.
set -euo pipefail
# shellcheck source=lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"
if [ $# -eq 0 ] && xvfb_recorded_pid >/dev/null; then
  wineserver -k 2>/dev/null || true
fi
xvfb_stop_shared "$@"
