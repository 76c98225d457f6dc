#!/usr/bin/env bash
# Runs a Windows program under wine in the project's own prefix (build/wineprefix),
# creating the prefix on first use and, when no display is set, on the tree's
# shared Xvfb (see wine-display.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
"$root/scripts/wine-prefix.sh"
if [ -z "${DISPLAY:-}" ]; then
  DISPLAY="$("$root/scripts/wine-display.sh")"
  export DISPLAY
fi
# The first program of a wine session starts its background services, which
# inherit that program's output: under CTest they would keep the test's pipe
# open long after it ended. Start the session, if need be, with no pipes.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
exec wine "$@"
