// Each message "Read\Write" can show, through the real window, and what the
// boxes hold afterwards.
#include "panel/control_ids.h"
#include "tests/e2e/app_session.h"

namespace spidemo::e2e {
namespace {

constexpr wchar_t kTransferFailed[] = L"SPI流模式读写数据失败！";

// The bit order is refused: the command ends before any transfer and both
// boxes keep what was typed.
struct BitOrderCase {
  const char* name;
  BitOrder order;
  const wchar_t* message;
};

class SetStreamRefusedTest : public AppTestWithParam<BitOrderCase> {};

TEST_P(SetStreamRefusedTest, ShowsTheBitOrderMessage) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  ASSERT_TRUE(App().ChooseBitOrder(GetParam().order));
  ASSERT_NO_FATAL_FAILURE(Sim(L"fail setstream"));
  ASSERT_TRUE(App().TypeLength(L"4"));
  ASSERT_TRUE(App().TypeData(L"0102A5FF"));
  ASSERT_TRUE(App().PressReadWrite());
  ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(GetParam().message, BoxStyle::kExclamationOk));
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
  EXPECT_EQ(App().LengthText(), L"4");
  EXPECT_EQ(App().DataText(), L"0102A5FF");
  EXPECT_EQ(Status().transfers, 0u);
}

// Both messages end in one blank.
INSTANTIATE_TEST_SUITE_P(
    BitOrder, SetStreamRefusedTest,
    ::testing::Values(BitOrderCase{"MsbFirst", BitOrder::kMsbFirst, L"设置SPI高位在前模式失败！ "},
                      BitOrderCase{"LsbFirst", BitOrder::kLsbFirst, L"设置SPI低位在前模式失败！ "}),
    [](const auto& info) { return info.param.name; });

TEST_F(AppTest, EmptyDataAsksForTheDataAfterSendingTheBitOrder) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  ASSERT_TRUE(App().ChooseBitOrder(BitOrder::kLsbFirst));
  ASSERT_TRUE(App().TypeLength(L"2"));
  ASSERT_TRUE(App().PressReadWrite());
  ASSERT_NO_FATAL_FAILURE(
      ExpectMessageBox(L"请输入要准备传输的数据字节数！", BoxStyle::kExclamationOk));
  EXPECT_EQ(App().LengthText(), L"2");
  EXPECT_EQ(App().DataText(), L"");
  const SimStatus status = Status();
  EXPECT_FALSE(status.msbFirst) << "the bit order goes out before the data is checked";
  EXPECT_EQ(status.transfers, 0u);
}

TEST_F(AppTest, FailedTransferKeepsTheDataAndShowsTheCountUsed) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  ASSERT_NO_FATAL_FAILURE(Sim(L"fail stream"));
  ASSERT_TRUE(App().TypeLength(L"10"));
  ASSERT_TRUE(App().TypeData(L"0102030405"));
  ASSERT_TRUE(App().PressReadWrite());
  ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(kTransferFailed, BoxStyle::kExclamationOk));
  // The count is rewritten after the message: wait for it.
  EXPECT_TRUE(WaitUntil([&] { return App().LengthText() == L"5"; })) << App().LengthText();
  EXPECT_EQ(App().DataText(), L"0102030405");
  EXPECT_TRUE(App().ReadWriteEnabled()) << "a failed transfer leaves the state alone";
  EXPECT_EQ(App().Caption(), kCaptionPlugged);
}

// Counts around the 4096-byte buffer: up to 1000H the bytes move, above it
// the command stops before any transfer and both boxes keep the typed text.
struct CountCase {
  const char* name;
  const wchar_t* length;
  std::size_t bytesTyped;
  bool moves;
};

class CountLimitTest : public AppTestWithParam<CountCase> {};

std::wstring HexPairs(std::size_t count) {
  std::wstring text;
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[(i >> 4) & 0xF];
    text += kDigits[i & 0xF];
  }
  return text;
}

std::wstring Groups(std::size_t count) {
  std::wstring text;
  const std::wstring pairs = HexPairs(count);
  for (std::size_t i = 0; i < count; ++i) text += pairs.substr(2 * i, 2) + L" ";
  return text;
}

TEST_P(CountLimitTest, MovesAtMost1000H) {
  const CountCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  const std::wstring data = HexPairs(c.bytesTyped);
  if (c.moves) {
    ASSERT_NO_FATAL_FAILURE(Transfer(c.length, data, c.length, Groups(c.bytesTyped)));
    EXPECT_EQ(Status().bytesMoved, c.bytesTyped);
    return;
  }
  ASSERT_TRUE(App().TypeLength(c.length));
  ASSERT_TRUE(App().TypeData(data));
  ASSERT_TRUE(App().PressReadWrite());
  ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(L"数据字节数不能超过1000H！", BoxStyle::kExclamationOk));
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
  EXPECT_EQ(App().LengthText(), c.length);
  EXPECT_TRUE(App().DataText() == data) << "the typed data was changed";
  EXPECT_EQ(Status().transfers, 0u);
}

INSTANTIATE_TEST_SUITE_P(Count, CountLimitTest,
                         ::testing::Values(CountCase{"Exactly1000H", L"1000", 0x1000, true},
                                           CountCase{"OneMore", L"1001", 0x1001, false},
                                           CountCase{"Twice", L"2000", 0x2000, false}),
                         [](const auto& info) { return info.param.name; });

// "设备未打开！" needs the adapter taken as closed while "Read\Write" can be
// pressed, which the window never allows: the button is disabled whenever
// the state is Closed. Another program can still force it, and then the
// command must stop with the message. Forced here in two steps: an arrival
// relayed straight to the hidden relay button while the library is set to
// fail the open (the stand-in adapter stays open, so the bit order goes
// through), and the button enabled from outside.
TEST_F(AppTest, ForcedPressWhileClosedSaysTheDeviceIsNotOpen) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  ASSERT_NO_FATAL_FAILURE(Sim(L"fail open"));
  ASSERT_TRUE(PostMessageW(App().Control(kIdRelayButton), WM_KEYUP, 3, 0));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(L"打开设备失败!", BoxStyle::kOkCancel));
  ASSERT_NO_FATAL_FAILURE(ExpectState(false));
  ASSERT_TRUE(Status().open);

  EnableWindow(App().Control(kIdReadWriteButton), TRUE);
  ASSERT_TRUE(WaitUntil([&] { return App().ReadWriteEnabled(); }));
  ASSERT_TRUE(App().TypeLength(L"4"));
  ASSERT_TRUE(App().TypeData(L"0102A5FF"));
  ASSERT_TRUE(App().PressReadWrite());
  ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(L"设备未打开！", BoxStyle::kExclamationOk));
  EXPECT_EQ(App().LengthText(), L"4");
  EXPECT_EQ(App().DataText(), L"0102A5FF");
  EXPECT_EQ(Status().transfers, 0u);
}

}  // namespace
}  // namespace spidemo::e2e
