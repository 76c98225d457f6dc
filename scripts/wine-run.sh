#!/usr/bin/env bash
# wine-run.sh <program.exe> [args...]
# Runs a Windows program under wine in the project's own prefix
# (build/wineprefix, created on first use): on the display DISPLAY names, or,
# with none set, on the tree's shared Xvfb (see scripts/lib/wine.sh).
set -euo pipefail
# shellcheck source=lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/wine.sh"
wine_check_display
wine_prefix_ready
wine_use_display
wine_start_services
exec wine "$@"
