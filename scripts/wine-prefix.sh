#!/usr/bin/env bash
# Creates the project's wine prefix once (parallel callers wait on a lock),
# maps the Chinese UI fonts to an installed CJK font so texts render as glyphs,
# and runs programs in a virtual desktop: wine then draws the window frames
# itself and never waits on an X window manager, of which Xvfb has none.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
[ -f "$WINEPREFIX/.spidemo-ready" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.spidemo-ready" ] && exit 0
wineboot -i >/dev/null 2>&1 || true
font=""
for f in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc; do
  [ -f "$f" ] && { font="$f"; break; }
done
if [ -n "$font" ]; then
  fontdir="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fontdir"
  cp -f "$font" "$fontdir/"
  face="WenQuanYi Micro Hei"
  case "$font" in *Noto*) face="Noto Sans CJK SC" ;; esac
  reg="$(mktemp --suffix=.reg)"
  # regedit reads version-5 files as UTF-16 with a byte-order mark.
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]
"宋体"="$face"
"SimSun"="$face"
"MS Shell Dlg"="$face"
"MS Shell Dlg 2"="$face"
"Tahoma"="$face"

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"宋体"="$face"
"SimSun"="$face"
"Tahoma"="$face"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"Default"="1024x768"
REG
  } >"$reg"
  wine regedit "$reg" >/dev/null 2>&1 || true
  rm -f "$reg"
fi

touch "$WINEPREFIX/.spidemo-ready"
