#!/usr/bin/env bash
# Builds the Windows program and starts it under wine with the simulated
# adapter (flash target), in the project's own wine prefix.
# With no X display it runs headless: on an Xvfb of its own it starts the
# program, saves a picture of its window to build/screenshot.png, and stops
# the program and the Xvfb again.
# Environment: the simulated adapter's settings (docs: README, "The simulated
# adapter"), e.g. LYNTOX_SIM_TARGET=flash|loopback, LYNTOX_SIM_PLUGGED=0|1,
# LYNTOX_SIM_TRACE=FILE, LYNTOX_SIM_TRACE_SCK_HZ=1000..50000000.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/lib/wine.sh
source scripts/lib/wine.sh
# shellcheck source=scripts/lib/settings.sh
source scripts/lib/settings.sh

# Refused at once, before anything is built or started: a dead display would
# only show as wine exiting without a word, a mistyped setting as an adapter
# that never opens.
wine_check_display || exit 1
target="$(sim_settings_valid)" || exit 1

./scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target spidemo lyntox lyntosim

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting spidemo.exe (simulated adapter: $target)."
  echo "In another terminal: ./scripts/lyntosim.sh unplug | plug | status"
  exec ./scripts/wine-run.sh build/win32/spidemo.exe
fi

shot="$root/build/screenshot.png"
rm -f "$shot"
./scripts/wine-session.sh ./scripts/screenshot.sh "$shot"
echo "No X display: ran spidemo.exe (simulated adapter: $target) on an Xvfb of its own and stopped it."
echo "Screenshot of its window: $shot"
