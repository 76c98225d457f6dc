#!/usr/bin/env bash
# run.sh and scripts/lyntosim.sh refuse a simulator setting the stand-in library
# would not take (sim/sim_config.cpp, sim/trace_settings.cpp) before they start anything, with one line
# naming the valid values, and go on with every value it takes.
# The scripts run from a copy of the tree whose install-deps.sh and `wine` are
# stubs that only note they were reached.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

tree="$scratch/tree"
mkdir -p "$tree/scripts" "$scratch/bin"
cp "$root/run.sh" "$tree/"
cp "$root"/scripts/*.sh "$tree/scripts/"
reached="$scratch/reached"
cat >"$tree/scripts/install-deps.sh" <<STUB
#!/usr/bin/env bash
echo install-deps >>"$reached"
exit 99
STUB
cat >"$scratch/bin/wine" <<STUB
#!/usr/bin/env bash
echo wine >>"$reached"
STUB
chmod +x "$tree/scripts/install-deps.sh" "$scratch/bin/wine"

# target plugged trace-rate verdict; "-" leaves the variable unset, "''"
# sets it empty.
cases=(
  "- - - accept"
  "flash - - accept"
  "loopback 0 - accept"
  "Loopback - - accept"
  "FLASH 1 - accept"
  "'' '' '' accept"
  "eeprom - - target"
  "flash2 - - target"
  "' flash' - - target"
  "loop - - target"
  "- yes - plugged"
  "- 01 - plugged"
  "loopback 2 - plugged"
  "- - 1000 accept"
  "- - 50000000 accept"
  "- - 0002000000 accept"
  "- - 999 rate"
  "- - 50000001 rate"
  "- - 4294967297000 rate"
  "- - 2MHz rate"
  "- - +2000000 rate"
  "- - ' 2000000' rate"
)

# LYNTOX_SIM_FLASH_TIME and LYNTOX_SIM_FLASH_IMAGE (a name in the scratch
# folder, "-" unset), each with the other settings unset, and the verdict.
good_image="$scratch/good.bin"
short_image="$scratch/short.bin"
head -c 1048576 /dev/zero >"$good_image"
head -c 1000 /dev/zero >"$short_image"
flash_cases=(
  "typical - accept"
  "INSTANT - accept"
  "max - accept"
  "0.1 - accept"
  "10000 - accept"
  ".5 - accept"
  "0 - flashtime"
  "10000.1 - flashtime"
  "-1 - flashtime"
  "1e2 - flashtime"
  "fast - flashtime"
  "- $good_image accept"
  "- $scratch/absent.bin accept"
  "- $short_image image"
  "- $scratch image"
)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run_case() {
  local script="$1" target="$2" plugged="$3" rate="$4" verdict="$5"
  local flash_time="${6:--}" flash_image="${7:--}"
  local -a env_args=(env -u LYNTOX_SIM_TARGET -u LYNTOX_SIM_PLUGGED -u LYNTOX_SIM_TRACE_SCK_HZ
                     -u LYNTOX_SIM_FLASH_TIME -u LYNTOX_SIM_FLASH_IMAGE
                     -u DISPLAY "PATH=$scratch/bin:$PATH")
  [ "$target" = "-" ] || env_args+=("LYNTOX_SIM_TARGET=$target")
  [ "$plugged" = "-" ] || env_args+=("LYNTOX_SIM_PLUGGED=$plugged")
  [ "$rate" = "-" ] || env_args+=("LYNTOX_SIM_TRACE_SCK_HZ=$rate")
  [ "$flash_time" = "-" ] || env_args+=("LYNTOX_SIM_FLASH_TIME=$flash_time")
  [ "$flash_image" = "-" ] || env_args+=("LYNTOX_SIM_FLASH_IMAGE=$flash_image")
  local name="$script TARGET=$target PLUGGED=$plugged TRACE_SCK_HZ=$rate FLASH_TIME=$flash_time FLASH_IMAGE=$flash_image"
  rm -f "$reached"
  local status=0
  "${env_args[@]}" "$tree/$script" status >"$scratch/out" 2>"$scratch/err" || status=$?

  if [ "$verdict" = accept ]; then
    [ -s "$reached" ] || fail "$name: refused ($(cat "$scratch/err"))"
    return
  fi
  [ "$status" -ne 0 ] || fail "$name: exit status 0"
  [ ! -e "$reached" ] || fail "$name: went on to $(cat "$reached")"
  [ ! -s "$scratch/out" ] || fail "$name: printed on standard output: $(cat "$scratch/out")"
  local lines
  lines="$(wc -l <"$scratch/err")"
  [ "$lines" -eq 1 ] || fail "$name: $lines lines on standard error"
  local err
  err="$(cat "$scratch/err")"
  case "$verdict" in
    target) [[ "$err" == *LYNTOX_SIM_TARGET* && "$err" == *flash* && "$err" == *loopback* ]] ||
              fail "$name: message does not name the variable and both targets: $err" ;;
    plugged) [[ "$err" == *LYNTOX_SIM_PLUGGED* && "$err" == *0* && "$err" == *1* ]] ||
               fail "$name: message does not name the variable and 0/1: $err" ;;
    rate) [[ "$err" == *LYNTOX_SIM_TRACE_SCK_HZ* && "$err" == *1000* && "$err" == *50000000* ]] ||
            fail "$name: message does not name the variable and the range: $err" ;;
    flashtime) [[ "$err" == *LYNTOX_SIM_FLASH_TIME* && "$err" == *typical* && "$err" == *instant* && "$err" == *10000* ]] ||
                 fail "$name: message does not name the variable and the values: $err" ;;
    image) [[ "$err" == *LYNTOX_SIM_FLASH_IMAGE* && "$err" == *1048576* ]] ||
             fail "$name: message does not name the variable and the size: $err" ;;
  esac
}

for script in run.sh scripts/lyntosim.sh; do
  for row in "${cases[@]}"; do
    eval "set -- $row"
    run_case "$script" "$1" "$2" "$3" "$4"
  done
  for row in "${flash_cases[@]}"; do
    eval "set -- $row"
    run_case "$script" - - - "$3" "$1" "$2"
  done
done

total=$((2 * (${#cases[@]} + ${#flash_cases[@]})))
echo "$total cases, $failures failed"
[ "$failures" -eq 0 ]
