# shellcheck shell=bash
# Sourced by the scripts that run wine programs of this tree: the project's
# own prefix and quiet settings, the prefix's one-time set-up, the X display
# wine draws on (the caller's, checked first, or the tree's shared Xvfb) and
# stopping that Xvfb. Nothing here stops a process it cannot show it started.
#
#   wine_check_display     refuse, with one line, a DISPLAY nobody answers on
#   wine_prefix_ready      create the prefix once and bring it up to date
#   wine_use_display       DISPLAY checked, or the shared Xvfb's (started if need be)
#   wine_start_services    start the prefix's services with no pipes
#   xvfb_recorded_pid      the shared Xvfb's id, if the record proves it ours
#   xvfb_stop_shared [pid] stop the shared Xvfb (only if it is pid)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
# The prefix's shared Xvfb: its process id and display.
xvfb_pid_file="$WINEPREFIX.xvfb.pid"
xvfb_display_file="$WINEPREFIX.xvfb.display"

# --- The display ---------------------------------------------------------

# True when an X server answers on display $1.
display_answers() {
  if command -v xdpyinfo >/dev/null; then
    xdpyinfo -display "$1" >/dev/null 2>&1
    return
  fi
  # Before install-deps.sh has brought xdpyinfo: a local display's socket.
  [[ "$1" =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]] || return 0
  [ -S "/tmp/.X11-unix/X${BASH_REMATCH[2]}" ]
}

# With WINEDEBUG=-all wine fails on a dead display without a word, after a
# while; say it at once instead.
wine_check_display() {
  [ -n "${DISPLAY:-}" ] || return 0
  display_answers "$DISPLAY" && return 0
  echo "DISPLAY=\"$DISPLAY\" does not answer (no X server there): unset DISPLAY to run headless on an Xvfb of its own, or start an X server on $DISPLAY" >&2
  return 1
}

# True when process $1 is the Xvfb of display $2 (":N"): an Xvfb whose
# command line names the display and whose id the display's lock file holds.
# A reused process id passes none of this.
xvfb_of_display() {
  local pid="$1" display="$2"
  [[ "$pid" =~ ^[0-9]+$ && "$display" =~ ^:([0-9]+)$ ]] || return 1
  local number="${BASH_REMATCH[1]}"
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] || return 1
  local -a args=()
  { mapfile -d '' args <"/proc/$pid/cmdline"; } 2>/dev/null || return 1
  [ "${args[1]:-}" = "$display" ] || return 1
  [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$number-lock")" = "$pid" ]
}

# The shared Xvfb's process id when the record names the Xvfb we started for
# this prefix; status 1 for no record or a stale one (a reused process id, a
# display someone else's server now holds).
xvfb_recorded_pid() {
  local pid display
  pid="$(cat "$xvfb_pid_file" 2>/dev/null)" || return 1
  display="$(cat "$xvfb_display_file" 2>/dev/null)" || return 1
  xvfb_of_display "$pid" "$display" || return 1
  echo "$pid"
}

# True when display $1 answers within a second or so: a server busy with
# clients that are going away may miss one request.
display_answers_soon() {
  for _ in 1 2 3 4 5; do
    display_answers "$1" && return 0
    sleep 0.2
  done
  return 1
}

# Starts an Xvfb on the first display number from 100 on that is free, and
# prints "pid :N". The number is on its command line, which is how a record
# of it is proven later. Another server taking the same number first makes
# this one exit, and the next number is tried.
xvfb_start() {
  local number pid
  for number in $(seq 100 999); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    # Its own session keeps a Ctrl-C meant for one caller from ending the
    # display that the others share.
    setsid Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp \
      8>&- 9>&- >/dev/null 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1 100); do
      if xvfb_of_display "$pid" ":$number" && display_answers ":$number"; then
        echo "$pid :$number"
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$pid" 2>/dev/null || true
  done
  echo "no free X display number from 100 to 999 for Xvfb" >&2
  return 1
}

