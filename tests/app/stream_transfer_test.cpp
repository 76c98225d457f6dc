#include "app/stream_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fake_library.h"
#include "tests/support/fake_view.h"

namespace spidemo {
namespace {

using testing::FakeLibrary;
using testing::FakeView;
using Bytes = std::vector<std::uint8_t>;

// The texts as the user must see them, written out here on purpose rather
// than taken from the program's own constants.
constexpr std::u16string_view kMsbFailed = u"设置SPI高位在前模式失败！ ";
constexpr std::u16string_view kLsbFailed = u"设置SPI低位在前模式失败！ ";
constexpr std::u16string_view kNoData = u"请输入要准备传输的数据字节数！";
constexpr std::u16string_view kTooMany = u"数据字节数不能超过1000H！";
constexpr std::u16string_view kNotOpen = u"设备未打开！";
constexpr std::u16string_view kTransferFailed = u"SPI流模式读写数据失败！";

std::string Show(std::u16string_view s) {
  if (s.size() > 40) return std::to_string(s.size()) + " chars";
  return std::string(s.begin(), s.end());  // the cases below are ASCII
}

// n bytes 00 01 02 ... as hex pairs without separators.
std::u16string HexPairs(std::size_t n) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string s;
  for (std::size_t k = 0; k < n; ++k) {
    s += kDigits[(k >> 4) & 0x0F];
    s += kDigits[k & 0x0F];
  }
  return s;
}

// What the fake sends back for HexPairs(n): the bytes ~0, ~1, ... as groups.
std::u16string ComplementGroups(std::size_t n) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string s;
  for (std::size_t k = 0; k < n; ++k) {
    const auto b = static_cast<std::uint8_t>(~k);
    s += kDigits[b >> 4];
    s += kDigits[b & 0x0F];
    s += u' ';
  }
  return s;
}

// The bytes of HexPairs(n).
Bytes Sequence(std::size_t n) {
  Bytes b(n);
  for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<std::uint8_t>(k);
  return b;
}

class StreamTransferTest : public ::testing::Test {
 protected:
  FakeView view;
  FakeLibrary lib;
  AdapterState state{0, true};
  int transfers = 0;
  bool restOfBufferZero = true;  // bytes after the count, at the transfer

  void SetUp() override {
    // The adapter answers each byte with its complement, so what comes back
    // differs from what went out.
    lib.onStream = [this](std::uint8_t* buffer, lyntox::ULONG length) {
      ++transfers;
      restOfBufferZero = std::all_of(buffer + length, buffer + kIoBufferSize,
                                     [](std::uint8_t b) { return b == 0; });
      if (lyntox::Succeeded(lib.streamResult)) {
        for (lyntox::ULONG k = 0; k < length; ++k)
          buffer[k] = static_cast<std::uint8_t>(~buffer[k]);
      }
    };
  }

  void Press() { RunStreamTransfer(view, lib.Table(), state); }

  void Reset(std::u16string_view lengthText, std::u16string_view dataText) {
    lib.calls.clear();
    lib.lastSent.clear();
    transfers = 0;
    view.messages.clear();
    view.dataWrites = 0;
    view.lengthWrites = 0;
    view.lengthText = lengthText;
    view.dataText = dataText;
  }

  // Exactly one message, the given text with the exclamation style and title.
  void ExpectOnlyMessage(std::u16string_view text) {
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, text);
    EXPECT_EQ(view.messages[0].kind, MessageKind::kWarning);
    EXPECT_EQ(view.messages[0].title, u"KARMOND DEMO");
  }
};

TEST_F(StreamTransferTest, SendsBitOrderThenTransfersAndShowsWhatCameBack) {
  state.index = 7;  // passed through, not assumed
  Reset(u"4", u"0102A5FF");
  Press();

  EXPECT_EQ(lib.calls, (std::vector<std::string>{"SetStream(7,0x81)", "StreamSPI4(7,0x80,4)"}));
  EXPECT_EQ(lib.lastSent, (Bytes{0x01, 0x02, 0xA5, 0xFF}));
  EXPECT_TRUE(restOfBufferZero);
  EXPECT_EQ(view.dataText, u"FE FD 5A 00 ");
  EXPECT_EQ(view.lengthText, u"4");
  EXPECT_TRUE(view.messages.empty());
  // The command has no business with the caption, the button or the tabs.
  EXPECT_TRUE(view.captions.empty());
  EXPECT_TRUE(view.tabsHidden.empty());
  EXPECT_TRUE(view.readWriteEnabled);
}

