// The fonts the window draws with, as the wine prefix (or Windows) provides
// them: Marlett draws the caption buttons and message-box close button (on a
// prefix without it they show as the letters "0 1 r"); the message font and
// 宋体 carry the Chinese texts (without a CJK font they show as boxes).
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>

namespace {

struct FontCase {
  const char* what;
  const wchar_t* face;  // nullptr: the system's message font
  BYTE charset;
  const wchar_t* expectedFace;  // nullptr: any face
  wchar_t sample;               // a character the font must have a glyph for
};

const FontCase kFontCases[] = {
    // 'r' is Marlett's close button, '0' and '1' minimise and maximise.
    {"Marlett", L"Marlett", SYMBOL_CHARSET, L"Marlett", L'r'},
    {"SongTi", L"宋体", GB2312_CHARSET, nullptr, L'设'},
    {"MessageFont", nullptr, DEFAULT_CHARSET, nullptr, L'设'},
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.what; }

class PrefixFontTest : public ::testing::TestWithParam<FontCase> {};

HFONT CreateCaseFont(const FontCase& c) {
  LOGFONTW font = {};
  if (c.face == nullptr) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      return nullptr;
    }
    font = metrics.lfMessageFont;
  } else {
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = c.charset;
    lstrcpynW(font.lfFaceName, c.face, LF_FACESIZE);
  }
  return CreateFontIndirectW(&font);
}

TEST_P(PrefixFontTest, FaceIsFoundAndHasTheGlyph) {
  const FontCase& c = GetParam();
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HFONT font = CreateCaseFont(c);
  ASSERT_NE(font, nullptr);
  HGDIOBJ previous = SelectObject(dc, font);

  wchar_t face[LF_FACESIZE] = {};
  ASSERT_GT(GetTextFaceW(dc, LF_FACESIZE, face), 0);
  if (c.expectedFace != nullptr) {
    // A missing font is replaced by another face, whose letters then show.
    EXPECT_EQ(std::wstring(face), std::wstring(c.expectedFace));
  }
  WORD glyph = 0;
  ASSERT_EQ(GetGlyphIndicesW(dc, &c.sample, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS), 1u);
  EXPECT_NE(glyph, 0xFFFF) << "no glyph for U+" << std::hex << static_cast<int>(c.sample)
                           << " in the face chosen";

  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(WindowFonts, PrefixFontTest, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
