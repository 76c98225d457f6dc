// The environment as a POSIX process sees it (bytes, taken as UTF-8), read
// the way wine hands it to the library: the scripts' settings check runs
// natively and must read what the library will read.
#include <cstdlib>

#include "sim/environment/environment.h"
#include "unicode/utf16_text.h"

namespace lyntosim {

std::optional<std::u16string> ReadWideEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  if (auto wide = unicode::Utf8ToUtf16(value)) return wide;
  // Not UTF-8: each byte that is not ASCII stands for a character we cannot name.
  std::u16string wide;
  for (const char* c = value; *c; ++c) {
    wide += static_cast<unsigned char>(*c) < 0x80 ? static_cast<char16_t>(*c) : u'\uFFFD';
  }
  return wide;
}

std::optional<std::string> ReadEnvironment(const char* name) {
  const auto wide = ReadWideEnvironment(name);
  if (!wide) return std::nullopt;
  std::string value;
  value.reserve(wide->size());
  for (const char16_t c : *wide) value += c < 0x80 ? static_cast<char>(c) : '?';
  return value;
}

}  // namespace lyntosim
