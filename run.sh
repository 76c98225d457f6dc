#!/usr/bin/env bash
# Builds the Windows program and starts it under wine with the simulated
# adapter (flash target), in the project's own wine prefix.
# With no X display it runs headless: on an Xvfb of its own it starts the
# program, saves a picture of its window to build/screenshot.png, and stops
# the program and the Xvfb again.
# Environment: LYNTOX_SIM_TARGET=flash|loopback (any case), LYNTOX_SIM_PLUGGED=0|1,
# LYNTOX_SIM_TRACE=FILE (a wire trace of every transfer, see README),
# LYNTOX_SIM_TRACE_SCK_HZ=1000..50000000.
set -euo pipefail
cd "$(dirname "$0")"

# A mistyped setting would only show as an adapter that never opens.
source scripts/sim-settings.sh
target="$(sim_settings_valid)" || exit 1

./scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target spidemo lyntox lyntosim

source scripts/wine-env.sh
./scripts/wine-prefix.sh

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting spidemo.exe (simulated adapter: $target)."
  echo "In another terminal: ./scripts/lyntosim.sh unplug | plug | status"
  exec wine build/win32/spidemo.exe
fi

shot="$root/build/screenshot.png"
rm -f "$shot"
./scripts/wine-session.sh ./scripts/screenshot.sh "$shot"
echo "No X display: ran spidemo.exe (simulated adapter: $target) on an Xvfb of its own and stopped it."
echo "Screenshot of its window: $shot"
