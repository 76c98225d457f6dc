#!/usr/bin/env bash
# check-pe-tables.sh <objdump> <binary> [<def-file>]
# Fails when the binary imports a DLL that a stock Windows lacks (a compiler
# runtime, or the device library itself) and, given a .def file, when its
# export table is not exactly the names that file exports.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <objdump> <binary> [<def-file>]" >&2
  exit 2
fi
objdump="$1" binary="$2" def="${3:-}"
name="$(basename "$binary")"
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|uxtheme|version)\.dll$'

dump="$("$objdump" -p "$binary")"
status=0

dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)
[ -n "$dlls" ] || { echo "no import table found in $binary"; exit 1; }
for dll in $dlls; do
  if [[ ! "$dll" =~ $allowed ]]; then
    echo "$name imports $dll, which a stock Windows does not have"
    status=1
  fi
done
echo "$name imports: $(echo $dlls)"

if [ -n "$def" ]; then
  # "  NAME = SYMBOL@n" lines after EXPORTS; the names are what must be exported.
  expected=$(sed -n '/^EXPORTS/,$ s/^\s\+\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' "$def" | sort)
  # objdump's export name table: "\t[   0] NAME".
  actual=$(sed -n 's/^\s*\[ *[0-9]\+\] \([^ ]\+\)$/\1/p' <<<"$dump" | sort)
  if [ "$actual" != "$expected" ]; then
    echo "$name exports [$(echo $actual)], expected [$(echo $expected)] from $(basename "$def")"
    status=1
  else
    echo "$name exports: $(echo $actual)"
  fi
fi
exit $status
