// UTF-8 <-> UTF-16, for texts that cross between UTF-16 windows and paths
// and UTF-8 command lines, reports and files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace unicode {

// nullopt when text is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace unicode
