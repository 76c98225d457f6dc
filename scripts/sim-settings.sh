# shellcheck shell=bash
# Sourced by run.sh and lyntosim.sh: the simulated adapter's settings, checked
# before anything starts. The values taken are exactly those the stand-in
# library takes without complaint (sim/sim_config.cpp, sim/trace_settings.cpp):
# target names in any ASCII case, an empty value as unset.

# Prints the target the stand-in will simulate, or a one-line reason on
# standard error and status 1.
sim_target() {
  local value="${LYNTOX_SIM_TARGET:-}"
  local name
  name="$(LC_ALL=C tr 'A-Z' 'a-z' <<<"$value")"
  case "$name" in
    "") echo flash ;;
    flash | loopback) echo "$name" ;;
    *)
      echo "LYNTOX_SIM_TARGET=\"$value\" is not a simulated target: use flash (the default) or loopback (any case)" >&2
      return 1
      ;;
  esac
}

# Checks LYNTOX_SIM_PLUGGED, with a one-line reason on standard error.
sim_plugged_valid() {
  case "${LYNTOX_SIM_PLUGGED:-}" in
    "" | 0 | 1) ;;
    *)
      echo "LYNTOX_SIM_PLUGGED=\"$LYNTOX_SIM_PLUGGED\" is not valid: use 0 (start unplugged) or 1 (plugged, the default)" >&2
      return 1
      ;;
  esac
}

# Checks LYNTOX_SIM_TRACE_SCK_HZ: digits only, 1000 to 50000000 (leading
# zeros allowed), with a one-line reason on standard error.
sim_trace_rate_valid() {
  local value="${LYNTOX_SIM_TRACE_SCK_HZ:-}"
  [ -n "$value" ] || return 0
  local digits
  if [[ "$value" =~ ^[0-9]+$ ]]; then
    digits="$(sed 's/^0*//' <<<"$value")"
    if [ "${#digits}" -le 8 ] && [ "${digits:-0}" -ge 1000 ] && [ "${digits:-0}" -le 50000000 ]; then
      return 0
    fi
  fi
  echo "LYNTOX_SIM_TRACE_SCK_HZ=\"$value\" is not valid: use a whole number of hertz from 1000 to 50000000 (default 2000000)" >&2
  return 1
}

# Checks LYNTOX_SIM_FLASH_TIME: typical, max, instant (any case) or a plain
# decimal factor above 0 and at most 10000, with a one-line reason on standard error.
sim_flash_time_valid() {
  local value="${LYNTOX_SIM_FLASH_TIME:-}"
  local word
  word="$(LC_ALL=C tr 'A-Z' 'a-z' <<<"$value")"
  case "$word" in
    "" | typical | max | instant) return 0 ;;
  esac
  if [[ "$value" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)$ ]] &&
    awk -v f="$value" 'BEGIN { exit !(f > 0 && f <= 10000) }'; then
    return 0
  fi
  echo "LYNTOX_SIM_FLASH_TIME=\"$value\" is not valid: use typical (the default), max, instant, or a factor above 0 and at most 10000 (e.g. 0.1)" >&2
  return 1
}

# Checks LYNTOX_SIM_FLASH_IMAGE: a file that exists must be a whole image,
# 1048576 bytes (a missing one is created erased), with a one-line reason on
# standard error.
sim_flash_image_valid() {
  local file="${LYNTOX_SIM_FLASH_IMAGE:-}"
  [ -n "$file" ] && [ -e "$file" ] || return 0
  local size
  size="$(stat -c %s -- "$file" 2>/dev/null || echo 0)"
  if [ -f "$file" ] && [ "$size" -eq 1048576 ]; then
    return 0
  fi
  echo "LYNTOX_SIM_FLASH_IMAGE=\"$file\" is not a flash image: it must be a file of exactly 1048576 bytes (or not exist yet, to start erased)" >&2
  return 1
}

# All checks; prints the target when they pass.
sim_settings_valid() {
  local target
  target="$(sim_target)" || return 1
  sim_plugged_valid || return 1
  sim_trace_rate_valid || return 1
  sim_flash_time_valid || return 1
  sim_flash_image_valid || return 1
  echo "$target"
}
