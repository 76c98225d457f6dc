#!/usr/bin/env bash
# package_test.sh <cpack> <CPackConfig.cmake> <objdump> <version>
# The release zip as a user gets it: built with CPack, unpacked into a folder,
# it holds one top folder spidemo-<version>-win32/ with exactly the program,
# the users' README and the simulator, every binary stripped; and the unpacked
# spidemo.exe, with the unpacked simulator copied next to it as the README
# says, comes up under wine with the adapter plugged in and open; the
# unpacked spixfer.exe prints its help and makes one transfer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [ $# -ne 4 ]; then
  echo "usage: $0 <cpack> <CPackConfig.cmake> <objdump> <version>" >&2
  exit 2
fi
cpack="$1" config="$2" objdump="$3" version="$4"
scratch="$(mktemp -d)"
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

top="spidemo-$version-win32"
"$cpack" -G ZIP -B "$scratch/out" --config "$config" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
zip="$scratch/out/$top.zip"
[ -f "$zip" ] || { echo "FAIL: no $top.zip made"; ls -R "$scratch/out"; exit 1; }

mkdir "$scratch/unpacked"
unzip -q "$zip" -d "$scratch/unpacked"
entries="$(ls -A "$scratch/unpacked")"
[ "$entries" = "$top" ] || fail "top level of the zip is [$(echo $entries)], expected [$top]"
folder="$scratch/unpacked/$top"

expected="README.txt
simulator/LYNTOX.DLL
simulator/lyntosim.exe
spidemo.exe
spixfer.exe"
actual="$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "files are [$(echo $actual)], expected [$(echo $expected)]"

for binary in spidemo.exe spixfer.exe simulator/LYNTOX.DLL simulator/lyntosim.exe; do
  [ -f "$folder/$binary" ] || continue
  if "$objdump" -h "$folder/$binary" | grep -q '\.debug_'; then
    fail "$binary is not stripped"
  fi
  echo "$binary: $(stat -c %s "$folder/$binary") bytes"
done
grep -q 'LYNTOX.DLL' "$folder/README.txt" || fail "README.txt does not mention LYNTOX.DLL"
grep -q 'spixfer' "$folder/README.txt" || fail "README.txt does not mention spixfer"

# spixfer's help needs no library.
if help_text="$("$root/scripts/wine-run.sh" "$folder/spixfer.exe" --help 2>&1)"; then
  grep -q '^Exit status:' <<<"$help_text" || fail "spixfer --help lacks the exit statuses: $help_text"
else
  fail "spixfer --help failed: $help_text"
fi

# Try it with the simulator, as README.txt tells the user to.
cp "$folder/simulator/LYNTOX.DLL" "$folder/simulator/lyntosim.exe" "$folder/"
# A channel of its own, apart from other programs on the same wineserver.
export LYNTOX_SIM_CHANNEL="package-test-$$"
unset LYNTOX_SIM_TARGET LYNTOX_SIM_PLUGGED
"$root/scripts/wine-run.sh" "$folder/spidemo.exe" >/dev/null 2>&1 &
app_pid=$!
status_text=""
for _ in $(seq 1 100); do
  if status_text="$("$root/scripts/wine-run.sh" "$folder/lyntosim.exe" status 2>&1)"; then
    break
  fi
  status_text=""
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$status_text" ]; then
  fail "the unpacked spidemo.exe did not answer the unpacked lyntosim.exe"
else
  grep -Eq '^ *plugged[: ]+yes' <<<"$status_text" || fail "not plugged in: $status_text"
  grep -Eq '^ *open[: ]+yes' <<<"$status_text" || fail "adapter not open: $status_text"
fi

# One transfer with the unpacked spixfer.exe, on a channel of its own: the
# flash's JEDEC ID comes back.
xfer_text="$(LYNTOX_SIM_CHANNEL="package-xfer-$$" \
  "$root/scripts/wine-run.sh" "$folder/spixfer.exe" 9F 00 00 00 2>&1)" ||
  fail "the unpacked spixfer.exe failed: $xfer_text"
[ "$(tr -d '\r' <<<"$xfer_text")" = "FF EF 40 14" ] ||
  fail "the unpacked spixfer.exe read [$xfer_text], expected [FF EF 40 14]"

echo "package checks: $failures failed"
[ "$failures" -eq 0 ]
