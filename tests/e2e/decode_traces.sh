#!/usr/bin/env bash
# Decodes the traces the wire-trace end-to-end tests left (see trace_test.cpp,
# flash_test.cpp) with sigrok-cli's SPI decoder and compares each with its
# .expect file. A trace with a .spiflash file is decoded again with the
# spiflash decoder stacked on SPI: its output must not be empty (sigrok-cli
# exits 0 even on a wrong channel name) and must hold each line of that file.
# Usage: decode_traces.sh FOLDER
set -uo pipefail
folder="${1:?usage: decode_traces.sh FOLDER}"
if ! command -v sigrok-cli >/dev/null; then
  echo "sigrok-cli is not on PATH: it reads the traces (Debian package sigrok-cli;" \
       "scripts/install-deps.sh installs it)" >&2
  exit 1
fi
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
  decoded=""
  for direction in mosi miso; do
    if ! out="$(sigrok-cli -i "$trace" -I vcd \
        -P "spi:clk=SCK:mosi=MOSI:miso=MISO:cs=CS0:cs_polarity=active-low:cpol=0:cpha=0:bitorder=$order" \
        -A "spi=$direction-transfer" 2>&1)"; then
      echo "FAIL $name: sigrok-cli failed: $out"
      decoded=""
      break
    fi
    decoded+="$(sed -n "s/^spi-1: /$direction /p" <<<"$out")"$'\n'
  done
  # Expected and decoded, each direction's frames in order.
  want="$(grep '^mosi ' "$expect"; grep '^miso ' "$expect")"
  if [ -n "$decoded" ] && [ "$want" = "$(printf '%s' "$decoded" | sed '/^$/d')" ]; then
    echo "ok   $name ($(grep -c '^mosi ' "$expect") frames, $order)"
    passed=$((passed + 1))
  else
    echo "FAIL $name: decoded frames differ from what was sent and received"
    diff <(printf '%s\n' "$want") <(printf '%s' "$decoded" | sed '/^$/d') | cut -c1-200 | head -20
    failed=$((failed + 1))
  fi
done
for lines in "$folder"/*.spiflash; do
  trace="${lines%.spiflash}.vcd"
  name="$(basename "${lines%.spiflash}") (spiflash)"
  out="$(sigrok-cli -i "$trace" -I vcd \
      -P "spi:clk=SCK:mosi=MOSI:miso=MISO:cs=CS0:cs_polarity=active-low:cpol=0:cpha=0,spiflash" \
      -A spiflash 2>&1)"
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
