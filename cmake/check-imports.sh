#!/usr/bin/env bash
# check-imports.sh <objdump> <binary>: fails when the binary imports a DLL that
# a stock Windows lacks (a compiler runtime, or the device library itself).
set -euo pipefail
objdump="$1" binary="$2"
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|ole32|oleaut32|msvcrt|ws2_32|uxtheme|version)\.dll$'
dlls=$("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$dlls" ] || { echo "no import table found in $binary"; exit 1; }
status=0
for dll in $dlls; do
  if [[ ! "$dll" =~ $allowed ]]; then
    echo "$(basename "$binary") imports $dll, which a stock Windows does not have"
    status=1
  fi
done
echo "$(basename "$binary") imports: $(echo $dlls)"
exit $status
