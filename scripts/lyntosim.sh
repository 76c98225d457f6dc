#!/usr/bin/env bash
# Runs the simulated adapter's control tool against a spidemo.exe started by
# ./run.sh (every program on the channel, see README):
#   lyntosim.sh plug | unplug | status | fail <call> [N] | burst N | trace FILE|off | --help
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
exec wine "$root/build/win32/lyntosim.exe" "$@"
