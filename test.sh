#!/usr/bin/env bash
# Installs what is missing, then builds and tests (CMake workflow presets,
# each configure, build and test in one):
#   native  - the portable logic under AddressSanitizer and UBSan
#   fuzz    - a short fuzz run of the hex conversions
#   win32   - the Windows program, the stand-in library and their tests under wine
# Interrupted (Ctrl-C, TERM, HUP) or not, it stops what it started: each step
# runs in a process group of its own, and the wine session stops its
# wineserver and, if it started one, its Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/lib/process-guard.sh
source scripts/lib/process-guard.sh

# In the foreground: it may ask for a sudo password, and apt is best not cut short.
./scripts/install-deps.sh

guarded cmake --workflow --preset native
guarded cmake --workflow --preset fuzz
# One X display and one warm wineserver for the whole wine run.
guarded ./scripts/wine-session.sh cmake --workflow --preset win32
