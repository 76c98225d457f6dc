#!/usr/bin/env bash
# Refused before anything starts, with one line saying what is valid:
# - run.sh and scripts/lyntosim.sh refuse a simulator setting the stand-in
#   library would not take (its own parse code, sim/environment, decides), and
#   go on with every value it takes;
# - run.sh, lyntosim.sh, wine-run.sh and wine-session.sh refuse a DISPLAY that
#   no X server answers on, naming it and what to do.
# The scripts run from a copy of the tree whose install-deps.sh and wine's
# programs are stubs that only note they were reached.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=script_test_lib.sh
source "$here/script_test_lib.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

tree="$scratch/tree"
mkdir -p "$tree/sim" "$scratch/bin"
cp "$root/run.sh" "$tree/"
cp -r "$root/scripts" "$tree/"
cp -r "$root/sim/environment" "$tree/sim/"
cp -r "$root/unicode" "$tree/"
reached="$scratch/reached"
cat >"$tree/scripts/install-deps.sh" <<STUB
#!/usr/bin/env bash
echo install-deps >>"$reached"
exit 99
STUB
for program in wine wineboot wineserver Xvfb cmake; do
  cat >"$scratch/bin/$program" <<STUB
#!/usr/bin/env bash
echo $program >>"$reached"
STUB
  chmod +x "$scratch/bin/$program"
done
chmod +x "$tree/scripts/install-deps.sh"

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

# LYNTOX_SIM_FLASH_TIME and LYNTOX_SIM_FLASH_IMAGE ("-" unset), each with
# the other settings unset, and the verdict. An image file of the wrong size
# is the library's to refuse when it loads it (the path may be a Windows one).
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
  "- $scratch/absent.bin accept"
  "- 'C:\\images\\flash.bin' accept"
)

run_case() {
  local script="$1" target="$2" plugged="$3" rate="$4" verdict="$5"
  local flash_time="${6:--}" flash_image="${7:--}"
  local -a env_args=(env -u LYNTOX_SIM_TARGET -u LYNTOX_SIM_PLUGGED -u LYNTOX_SIM_TRACE_SCK_HZ
                     -u LYNTOX_SIM_FLASH_TIME -u LYNTOX_SIM_FLASH_IMAGE
                     -u DISPLAY "PATH=$scratch/bin:$PATH" "WINEPREFIX=$scratch/wineprefix")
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

# A display nothing answers on, given to each script that draws.
dead=":$(free_display_number 700)"
display_scripts=(run.sh scripts/lyntosim.sh scripts/wine-run.sh scripts/wine-session.sh)
for script in "${display_scripts[@]}"; do
  name="$script DISPLAY=$dead"
  rm -f "$reached"
  status=0
  env -u LYNTOX_SIM_TARGET "DISPLAY=$dead" "PATH=$scratch/bin:$PATH" \
    "WINEPREFIX=$scratch/wineprefix" "$tree/$script" status >"$scratch/out" 2>"$scratch/err" ||
    status=$?
  [ "$status" -ne 0 ] || fail "$name: exit status 0"
  [ ! -e "$reached" ] || fail "$name: went on to $(cat "$reached" | tr '\n' ' ')"
  [ ! -s "$scratch/out" ] || fail "$name: printed on standard output: $(cat "$scratch/out")"
  lines="$(wc -l <"$scratch/err")"
  [ "$lines" -eq 1 ] || fail "$name: $lines lines on standard error: $(cat "$scratch/err")"
  err="$(cat "$scratch/err")"
  [[ "$err" == *"DISPLAY=\"$dead\""* && "$err" == *"unset DISPLAY"* && "$err" == *"X server"* ]] ||
    fail "$name: message does not name the display and what to do: $err"
done

total=$((2 * (${#cases[@]} + ${#flash_cases[@]}) + ${#display_scripts[@]}))
echo "$total cases, $failures failed"
[ "$failures" -eq 0 ]