TEST_F(StreamTransferTest, BitOrderFollowsTheOptionButtons) {
  const struct {
    bool msb, lsb;
    std::vector<std::string> calls;
  } cases[] = {
      {true, false, {"SetStream(0,0x81)", "StreamSPI4(0,0x80,1)"}},
      {false, true, {"SetStream(0,0x01)", "StreamSPI4(0,0x80,1)"}},
      {false, false, {"StreamSPI4(0,0x80,1)"}},  // neither: no order is sent
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(::testing::Message() << "msb=" << tc.msb << " lsb=" << tc.lsb);
    Reset(u"1", u"3C");
    view.msb = tc.msb;
    view.lsb = tc.lsb;
    Press();
    EXPECT_EQ(lib.calls, tc.calls);
    EXPECT_EQ(lib.lastSent, Bytes{0x3C});
    EXPECT_EQ(view.dataText, u"C3 ");
  }
}

// Each failure: its message, the library calls made, and what the boxes hold
// afterwards.
struct FailureCase {
  const char* name;
  bool msb = true;
  lyntox::BOOL setStreamResult = 1;
  lyntox::BOOL streamResult = 1;
  bool open = true;
  std::u16string lengthText = u" 4 ";
  std::u16string dataText = u"0102A5FF";
  std::u16string_view message;
  std::vector<std::string> calls;
  std::u16string lengthAfter = u" 4 ";  // untouched unless the transfer ran
};

class SpiStreamFailureTest : public StreamTransferTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SpiStreamFailureTest, ShowsItsMessageAndKeepsTheTypedData) {
  const FailureCase& tc = GetParam();
  Reset(tc.lengthText, tc.dataText);
  view.msb = tc.msb;
  view.lsb = !tc.msb;
  lib.setStreamResult = tc.setStreamResult;
  lib.streamResult = tc.streamResult;
  state.isOpen = tc.open;
  Press();

