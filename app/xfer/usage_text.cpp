/*
 * Defines the help text spixfer prints, once, for every file that includes usage_text.h. That
 * header must be included first: its extern declaration gives the const definition below external
 * linkage, which a namespace-scope const would otherwise lack, so other files would then fail to
 * link against it.
 */
#include "app/xfer/usage_text.h"

namespace spixfer {

// A raw string literal, so backslashes and quotes pass through unescaped, and the text starts at
// the first character after the opening parenthesis and ends with one newline. The view refers to
// the literal's static storage, so it stays valid for the whole run, and its length leaves out the
// terminating null. The limits and exit codes written here are only text: nothing in this file
// ties them to the checks that apply them, so a changed limit must be changed here as well.
const std::string_view kUsageText =
    R"(spixfer: SPI transfers through the USB serial-bus adapter (LYNTOX.DLL)

Usage:
  spixfer [options] [BYTES...]        one transfer of BYTES, prints what came back
  spixfer [options] -i FILE           the bytes to send from a binary file (- = standard input)
  spixfer [options] --script FILE     a sequence of steps from a text file (- = standard input)
  spixfer --watch [--for SECONDS]     print plug and unplug events with their times until Ctrl+C
  spixfer --status                    the library found (its full path), the adapter open or not

BYTES: two hex digits per byte; blanks, commas or colons may separate bytes, and
  the bytes may be split over several arguments: 9F 00 00 00, 9F000000, 9f,00.
  XX*N is N copies of XX (N from 1 to 4096): 03 000000 00*256 reads 256 bytes.
  At most 4096 bytes per transfer.

Options:
  -n, --count N        bytes to transfer (decimal or 0x-hex, 1 to 4096); fewer than
                       given sends the first N, more than given is refused
  -m, --msb-first      most significant bit first (the default)
  -l, --lsb-first      least significant bit first; set before each transfer
  -d, --device N       the adapter's index (default 0)
  -o, --out FILE       the received bytes as binary (- = standard output) instead of
                       one line of hex pairs per transfer on standard output
  -x, --expect BYTES   compare what came back; ?? matches any byte
      --expect-file FILE  the expected bytes from a binary file
  -r, --repeat N       the same transfer N times (1 to 1000000)
      --interval MS    milliseconds between repeated transfers (0 to 3600000)
  -q, --quiet          no per-transfer lines
      --keep-going     do not stop at a mismatch; count them (exit 4 at the end)
      --for SECONDS    with --watch: stop after this many seconds
  -h, --help           this text

Script (--script): one step per line, # starts a comment:
  msb | lsb            the bit order of the following sends
  send BYTES           one transfer
  expect BYTES         check what the last send received (?? = any byte)
  wait MS              pause (0 to 3600000 ms)
  repeat N ... end     the steps between, N times (1 to 1000000); may nest
  Every line is checked before anything is sent; an error names file, line and
  column. The script stops at the first mismatch unless --keep-going.

With more than one transfer, a summary line goes to standard error at the end:
transfers, bytes, time per transfer in microseconds (min / median / max) and
mismatches.
Results go to standard output; diagnostics to standard error, one line each.
The adapter is closed on every way out, Ctrl+C and Ctrl+Break included.

Exit status:
  0  done (--watch: also when ended by Ctrl+C)
  1  usage or bad input; nothing was sent
  2  LYNTOX.DLL not found beside the program or in the system folder, or it lacks
     a function (named in the message)
  3  the adapter could not be opened, or a library call refused (named)
  4  received bytes differ from the expectation
  5  interrupted by Ctrl+C or Ctrl+Break before the transfers were done
)";

}  // namespace spixfer
