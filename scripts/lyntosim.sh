#!/usr/bin/env bash
# Runs the simulated adapter's control tool against a spidemo.exe started by
# ./run.sh: lyntosim.sh plug | unplug | status | fail <call> [N] | --help
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$root/build/win32/lyntosim.exe" "$@"