  ExpectOnlyMessage(tc.message);
  EXPECT_EQ(lib.calls, tc.calls);
  EXPECT_EQ(view.lengthText, tc.lengthAfter);
  EXPECT_EQ(view.dataText, tc.dataText);
  EXPECT_EQ(view.dataWrites, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SpiStreamFailureTest,
    ::testing::Values(
        FailureCase{.name = "MsbRefused",
                    .setStreamResult = 0,
                    .message = kMsbFailed,
                    .calls = {"SetStream(0,0x81)"}},
        // Only the low 16 bits of a result count.
        FailureCase{.name = "MsbRefusedHighBitsOnly",
                    .setStreamResult = 0x00010000,
                    .message = kMsbFailed,
                    .calls = {"SetStream(0,0x81)"}},
        FailureCase{.name = "LsbRefused",
                    .msb = false,
                    .setStreamResult = 0,
                    .message = kLsbFailed,
                    .calls = {"SetStream(0,0x01)"}},
        // The bit order has already gone out when the empty data is noticed.
        FailureCase{
            .name = "NoData", .dataText = u"", .message = kNoData, .calls = {"SetStream(0,0x81)"}},
        FailureCase{
            .name = "NotOpen", .open = false, .message = kNotOpen, .calls = {"SetStream(0,0x81)"}},
        // The length box shows the count used, not the one typed.
        FailureCase{.name = "TransferFailed",
                    .streamResult = 0,
                    .lengthText = u"10",
                    .dataText = u"0102030405",
                    .message = kTransferFailed,
                    .calls = {"SetStream(0,0x81)", "StreamSPI4(0,0x80,5)"},
                    .lengthAfter = u"5"},
        FailureCase{.name = "TransferHighBitsOnly",
                    .streamResult = 0x00010000,
                    .message = kTransferFailed,
                    .calls = {"SetStream(0,0x81)", "StreamSPI4(0,0x80,4)"},
                    .lengthAfter = u"4"},
        // More than the 4096-byte buffer holds: refused before anything is sent.
        FailureCase{.name = "CountAbove1000H",
                    .lengthText = u"1001",
                    .dataText = HexPairs(4097),
                    .message = kTooMany,
                    .calls = {"SetStream(0,0x81)"},
                    .lengthAfter = u"1001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamTransferTest, CountsAndTextsOnSuccess) {
  const struct {
    std::u16string lengthText;
    std::u16string dataText;
    Bytes sent;
    std::u16string lengthAfter;
    std::u16string dataAfter;
  } cases[] = {
      // Empty length box: zero bytes are asked for; the data box stays.
      {u"", u"0102", {}, u"0", u"0102"},
      {u"0", u"0102", {}, u"0", u"0102"},
      {u"G", u"0102", {}, u"0", u"0102"},
      {u"", u"", {}, u"0", u""},
      // Only blanks: no pairs to send, and no complaint since the box isn't empty.
      {u"2", u"    ", {}, u"0", u"    "},
      // Blanks at either end of the data do not count as pairs.
      {u"2", u"01  ", {0x01}, u"1", u"FE "},
      // The count drops to the pairs present.
      {u"10", u"0102030405", {1, 2, 3, 4, 5}, u"5", u"FE FD FC FB FA "},
      {u"  2  ", u"0102", {1, 2}, u"2", u"FE FD "},
      {u"FFFFFFFFFF", u"0102", {1, 2}, u"2", u"FE FD "},
      // A skipped pair leaves a zero at the end.
      {u"3", u"01xx03", {0x01, 0x03, 0x00}, u"3", u"FE FC FF "},
      // A leading blank shifts every pair.
      {u"2", u" 0102", {0x10, 0x00}, u"2", u"EF FF "},
      // A second press on a shown result.
      {u"3", u"01 02 03 ", {0x01, 0x00, 0x00}, u"3", u"FE FF FF "},
      // The length box is rewritten in upper-case hex.
      {u"ff", HexPairs(300), Sequence(255), u"FF", ComplementGroups(255)},
      {u"1000", HexPairs(4096), Sequence(4096), u"1000", ComplementGroups(4096)},
      {u"1001", HexPairs(4096), Sequence(4096), u"1000", ComplementGroups(4096)},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(Show(tc.lengthText) + " / " + Show(tc.dataText));
    Reset(tc.lengthText, tc.dataText);
    Press();

    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(lib.lastSent, tc.sent);
    EXPECT_TRUE(restOfBufferZero);
    EXPECT_EQ(view.lengthText, tc.lengthAfter);
    EXPECT_EQ(view.dataText, tc.dataAfter);
    EXPECT_EQ(view.dataWrites, tc.sent.empty() ? 0 : 1);
  }
}

TEST_F(StreamTransferTest, MebibytePastes) {
  const std::u16string paste = HexPairs(512 * 1024);  // 1 Mi characters
  const std::u16string blanks(1 << 20, u' ');
  const struct {
    const char* name;
    std::u16string lengthText;
    const std::u16string* dataText;
    int count;  // -1: refused with the 1000H message
    std::u16string lengthAfter;
  } cases[] = {
      {"empty length", u"", &paste, 0, u"0"},
      {"40H", u"40", &paste, 0x40, u"40"},
      {"1000H", u"1000", &paste, 0x1000, u"1000"},
      {"1001H", u"1001", &paste, -1, u"1001"},
      {"saturated", u"FFFFFFFFFFFF", &paste, -1, u"FFFFFFFFFFFF"},
      {"blanks only", u"FFFFFFFF", &blanks, 0, u"0"},
      {"long length text", std::u16string(1 << 20, u'0') + u"4", &paste, 4, u"4"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Reset(tc.lengthText, *tc.dataText);
    Press();

    EXPECT_EQ(view.lengthText, tc.lengthAfter);
    if (tc.count < 0) {
      ExpectOnlyMessage(kTooMany);
      EXPECT_EQ(transfers, 0);
      EXPECT_EQ(view.dataText, *tc.dataText);
      continue;
    }
    const auto count = static_cast<std::size_t>(tc.count);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(lib.lastSent, Sequence(count));
    EXPECT_EQ(view.dataText, count == 0 ? *tc.dataText : ComplementGroups(count));
  }
}

}  // namespace
}  // namespace spidemo
