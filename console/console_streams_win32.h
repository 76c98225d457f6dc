// The program's standard streams and files, byte for byte: results to
// standard output (binary, never translated), one diagnostic line at a time to
// standard error, UTF-8 text shown as UTF-16 when a stream is a console.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace spixfer {

class ConsoleStreams {
 public:
  ConsoleStreams();
  ConsoleStreams(const ConsoleStreams&) = delete;
  ConsoleStreams& operator=(const ConsoleStreams&) = delete;
  ~ConsoleStreams();

  // Text to standard output, as it is (it carries its own line ends).
  void Out(std::string_view text) { Write(out_, text); }
  // "spixfer: <line>" and a line end to standard error.
  void Diagnostic(std::string_view line);
  // Bytes to standard output, untranslated.
  bool OutBinary(std::span<const std::uint8_t> bytes);

 private:
  void Write(HANDLE stream, std::string_view text);

  HANDLE out_;
  HANDLE err_;
  // Asked once: under wine each question is a round trip to its server.
  bool outIsConsole_;
  bool errIsConsole_;
  CRITICAL_SECTION lock_;  // lines from the library's thread (--watch) do not interleave
};

// UTF-8 and UTF-16 for names and messages.
std::string Utf8(std::wstring_view text);
std::wstring Utf16(std::string_view text);

struct FileRead {
  std::optional<std::string> contents;
  std::string error;  // when contents is empty: "cannot open x.bin: not found"
};

// The whole file, or standard input for "-" (binary, to its end).
FileRead ReadWholeFile(const std::string& name);

// The file behind -o: made ready before anything is sent, so a name that
// cannot be written is refused while nothing has gone out; emptied only
// when the first transfer is about to go, and removed again if it did not
// exist before and nothing was written.
class OutputFile {
 public:
  // "-" is standard output.
  static std::optional<OutputFile> Open(const std::string& name, std::string* error);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  bool Write(std::span<const std::uint8_t> bytes);

 private:
  OutputFile(HANDLE file, std::wstring path, bool existed, bool owned)
      : file_(file), path_(std::move(path)), existed_(existed), owned_(owned) {}

  HANDLE file_;
  std::wstring path_;
  bool existed_;
  bool owned_;  // false for standard output
  bool written_ = false;
};

}  // namespace spixfer
