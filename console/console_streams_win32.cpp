/*
 * Console and file input and output for the tool. Write sends UTF-8 text to standard output or
 * error: to a console handle it goes as UTF-16 through WriteConsoleW, to anything else as the
 * bytes given, and always under one lock so that lines from different threads do not interleave.
 * ReadWholeFile reads a named file, or standard input for "-", up to a 16 MiB cap, and turns
 * failures into readable reasons. OutputFile opens its file without truncating it, drops the old
 * contents only at the first Write, and deletes a file it created if nothing was ever written.
 */
#include "console/console_streams_win32.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <utility>

#include "unicode/utf16_text.h"

namespace spixfer {
namespace {

// Files above this are not read: no BYTES or script of real use comes near it.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

// GetConsoleMode succeeds only on a console handle, so output redirected to a file or a pipe gives
// false.
bool IsConsole(HANDLE stream) {
  DWORD mode = 0;
  return GetConsoleMode(stream, &mode) != 0;
}

bool WriteAll(HANDLE stream, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    // Chunks of at most 1 MiB keep the length within a DWORD; 2.5 MiB goes out as 1, 1 and 0.5
    // MiB. A short write advances by what was written, and zero written fails the call so the loop
    // cannot spin.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
    if (!WriteFile(stream, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "not found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "in use by another program";
    default:
      return "system error " + std::to_string(error);
  }
}

std::optional<std::string> ReadToEnd(HANDLE stream, std::string& error, const std::string& name) {
  std::string contents;
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(stream, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD code = GetLastError();
      // A closed pipe or end of file shows up as a failed read, and here it ends the input
      // normally.
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;  // the writer is done
      error = "cannot read " + name + ": " + Reason(code);
      return std::nullopt;
    }
    if (got == 0) break;
    contents.append(buffer, got);
    // Checked after each append, so up to one 64 KiB buffer beyond the cap is read before the
    // error.
    if (contents.size() > kMaxFileBytes) {
      error = name + " is larger than 16 MiB";
      return std::nullopt;
    }
  }
  return contents;
}

}  // namespace

// On Windows wchar_t is 16 bits and holds UTF-16, so the same code units are viewed as char16_t.
std::string Utf8(std::wstring_view text) {
  return unicode::Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::wstring Utf16(std::string_view text) {
  // MultiByteToWideChar fails on a zero length, so empty text returns early.
  if (text.empty()) return {};
  // The first call only measures the UTF-16 length; the second fills a string of exactly that
  // size.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

ConsoleStreams::ConsoleStreams()
    : out_(GetStdHandle(STD_OUTPUT_HANDLE)),
      err_(GetStdHandle(STD_ERROR_HANDLE)),
      outIsConsole_(IsConsole(out_)),
      errIsConsole_(IsConsole(err_)) {
  // Nothing here goes through the C runtime's streams, but a library that
  // prints must not translate line ends either.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  InitializeCriticalSection(&lock_);
}

ConsoleStreams::~ConsoleStreams() { DeleteCriticalSection(&lock_); }

void ConsoleStreams::Write(HANDLE stream, std::string_view text) {
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  EnterCriticalSection(&lock_);
  // Any handle other than out_ uses the standard error flag.
  if (stream == out_ ? outIsConsole_ : errIsConsole_) {
    const std::wstring wide = Utf16(text);
    DWORD written = 0;
    WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteAll(stream, text.data(), text.size());
  }
  LeaveCriticalSection(&lock_);
}

void ConsoleStreams::Diagnostic(std::string_view line) {
  // The line end is written explicitly as CR LF.
  Write(err_, "spixfer: " + std::string(line) + "\r\n");
}

bool ConsoleStreams::OutBinary(std::span<const std::uint8_t> bytes) {
  return WriteAll(out_, bytes.data(), bytes.size());
}

FileRead ReadWholeFile(const std::string& name) {
  FileRead read;
  if (name == "-") {
    read.contents = ReadToEnd(GetStdHandle(STD_INPUT_HANDLE), read.error, "standard input");
    return read;
  }
  const HANDLE file = CreateFileW(Utf16(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    read.error = "cannot open " + name + ": " + Reason(GetLastError());
    return read;
  }
  read.contents = ReadToEnd(file, read.error, name);
  CloseHandle(file);
  return read;
}

std::optional<OutputFile> OutputFile::Open(const std::string& name, std::string* error) {
  // Standard output is marked as existing and not owned, so Write never truncates it and the
  // destructor neither closes nor deletes it.
  if (name == "-") return OutputFile(GetStdHandle(STD_OUTPUT_HANDLE), L"", true, false);
  const std::wstring path = Utf16(name);
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot write " + name + ": " + Reason(GetLastError());
    return std::nullopt;
  }
  // OPEN_ALWAYS leaves an existing file's contents in place and then reports ERROR_ALREADY_EXISTS,
  // which is recorded so that only a file created here can be deleted.
  return OutputFile(file, path, GetLastError() == ERROR_ALREADY_EXISTS, true);
}

// The moved-from object is left not owned, so its destructor does nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::exchange(other.file_, INVALID_HANDLE_VALUE)),
      path_(std::move(other.path_)),
      existed_(other.existed_),
      owned_(std::exchange(other.owned_, false)),
      written_(other.written_) {}

OutputFile::~OutputFile() {
  if (!owned_) return;
  CloseHandle(file_);
  // A file this object created but never wrote to is removed, so a failed run leaves no empty file
  // behind.
  if (!written_ && !existed_) DeleteFileW(path_.c_str());
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (!written_ && owned_) {
    // The old contents go only now that new ones come.
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file_);
  }
  written_ = true;
  return WriteAll(file_, bytes.data(), bytes.size());
}

}  // namespace spixfer
