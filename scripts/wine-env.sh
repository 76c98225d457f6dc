# Sourced by the wine scripts: the project's own prefix and quiet settings.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
# The prefix's shared Xvfb (wine-display.sh): its process id and display.
xvfb_pid_file="$WINEPREFIX.xvfb.pid"
xvfb_display_file="$WINEPREFIX.xvfb.display"
