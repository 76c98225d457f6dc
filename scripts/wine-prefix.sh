#!/usr/bin/env bash
# Creates the project's wine prefix once (parallel callers wait on a lock) and
# brings it to the current set-up: wine's Marlett font, which draws the
# caption buttons and the check marks (without it they show as the letters
# "0 1 r"); the Chinese UI fonts mapped to an installed CJK font so texts
# render as glyphs; and programs run in a virtual desktop: wine then draws the
# window frames itself and never waits on an X window manager, of which Xvfb
# has none.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
# Raise when the set-up below changes: prefixes made before are brought up to
# date on their next use.
setup_version=2
marker="$WINEPREFIX/.spidemo-ready"
is_current() { [ "$(cat "$marker" 2>/dev/null)" = "$setup_version" ]; }
is_current && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
is_current && exit 0
# A prefix with a marker of any version was made already.
[ -f "$marker" ] || wineboot -i >/dev/null 2>&1 || true
fontdir="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fontdir"

marlett=/usr/share/wine/fonts/marlett.ttf
if [ ! -f "$marlett" ]; then
  echo "$marlett is missing (Debian package fonts-wine): run scripts/install-deps.sh" >&2
  exit 1
fi
cp -f "$marlett" "$fontdir/"

font=""
for f in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc; do
  [ -f "$f" ] && { font="$f"; break; }
done
fonts_reg=""
if [ -n "$font" ]; then
  cp -f "$font" "$fontdir/"
  face="WenQuanYi Micro Hei"
  case "$font" in *Noto*) face="Noto Sans CJK SC" ;; esac
  fonts_reg="[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]
\"宋体\"=\"$face\"
\"SimSun\"=\"$face\"
\"MS Shell Dlg\"=\"$face\"
\"MS Shell Dlg 2\"=\"$face\"
\"Tahoma\"=\"$face\"

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
\"宋体\"=\"$face\"
\"SimSun\"=\"$face\"
\"Tahoma\"=\"$face\"
"
else
  echo "no CJK font installed: Chinese texts will show as boxes (run scripts/install-deps.sh)" >&2
fi
reg="$(mktemp --suffix=.reg)"
# regedit reads version-5 files as UTF-16 with a byte-order mark.
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE <<REG
Windows Registry Editor Version 5.00

$fonts_reg
[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"Default"="1024x768"
REG
} >"$reg"
wine regedit "$reg" >/dev/null 2>&1 || true
rm -f "$reg"

echo "$setup_version" >"$marker"