# Prints the tree's shared display: the recorded Xvfb if it is ours and
# answers, else a new one, recorded. Parallel callers wait on a lock.
xvfb_shared_display() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 8
    if old="$(xvfb_recorded_pid)"; then
      if display_answers_soon "$(cat "$xvfb_display_file")"; then
        cat "$xvfb_display_file"
        exit 0
      fi
      # Ours, but no longer answering: it goes.
      xvfb_stop_shared "$old"
    fi
    rm -f "$xvfb_pid_file" "$xvfb_display_file"
    # A wineserver still running from before drew its desktop on a display
    # that is gone; its programs would fail on the new one, so it goes too.
    wineserver -k 2>/dev/null || true
    read -r pid display < <(xvfb_start) || exit 1
    echo "$pid" >"$xvfb_pid_file"
    echo "$display" >"$xvfb_display_file"
    echo "$display"
  ) 8>"$WINEPREFIX.xvfb.lock"
}

# Stops the shared Xvfb if the record proves it ours and, given a process id,
# only if it is that one. A stale record is dropped; its process is left alone.
xvfb_stop_shared() {
  local pid
  if ! pid="$(xvfb_recorded_pid)"; then
    rm -f "$xvfb_pid_file" "$xvfb_display_file"
    return 0
  fi
  [ $# -eq 0 ] || [ "$1" = "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  # Gone, or a zombie whose parent (not us: it runs in a session of its own)
  # has yet to reap it.
  for _ in $(seq 1 50); do
    ps -o stat= -p "$pid" 2>/dev/null | grep -qv '^Z' || break
    sleep 0.1
  done
  rm -f "$xvfb_pid_file" "$xvfb_display_file"
}

# DISPLAY checked if set, else the shared Xvfb's; exported.
wine_use_display() {
  if [ -n "${DISPLAY:-}" ]; then
    wine_check_display
    return
  fi
  DISPLAY="$(xvfb_shared_display)" || return 1
  export DISPLAY
}

# --- The prefix ------------------------------------------------------------

# Raise when the set-up below changes: prefixes made before are brought up to
# date on their next use.
wine_setup_version=2

# Creates the prefix once (parallel callers wait on a lock) and brings it to
# the current set-up: wine's Marlett font, which draws the caption buttons and
# the check marks (without it they show as the letters "0 1 r"); the Chinese
# UI fonts mapped to an installed CJK font so texts render as glyphs; and
# programs run in a virtual desktop: wine then draws the window frames itself
# and never waits on an X window manager, of which Xvfb has none.
wine_prefix_ready() {
  local marker="$WINEPREFIX/.spidemo-ready"
  [ "$(cat "$marker" 2>/dev/null)" = "$wine_setup_version" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ "$(cat "$marker" 2>/dev/null)" = "$wine_setup_version" ] && exit 0
    local fresh=""
    # A prefix with a marker of any version was made already.
    if [ ! -f "$marker" ]; then
      fresh=1
      wineboot -i >/dev/null 2>&1 || true
    fi
    wine_prefix_settings || exit 1
    if [ -n "$fresh" ]; then
      # wineboot started the prefix's first session, and its desktop, before
      # the settings above were written: a program started into that session
      # would get a desktop that is not virtual (no frame, no caption). No one
      # else can be using a prefix made just now, so wait for the session to
      # end (a few seconds once its last program has) rather than stop it.
      wineserver -w 2>/dev/null || true
    fi
    echo "$wine_setup_version" >"$marker"
  ) 9>"$WINEPREFIX.lock"
}

wine_prefix_settings() {
  local fontdir="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fontdir"
  local marlett=/usr/share/wine/fonts/marlett.ttf
  if [ ! -f "$marlett" ]; then
    echo "$marlett is missing (Debian package fonts-wine): run scripts/install-deps.sh" >&2
    return 1
  fi
  cp -f "$marlett" "$fontdir/"

  local font="" f
  for f in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc; do
    [ -f "$f" ] && { font="$f"; break; }
  done
  local fonts_reg=""
  if [ -n "$font" ]; then
    cp -f "$font" "$fontdir/"
    local face="WenQuanYi Micro Hei"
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
  local reg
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
}

# The first program of a wine session starts its background services, which
# inherit that program's output: under CTest they would keep the test's pipe
# open long after it ended. Start the session, if need be, with no pipes.
wine_start_services() {
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
