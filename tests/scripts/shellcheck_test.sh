#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck (warnings and errors).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if ! command -v shellcheck >/dev/null; then
  echo "shellcheck is not on PATH (Debian package shellcheck; scripts/install-deps.sh installs it)" >&2
  exit 1
fi
cd "$root"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run 2>/dev/null || find . -name '*.sh' -not -path './build/*')
shellcheck -x -S warning "${scripts[@]}"
echo "${#scripts[@]} scripts pass shellcheck"
