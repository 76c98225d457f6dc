# shellcheck shell=bash
# Sourced by scripts that start children which may outlive them.
#
#   guarded <command> [args...]
# runs the command in a process group of its own and waits for it; what it
# leaves running in its group is stopped when it ends. When the script ends,
# whether done, failed or interrupted (INT, TERM, HUP), a group still running
# is stopped by its id (TERM, then KILL after a grace period), then the
# script's own guard_cleanup runs, if it defines one. An interrupted script
# then ends by the same signal, so its caller sees the interruption. Nothing
# is stopped by name: only the group this script started.

guard_pgid=""
guard_done=""

# True while a thread other than a zombie is left in the group (a process
# whose main thread has ended can go on in its other threads).
guard_group_alive() {
  ps -L --no-headers -o stat= --pgid "$1" 2>/dev/null | grep -qv '^Z'
}

guard_stop_group() {
  local pgid="$guard_pgid"
  [ -n "$pgid" ] || return 0
  guard_pgid=""
  kill -TERM -- "-$pgid" 2>/dev/null || true
  # 30 s: a wine session stopping its own children takes a few.
  for _ in $(seq 1 150); do
    guard_group_alive "$pgid" || break
    sleep 0.2
  done
  if guard_group_alive "$pgid"; then
    kill -KILL -- "-$pgid" 2>/dev/null || true
  fi
  wait "$pgid" 2>/dev/null || true
}

guard_finish() {
  [ -z "$guard_done" ] || return 0
  guard_done=1
  guard_stop_group
  if declare -F guard_cleanup >/dev/null; then
    guard_cleanup || true
  fi
}

guard_on_signal() {
  guard_finish
  trap - "$1" EXIT
  kill -"$1" "$$"
}

guarded() {
  local status=0
  # Job control only while starting the command: it gets a group of its own,
  # and the terminal, keeping its foreground group, sends Ctrl-C to this script.
  set -m
  "$@" &
  guard_pgid=$!
  set +m
  wait "$guard_pgid" || status=$?
  # Whatever the command left running in its group goes with it.
  guard_stop_group
  return "$status"
}

trap 'guard_on_signal INT' INT
trap 'guard_on_signal TERM' TERM
trap 'guard_on_signal HUP' HUP
trap 'guard_finish' EXIT
