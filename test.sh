#!/usr/bin/env bash
# Installs what is missing, then builds and tests both presets:
#   native  - the portable logic under AddressSanitizer and UBSan, plus a short fuzz run
#   win32   - the Windows program, the stand-in library and their tests under wine
set -euo pipefail
cd "$(dirname "$0")"
root="$PWD"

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
./cmake/wine-prefix.sh
Xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  display=":$(( 90 + RANDOM % 400 ))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  Xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
fi
export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p 120 || true
status=0
ctest --preset win32 || status=$?
wineserver -k 2>/dev/null || true
[ -n "$Xvfb_pid" ] && kill "$Xvfb_pid" 2>/dev/null || true
exit $status
