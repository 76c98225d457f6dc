// Decoding a VCD trace with sigrok-cli's SPI protocol decoder, a reader we
// did not write, through tests/support/spi_decode.sh. Native (POSIX) only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace simtest {

// sigrok-cli's full path from PATH, or empty when it is not there.
std::filesystem::path FindSigrokCli();

struct SpiDecodeOptions {
  bool lsbFirst = false;
  bool useChipSelect = true;  // false: every clock counts, chip select or not
};

struct SpiDecode {
  std::string error;  // non-empty when sigrok-cli could not be run or failed
  // With chip select: one entry per chip-select frame, its bytes as
  // "9F 00 00 00". Without: one entry per byte.
  std::vector<std::string> mosi;
  std::vector<std::string> miso;
};

SpiDecode DecodeSpi(const std::filesystem::path& vcd, const SpiDecodeOptions& options = {});

// The trace decoded as serial-flash commands: sigrok's SPI decoder (most
// significant bit first, chip select 0) with its spiflash decoder stacked,
// one annotation text per line. error is set when sigrok-cli failed.
std::vector<std::string> DecodeSpiFlash(const std::filesystem::path& vcd, std::string& error);

}  // namespace simtest
