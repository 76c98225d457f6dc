#!/usr/bin/env bash
# Decodes the traces the wire-trace end-to-end tests left (see trace_test.cpp,
# flash_test.cpp) with sigrok-cli's SPI decoder (tests/support/spi_decode.sh)
# and compares each with its .expect file. A trace with a .spiflash file is
# decoded again with the spiflash decoder stacked on SPI: its output must not
# be empty (sigrok-cli exits 0 even on a wrong channel name) and must hold
# each line of that file.
# Usage: decode_traces.sh FOLDER
set -uo pipefail
folder="${1:?usage: decode_traces.sh FOLDER}"
decode="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/spi_decode.sh"
shopt -s nullglob
expectations=("$folder"/*.expect)
if [ ${#expectations[@]} -eq 0 ]; then
  echo "no traces to decode in $folder: did e2e_trace_test run?" >&2
  exit 1
fi
passed=0
failed=0
for expect in "${expectations[@]}"; do
  trace="${expect%.expect}.vcd"
  name="$(basename "${expect%.expect}")"
  order="$(sed -n 's/^bitorder //p' "$expect")"
  if ! decoded="$("$decode" "$trace" "$order" 2>&1)"; then
    echo "FAIL $name: $decoded"
    failed=$((failed + 1))
    continue
  fi
  # Expected and decoded, each direction's frames in order.
  want="$(grep '^mosi ' "$expect"; grep '^miso ' "$expect")"
  if [ -n "$decoded" ] && [ "$want" = "$decoded" ]; then
    echo "ok   $name ($(grep -c '^mosi ' "$expect") frames, $order)"
    passed=$((passed + 1))
  else
    echo "FAIL $name: decoded frames differ from what was sent and received"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$decoded") | cut -c1-200 | head -20
    failed=$((failed + 1))
  fi
done
for lines in "$folder"/*.spiflash; do
  trace="${lines%.spiflash}.vcd"
  name="$(basename "${lines%.spiflash}") (spiflash)"
  out="$(bash "$decode" "$trace" msb-first flash 2>&1)"
  missing=""
  while IFS= read -r line; do
    grep -qF -- "$line" <<<"$out" || missing+="  $line"$'\n'
  done <"$lines"
  if [ -n "$out" ] && [ -z "$missing" ]; then
    echo "ok   $name ($(wc -l <<<"$out") annotations)"
    passed=$((passed + 1))
  else
    echo "FAIL $name: the spiflash decoder's output lacks:"
    printf '%s' "${missing:-  (it is empty)}"$'\n'
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
