/*
 * Reads a VCD trace back through sigrok-cli by running the SPIDEMO_SPI_DECODE shell script with
 * bash, then keeps the output lines that begin with a direction or annotation word. DecodeSpi and
 * DecodeSpiFlash build the script's command line, with each path quoted by Quote, and hand it to
 * Run. Lines then splits the output. FindSigrokCli only reports whether sigrok-cli can be found on
 * PATH; the script is what runs it.
 */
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
  // fread fills the 64 KiB buffer repeatedly until it returns 0, so output of any length is read
  // whole.
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  // A failed pclose, a child killed by a signal and a non-zero exit all count as failure. The
  // output read so far is still returned so the caller can attach it to the error.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "failed (status " + std::to_string(status) + "): " + command;
  }
  return output;
}

std::string Quote(const std::string& text) {
  std::string out = "'";
  // Inside single quotes the shell treats every character literally except the quote itself. Each
  // ' is therefore written as '\'': close the quote, add an escaped quote, reopen. For example,
  // it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The decoder's lines for one direction ("mosi ..."), that word stripped.
std::vector<std::string> Lines(const std::string& output, const std::string& direction) {
  std::vector<std::string> texts;
  std::istringstream lines(output);
  std::string line;
  const std::string prefix = direction + " ";
  while (std::getline(lines, line)) {
    // rfind with position 0 only matches at the start, so this keeps lines that begin with the
    // direction word and a space.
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
  // An empty PATH entry is skipped rather than taken as the current directory.
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / "sigrok-cli";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

SpiDecode DecodeSpi(const std::filesystem::path& vcd, const SpiDecodeOptions& options) {
  SpiDecode result;
  // The tests' one decoder call, shared with the end-to-end trace checks.
  const std::string command = std::string("bash ") + Quote(SPIDEMO_SPI_DECODE) + " " +
                              Quote(vcd.string()) +
                              (options.lsbFirst ? " lsb-first" : " msb-first") +
                              (options.useChipSelect ? " frames" : " bytes") + " 2>&1";
  const std::string output = Run(command, result.error);
  if (!result.error.empty()) {
    result.error += "\n" + output;
    return result;
  }
  result.mosi = Lines(output, "mosi");
  result.miso = Lines(output, "miso");
  return result;
}

std::vector<std::string> DecodeSpiFlash(const std::filesystem::path& vcd, std::string& error) {
  const std::string command = std::string("bash ") + Quote(SPIDEMO_SPI_DECODE) + " " +
                              Quote(vcd.string()) + " msb-first flash 2>&1";
  const std::string output = Run(command, error);
  if (!error.empty()) {
    error += "\n" + output;
    return {};
  }
  return Lines(output, "flash");
}

}  // namespace simtest
