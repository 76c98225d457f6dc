#include "tests/sim/trace/sigrok_spi.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace simtest {

namespace {

// Runs command through the shell; its standard output, or error set.
std::string Run(const std::string& command, std::string& error) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    error = "cannot start: " + command;
    return output;
  }
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "failed (status " + std::to_string(status) + "): " + command;
  }
  return output;
}

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The annotations' texts, the decoder's "spi-1: " stripped, one per line.
std::vector<std::string> Annotations(const std::string& output,
                                     const std::string& prefix = "spi-1: ") {
  std::vector<std::string> texts;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) == 0) texts.push_back(line.substr(prefix.size()));
  }
  return texts;
}

}  // namespace

std::filesystem::path FindSigrokCli() {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::istringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / "sigrok-cli";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

SpiDecode DecodeSpi(const std::filesystem::path& vcd, const SpiDecodeOptions& options) {
  SpiDecode result;
  const std::filesystem::path sigrok = FindSigrokCli();
  if (sigrok.empty()) {
    result.error =
        "sigrok-cli is not on PATH (Debian package sigrok-cli; "
        "scripts/install-deps.sh installs it)";
    return result;
  }
  std::string decoder = "spi:clk=SCK:mosi=MOSI:miso=MISO:cpol=0:cpha=0:bitorder=";
  decoder += options.lsbFirst ? "lsb-first" : "msb-first";
  if (options.useChipSelect) decoder += ":cs=CS0:cs_polarity=active-low";
  const char* classes[2][2] = {{"mosi-transfer", "miso-transfer"}, {"mosi-data", "miso-data"}};
  const auto& chosen = classes[options.useChipSelect ? 0 : 1];
  for (int direction = 0; direction < 2; ++direction) {
    const std::string command = Quote(sigrok.string()) + " -i " + Quote(vcd.string()) +
                                " -I vcd -P " + decoder + " -A spi=" + chosen[direction] + " 2>&1";
    const std::string output = Run(command, result.error);
    if (!result.error.empty()) {
      result.error += "\n" + output;
      return result;
    }
    (direction == 0 ? result.mosi : result.miso) = Annotations(output);
  }
  return result;
}

std::vector<std::string> DecodeSpiFlash(const std::filesystem::path& vcd, std::string& error) {
  const std::filesystem::path sigrok = FindSigrokCli();
  if (sigrok.empty()) {
    error = "sigrok-cli is not on PATH";
    return {};
  }
  const std::string command =
      Quote(sigrok.string()) + " -i " + Quote(vcd.string()) +
      " -I vcd -P spi:clk=SCK:mosi=MOSI:miso=MISO:cs=CS0:cs_polarity=active-low:cpol=0:cpha=0,"
      "spiflash -A spiflash 2>&1";
  const std::string output = Run(command, error);
  if (!error.empty()) {
    error += "\n" + output;
    return {};
  }
  return Annotations(output, "spiflash-1: ");
}

}  // namespace simtest
