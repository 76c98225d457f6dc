#!/usr/bin/env bash
# Runs the simulated adapter's control tool against a spidemo.exe started by
# ./run.sh (every program on the channel, see README):
#   lyntosim.sh plug | unplug | status | fail <call> [N] | burst N | trace FILE|off | --help
set -euo pipefail
# shellcheck source=lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"
# shellcheck source=lib/settings.sh
source "$root/scripts/lib/settings.sh"
# The same settings as the run.sh it controls: a mistyped one is named here
# rather than taken as if it were in force.
sim_settings_valid >/dev/null || exit 1
wine_check_display || exit 1
exec wine "$root/build/win32/lyntosim.exe" "$@"
