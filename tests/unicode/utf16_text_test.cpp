// Texts between lyntosim's command line (UTF-8) and the library's paths (UTF-16).
#include "unicode/utf16_text.h"

#include <gtest/gtest.h>

namespace unicode {
namespace {

// The cases cover empty text, ASCII, characters from the Basic Multilingual Plane, and a character
// that needs a surrogate pair.
TEST(Utf16Text, RoundTrip) {
  for (const std::u16string& text :
       {std::u16string(u""), std::u16string(u"C:\\trace.vcd"), std::u16string(u"\u00E9\u8F68"),
        std::u16string(u"\U0001F600x")}) {
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  }
  EXPECT_EQ(Utf16ToUtf8(u"\u8F68"), "\xE8\xBD\xA8");
}

TEST(Utf16Text, InvalidUtf8IsRefused) {
  for (const char* bad :
       {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE8\xBD"}) {
    // Invalid UTF-8 is refused outright, whereas invalid UTF-16 is replaced (see below).
    EXPECT_FALSE(Utf8ToUtf16(bad)) << bad;
  }
}

TEST(Utf16Text, UnpairedSurrogateBecomesReplacement) {
  // One unpaired high surrogate becomes U+FFFD, and the character after it is kept.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"),
            "\xEF\xBF\xBD"
            "a");
}

TEST(Utf16Text, SurrogatePairsAndStrayHalves) {
  EXPECT_EQ(Utf16ToUtf8(u"A中\U0001F600"), "A\xE4\xB8\xAD\xF0\x9F\x98\x80");
  // A high surrogate and a low surrogate that are not adjacent are each replaced on their own.
  const char16_t stray[] = {0xD800, u'x', 0xDC00};
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(stray, 3)), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

}  // namespace
}  // namespace unicode
