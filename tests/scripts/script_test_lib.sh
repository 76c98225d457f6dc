# shellcheck shell=bash
# Sourced by the script tests: failures counted, processes watched by id,
# an Xvfb of the test's own. Nothing here stops a process the test did not start.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A process is gone when none of its threads is left but as a zombie: wine's
# main thread can end while others go on.
alive() {
  ps -L --no-headers -o stat= -p "$1" 2>/dev/null | grep -qv '^Z'
}

wait_gone() {
  local pid="$1"
  for _ in $(seq 1 100); do
    alive "$pid" || return 0
    sleep 0.1
  done
  return 1
}

# Process ids and names of the live processes run with this test's prefix.
prefix_processes() {
  local dir pid
  for dir in /proc/[0-9]*; do
    pid="${dir#/proc/}"
    { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    alive "$pid" && echo -n "$pid ($(cat "$dir/comm" 2>/dev/null)) "
  done
  return 0
}

# The same, once they had 5 s to end.
prefix_processes_after_a_while() {
  local left
  for _ in $(seq 1 50); do
    left="$(prefix_processes)"
    [ -z "$left" ] && break
    sleep 0.1
  done
  echo "$left"
}

# A display number nothing uses: no lock, no socket.
free_display_number() {
  local number
  for number in $(seq "${1:-500}" 999); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || { echo "$number"; return 0; }
  done
  return 1
}

# Starts an Xvfb of the test's own on a free display (the server picks it) and
# sets own_xvfb_pid and own_display; the caller stops it by that id.
# shellcheck disable=SC2034  # set for the caller
own_xvfb_pid=""
# shellcheck disable=SC2034
own_display=""
start_own_xvfb() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 6 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 6>"$fifo" >/dev/null 2>&1 </dev/null &
  # shellcheck disable=SC2034
  own_xvfb_pid=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  # shellcheck disable=SC2034
  own_display=":$number"
}
