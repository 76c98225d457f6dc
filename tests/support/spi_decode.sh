#!/usr/bin/env bash
# spi_decode.sh <trace.vcd> <msb-first|lsb-first> [frames|bytes|flash]
# The tests' one reading of a wire trace with sigrok-cli's SPI decoder (mode
# 0, signals SCK, MOSI, MISO and active-low CS0, as the stand-in writes them).
# Prints "mosi <bytes>" lines, then "miso <bytes>" lines: with "frames" (the
# default) one line per chip-select frame ("mosi 9F 00 00 00"); with "bytes"
# one line per byte, every clock counted, chip select or not. With "flash"
# the spiflash decoder is stacked on the frames and its annotations are
# printed as "flash <text>" lines (commands, addresses, data, status bits).
# sigrok-cli exits 0 even when a signal name is wrong, printing nothing; the
# callers compare against what they expect, so an empty decode fails there.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <trace.vcd> <msb-first|lsb-first> [frames|bytes|flash]" >&2
  exit 2
fi
trace="$1" order="$2" unit="${3:-frames}"
if ! command -v sigrok-cli >/dev/null; then
  echo "sigrok-cli is not on PATH: it reads the traces (Debian package sigrok-cli;" \
       "scripts/install-deps.sh installs it)" >&2
  exit 1
fi
decoder="spi:clk=SCK:mosi=MOSI:miso=MISO:cpol=0:cpha=0:bitorder=$order"
case "$unit" in
  frames | flash) decoder+=":cs=CS0:cs_polarity=active-low" class=transfer ;;
  bytes) class=data ;;
  *) echo "$0: $unit is not frames, bytes or flash" >&2; exit 2 ;;
esac
# decode <decoders> <annotations> <prefix to strip> <word to put instead>
decode() {
  local out
  if ! out="$(sigrok-cli -i "$trace" -I vcd -P "$1" -A "$2" 2>&1)"; then
    echo "sigrok-cli failed on $trace: $out" >&2
    exit 1
  fi
  sed -n "s/^$3/$4 /p" <<<"$out"
}
if [ "$unit" = flash ]; then
  # Some annotations run over several lines (a status register and its
  # bits); each line is printed with the word.
  if ! out="$(sigrok-cli -i "$trace" -I vcd -P "$decoder,spiflash" -A spiflash 2>&1)"; then
    echo "sigrok-cli failed on $trace: $out" >&2
    exit 1
  fi
  [ -z "$out" ] || sed -e 's/^spiflash-1: //' -e 's/^/flash /' <<<"$out"
  exit 0
fi
for direction in mosi miso; do
  decode "$decoder" "spi=$direction-$class" "spi-1: " "$direction"
done
