#!/usr/bin/env bash
# Builds the Windows program and starts it under wine with the simulated
# adapter (flash target), in the project's own wine prefix.
# With no X display it starts Xvfb itself, waits for the window, saves a
# screenshot to build/screenshot.png and stops the program.
# Environment: LYNTOX_SIM_TARGET=flash|loopback, LYNTOX_SIM_PLUGGED=0|1,
# LYNTOX_SIM_TRACE=FILE (a wire trace of every transfer, see README).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh --run
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target spidemo lyntox lyntosim

source scripts/wine-env.sh
export LYNTOX_SIM_TARGET="${LYNTOX_SIM_TARGET:-flash}"
./scripts/wine-prefix.sh

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting spidemo.exe (simulated adapter: $LYNTOX_SIM_TARGET)."
  echo "In another terminal: ./scripts/lyntosim.sh unplug | plug | status"
  exec wine build/win32/spidemo.exe
fi

# Headless: the tree's Xvfb (see scripts/wine-display.sh), a screenshot, then stop.
DISPLAY="$(./scripts/wine-display.sh)"
export DISPLAY
wine build/win32/spidemo.exe >/dev/null 2>&1 &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' EXIT

# The library answers lyntosim once the window has loaded it.
for _ in $(seq 1 60); do
  if wine build/win32/lyntosim.exe status >/dev/null 2>&1; then break; fi
  sleep 0.5
done
sleep 2
import -window root build/screenshot.png
echo "No X display: ran spidemo.exe on Xvfb $DISPLAY and saved build/screenshot.png; stopping it."
