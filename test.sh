#!/usr/bin/env bash
# Installs what is missing, then builds and tests both presets:
#   native  - the portable logic under AddressSanitizer and UBSan, plus a short fuzz run
#   win32   - the Windows program, the stand-in library and their tests under wine
# Interrupted (Ctrl-C, TERM, HUP) or not, it stops what it started: each step
# runs in a process group of its own, and the wine session stops its
# wineserver and, if it started one, its Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/process-guard.sh

# In the foreground: it may ask for a sudo password, and apt is best not cut short.
./scripts/install-deps.sh

guarded cmake --preset native
guarded cmake --build --preset native
guarded ctest --preset native

guarded cmake --preset fuzz
guarded cmake --build --preset fuzz
guarded ctest --test-dir build/fuzz --output-on-failure

guarded cmake --preset win32
guarded cmake --build --preset win32
# One X display and one warm wineserver for the whole wine run.
guarded ./scripts/wine-session.sh ctest --preset win32
