# shellcheck shell=bash
# Sourced by run.sh and lyntosim.sh: the simulated adapter's settings, checked
# before anything long starts, by the stand-in's own parse code. The check is
# a small native program (sim/environment/check_settings_main.cpp) built from
# the portable files of sim/environment and unicode (every .cpp there but the
# *_win32 ones) with the host's C++ compiler, again whenever one of them changes; so a
# setting the library reads is checked here with nothing else to change.

settings_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Prints the checker's path, building it first if it is missing or older than
# its sources; build errors on standard error and status 1.
sim_settings_checker() {
  local dir="$settings_root/sim/environment"
  local -a dirs=("$dir" "$settings_root/unicode")
  local checker="$settings_root/build/settings-check/sim_settings_check"
  local -a sources=()
  local file
  for file in "${dirs[0]}"/*.cpp "${dirs[1]}"/*.cpp; do
    [[ "$file" == *_win32.cpp ]] || sources+=("$file")
  done
  if [ -x "$checker" ] && [ -z "$(find "${dirs[@]}" -newer "$checker" -name '*.[ch]*' -print -quit)" ]; then
    echo "$checker"
    return 0
  fi
  local compiler
  compiler="$(command -v g++ || command -v c++ || true)"
  if [ -z "$compiler" ]; then
    # A machine with nothing installed yet: the compiler comes with the rest.
    "$settings_root/scripts/install-deps.sh" >&2 || return 1
    compiler="$(command -v g++)" || return 1
  fi
  mkdir -p "$(dirname "$checker")"
  # Built aside and moved in whole: another script may be checking at the same time.
  local partial="$checker.$$"
  if ! "$compiler" -std=c++20 -O0 -Wall -Wextra -I"$settings_root" -o "$partial" "${sources[@]}" >&2; then
    rm -f "$partial"
    echo "could not build the settings check from $dir" >&2
    return 1
  fi
  mv -f "$partial" "$checker"
  echo "$checker"
}

# Prints the target the stand-in will simulate when every setting is one it
# takes; else one line per refused setting on standard error, and status 1.
sim_settings_valid() {
  local checker
  checker="$(sim_settings_checker)" || return 1
  "$checker"
}
