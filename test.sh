#!/usr/bin/env bash
# Installs what is missing, then builds and tests both presets:
#   native  - the portable logic under AddressSanitizer and UBSan, plus a short fuzz run
#   win32   - the Windows program, the stand-in library and their tests under wine
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake --preset native
cmake --build --preset native
ctest --preset native

cmake --preset fuzz
cmake --build --preset fuzz
ctest --test-dir build/fuzz --output-on-failure

cmake --preset win32
cmake --build --preset win32
# One X display and one warm wineserver for the whole wine run.
./scripts/wine-prefix.sh
source scripts/wine-env.sh
if [ -z "${DISPLAY:-}" ]; then
  DISPLAY="$(./scripts/wine-display.sh)"
  export DISPLAY
  started_display=1
fi
wineserver -p 120 || true
status=0
ctest --preset win32 || status=$?
wineserver -k 2>/dev/null || true
if [ -n "${started_display:-}" ] && [ -f build/xvfb.pid ]; then
  kill "$(cat build/xvfb.pid)" 2>/dev/null || true
  rm -f build/xvfb.pid build/xvfb.display
fi
exit $status
