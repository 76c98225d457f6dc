#!/usr/bin/env bash
# Builds the release package from a clean clone: installs what is missing,
# builds only what goes into the zip (spidemo.exe, the stand-in LYNTOX.DLL,
# lyntosim.exe; no tests) in build/package, and prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --workflow --preset package
zip="$(ls -t "$PWD"/build/package/spidemo-*-win32.zip | head -n 1)"
echo "Package: $zip"
