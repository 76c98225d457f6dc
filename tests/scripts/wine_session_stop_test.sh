#!/usr/bin/env bash
# wine_session_stop_test.sh <spidemo.exe> <lyntosim.exe>
# A wine session (how test.sh runs ctest and a headless run.sh its program)
# leaves nothing running that it started, whether its command ends by itself
# or it is interrupted: by Ctrl-C (SIGINT to its process group, as a terminal
# sends it), by SIGTERM to the script alone, or by SIGTERM to a test.sh-like
# script above it. Checked by process id for its Xvfb, its wineserver and the
# program under test. Then the headless run.sh's session, which saves a
# picture of the window alone. It uses a prefix and a display of its own, so the shared
# ones of the ctest run around it are not touched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=script_test_lib.sh
source "$here/script_test_lib.sh"
if [ $# -ne 2 ]; then
  echo "usage: $0 <spidemo.exe> <lyntosim.exe>" >&2
  exit 2
fi
spidemo="$1" lyntosim="$2"
scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/wineprefix"
unset DISPLAY
cleanup() {
  "$root/scripts/stop-display.sh" || true
  rm -rf "$scratch" "$WINEPREFIX".*
}
trap cleanup EXIT

# The command run in the session: spidemo.exe in the background (its id noted),
# then either waiting for it or, with "ends", exiting with status 3 a little
# after the program is up, leaving it running.
cat >"$scratch/command.sh" <<'COMMAND'
#!/usr/bin/env bash
wine "$1" >/dev/null 2>&1 &
echo $! >"$2"
if [ "$3" = ends ]; then
  for _ in $(seq 1 300); do
    wine "$4" status >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 2
  exit 3
fi
wait
COMMAND
chmod +x "$scratch/command.sh"

# A test.sh-like parent: the session as one guarded step.
cat >"$scratch/parent.sh" <<PARENT
#!/usr/bin/env bash
set -euo pipefail
source "$root/scripts/lib/process-guard.sh"
guarded "$root/scripts/wine-session.sh" "\$@"
PARENT
chmod +x "$scratch/parent.sh"

# launcher  how it stops                 expected status
cases=(
  "session  int-group  130"
  "session  term       143"
  "parent   term       143"
  "session  ends       3"
)

run_case() {
  local launcher="$1" stop="$2" expected="$3"
  local name="$launcher/$stop"
  local app_pid_file="$scratch/app.pid"
  rm -f "$app_pid_file"
  local -a start=("$root/scripts/wine-session.sh")
  [ "$launcher" = parent ] && start=("$scratch/parent.sh")
  local mode=waits
  [ "$stop" = ends ] && mode=ends

  # Job control: the session leads a process group, and SIGINT is not ignored
  # in it as it would be in a plain background job.
  set -m
  "${start[@]}" "$scratch/command.sh" "$spidemo" "$app_pid_file" "$mode" "$lyntosim" &
  local top=$!
  set +m

  # Up: the program's id is known and its library answers lyntosim.
  local up=""
  for _ in $(seq 1 300); do
    if [ -s "$app_pid_file" ] &&
       DISPLAY="$(cat "$WINEPREFIX.xvfb.display" 2>/dev/null)" \
         wine "$lyntosim" status >/dev/null 2>&1; then
      up=1
      break
    fi
    alive "$top" || break
    sleep 0.1
  done
  local app_pid xvfb_pid wineserver_pid
  app_pid="$(cat "$app_pid_file" 2>/dev/null || true)"
  xvfb_pid="$(cat "$WINEPREFIX.xvfb.pid" 2>/dev/null || true)"
  # The session's wineserver is its own child, run in the foreground.
  local session_pid="$top"
  if [ "$launcher" = parent ]; then
    session_pid="$(ps --no-headers -o pid= --ppid "$top" | head -n 1 | tr -d ' ')" || true
  fi
  wineserver_pid="$(ps --no-headers -o pid=,comm= --ppid "$session_pid" |
                    awk '$2 ~ /^wineserver/ { print $1 }' | head -n 1)" || true
  [ -n "$up" ] || fail "$name: the program did not come up"
  [ -n "$wineserver_pid" ] || fail "$name: no wineserver of the session's own found"
  [ -n "$xvfb_pid" ] || fail "$name: no Xvfb started"

  case "$stop" in
    int-group) kill -INT -- "-$top" ;;
    term) kill -TERM "$top" ;;
  esac
  local status=0
  wait "$top" || status=$?
  [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected"

  local what pid
  for what in app xvfb wineserver; do
    eval "pid=\${${what}_pid}"
    [ -n "$pid" ] || continue
    wait_gone "$pid" || fail "$name: $what (process $pid) still running"
  done
  # Every wine program of the prefix (services, explorer) went with its server.
  local left
  left="$(prefix_processes_after_a_while)"
  [ -z "$left" ] || fail "$name: still running in the session's prefix: $left"
  [ ! -e "$WINEPREFIX.xvfb.pid" ] || fail "$name: the display's process id file is left"
  echo "$name: stopped with status $status; app ${app_pid:-?}, Xvfb ${xvfb_pid:-?}, wineserver ${wineserver_pid:-?} gone"
}

for row in "${cases[@]}"; do
  # shellcheck disable=SC2086
  run_case $row
done

# The headless run.sh after its build: a picture of the window alone (not of
# the 1280x1024 screen nor of wine's 1024x768 desktop), then nothing left.
shot="$scratch/shot.png"
status=0
"$root/scripts/wine-session.sh" "$root/scripts/screenshot.sh" "$shot" || status=$?
[ "$status" -eq 0 ] || fail "screenshot: exit status $status"
if [ -f "$shot" ]; then
  read -r width height < <(identify -format '%w %h\n' "$shot")
  if [ "$width" -lt 300 ] || [ "$width" -ge 1024 ] || [ "$height" -lt 300 ] ||
     [ "$height" -ge 768 ]; then
    fail "screenshot: ${width}x${height} is not the window's size"
  fi
  echo "screenshot: ${width}x${height}"
else
  fail "screenshot: no picture saved"
fi
left="$(prefix_processes_after_a_while)"
[ -z "$left" ] || fail "screenshot: still running in the session's prefix: $left"
[ ! -e "$WINEPREFIX.xvfb.pid" ] || fail "screenshot: the display is left running"

echo "$((${#cases[@]} + 1)) cases, $failures failed"
[ "$failures" -eq 0 ]
