#!/usr/bin/env bash
# Decodes the wire trace of spixfer's flash script (spixfer_transfer_test)
# with sigrok-cli's spi decoder stacked with spiflash (tests/support/spi_decode.sh),
# and checks the flash
# commands, their addresses and data as the decoder reads them.
# Usage: decode_flash_trace.sh TRACE.vcd
set -uo pipefail
trace="${1:?usage: decode_flash_trace.sh TRACE.vcd}"
[ -s "$trace" ] || { echo "no trace at $trace: did spixfer_transfer_test run?" >&2; exit 1; }
decode="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/spi_decode.sh"
if ! decoded="$(bash "$decode" "$trace" msb-first flash 2>&1)"; then
  echo "FAIL: $decoded"
  exit 1
fi
# sigrok-cli exits 0 even when a channel name is wrong: empty output is a failure.
if [ -z "$decoded" ]; then
  echo "FAIL: sigrok-cli decoded nothing from $trace"
  exit 1
fi
failed=0
check() {
  local what="$1" want="$2" got="$3"
  if [ "$want" = "$got" ]; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | head -20
    failed=$((failed + 1))
  fi
}
# The decoder names a status read at its start and again at its end: one
# entry per command once repeats are folded.
commands="$(sed -n 's/^flash Command: //p' <<<"$decoded" | uniq)"
check "commands in order" "Write enable (WREN)
Read status register (RDSR)
Page program (PP)
Read status register (RDSR)
Read data (READ)" "$commands"
check "page program address and data" \
  "Page program (addr 0x012300, 4 bytes): de ad be ef" \
  "$(grep -o 'Page program (addr.*' <<<"$decoded")"
check "read back address and data" \
  "Read data (addr 0x012300, 6 bytes): de ad be ef ff ff" \
  "$(grep -o 'Read data (addr.*' <<<"$decoded")"
check "write enable latch seen set once, then clear" "set
not set
not set
not set" "$(sed -n 's/^flash Internal write enable latch is \(.*\)\.$/\1/p' <<<"$decoded")"
echo "$failed failed"
[ "$failed" -eq 0 ]
