#!/usr/bin/env bash
# Builds the release package from a clean clone: installs what is missing,
# builds only what goes into the zip (spidemo.exe, the stand-in LYNTOX.DLL,
# lyntosim.exe; no tests) in build/package, and prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package
(cd build/package && cpack -G ZIP >/dev/null)
zip="$(ls -t "$PWD"/build/package/spidemo-*-win32.zip | head -n 1)"
echo "Package: $zip"
