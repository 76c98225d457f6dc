// A 1 MiB paste into the data box (a hex dump: 32 bytes a line), with an
// empty, a small, the largest allowed and out-of-range lengths. The program
// stays alive and answering, and no transfer longer than the 4096-byte
// buffer reaches the library.
#include "panel/control_ids.h"
#include "tests/e2e/app_session.h"
#include "tests/e2e/figure.h"
#include "tests/win32/clipboard_paste.h"
#include "tests/win32/remote_window.h"

namespace spidemo::e2e {
namespace {

constexpr std::size_t kPasteChars = 1u << 20;
constexpr DWORD kPasteTimeoutMs = 120000;

// Lines of 64 hex digits and CR LF, 1 MiB of text in all. A single line of
// that size would take wine's multi-line edit box hours to lay out.
const std::wstring& HexDump() {
  static const std::wstring text = [] {
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring t;
    t.reserve(kPasteChars);
    for (std::size_t i = 0; t.size() < kPasteChars; ++i) {
      if (t.size() % 66 == 64) {
        t += L"\r\n";
      } else {
        t += kDigits[(i * 7) & 0xF];
      }
    }
    t.resize(kPasteChars);
    return t;
  }();
  return text;
}

struct PasteCase {
  const char* name;
  const wchar_t* length;
  const wchar_t* lengthAfter;  // nullptr: a message stops the command
  std::size_t bytesMoved;
};

class LargePasteTest : public AppTestWithParam<PasteCase> {};

TEST_P(LargePasteTest, StaysAliveAndWithinTheBuffer) {
  const PasteCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(
      Start(LaunchOptions().Target(L"loopback").Library(LibraryChoice::kJournaled)));
  const double pasteStart = NowMicroseconds();
  ASSERT_TRUE(PasteInto(App().Control(kIdDataBox), HexDump(), kPasteTimeoutMs));
  ReportFigure("1 MiB paste into the data box", (NowMicroseconds() - pasteStart) / 1000, "ms");
  ASSERT_TRUE(App().TypeLength(c.length));
  const double pressed = NowMicroseconds();
  ASSERT_TRUE(App().PressReadWrite());
  if (c.lengthAfter == nullptr) {
    ASSERT_NO_FATAL_FAILURE(
        ExpectMessageBox(L"数据字节数不能超过1000H！", BoxStyle::kExclamationOk));
    EXPECT_EQ(App().LengthText(), c.length);
    EXPECT_TRUE(App().DataText() == HexDump()) << "the pasted text was changed";
  } else {
    ASSERT_TRUE(WaitUntil([&] { return App().LengthText() == c.lengthAfter || App().MessageBox(); },
                          kPasteTimeoutMs));
    ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
    EXPECT_EQ(App().LengthText(), c.lengthAfter);
    const std::wstring data = App().DataText();
    if (c.bytesMoved == 0) {
      EXPECT_TRUE(data == HexDump()) << "nothing moved, yet the data box changed";
    } else {
      // Loopback: the bytes come back as they went, one group each.
      EXPECT_EQ(data.size(), 3 * c.bytesMoved);
      EXPECT_EQ(data.substr(0, 12), HexDump().substr(0, 2) + L" " + HexDump().substr(2, 2) + L" " +
                                        HexDump().substr(4, 2) + L" " + HexDump().substr(6, 2) +
                                        L" ");
    }
  }
  ReportFigure("posted click to result or message, 1 MiB in the data box",
               (NowMicroseconds() - pressed) / 1000, "ms");

  // Alive and answering, and the library saw nothing beyond the buffer.
  EXPECT_TRUE(App().Process().Running());
  const auto roundTrip = RoundTripMicroseconds(App().Window());
  ASSERT_TRUE(roundTrip.has_value());
  ReportFigure("WM_GETTEXTLENGTH round trip afterwards", *roundTrip / 1000, "ms");
  std::vector<std::size_t> lengths;
  for (const JournalEntry& e : Only(App().Journal(), {"stream"})) {
    lengths.push_back(std::stoul(e.arguments.at(2)));
  }
  if (c.lengthAfter == nullptr) {
    EXPECT_TRUE(lengths.empty()) << Summary(App().Journal());
  } else {
    EXPECT_EQ(lengths, std::vector<std::size_t>{c.bytesMoved});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Length, LargePasteTest,
    ::testing::Values(PasteCase{"Empty", L"", L"0", 0}, PasteCase{"Small", L"4", L"4", 4},
                      PasteCase{"Largest", L"1000", L"1000", 4096},
                      PasteCase{"OneTooMany", L"1001", nullptr, 0},
                      PasteCase{"AboveInt32", L"FFFFFFFF", nullptr, 0},
                      PasteCase{"BeyondThirtyTwoBits", L"123456789ABCDEF", nullptr, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace spidemo::e2e
