#!/usr/bin/env bash
# Runs a Windows program under wine in the project's own prefix (build/wineprefix),
# creating the prefix on first use and providing an X display when none is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
"$root/cmake/wine-prefix.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
fi
exec wine "$@"
