// "Read\Write" moving bytes through the real window and the stand-in adapter.
#include "tests/e2e/app_session.h"

namespace spidemo::e2e {
namespace {

struct TransferCase {
  const char* name;
  const wchar_t* target;
  BitOrder order;
  const wchar_t* length;
  const wchar_t* data;
  const wchar_t* lengthAfter;
  const wchar_t* dataAfter;
};

class TransferTest : public AppTestWithParam<TransferCase> {};

TEST_P(TransferTest, BoxesShowWhatCameBack) {
  const TransferCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(c.target)));
  ASSERT_TRUE(App().ChooseBitOrder(c.order));
  ASSERT_NO_FATAL_FAILURE(Transfer(c.length, c.data, c.lengthAfter, c.dataAfter));
  const SimStatus status = Status();
  EXPECT_EQ(status.transfers, 1u);
  EXPECT_EQ(status.msbFirst, c.order == BitOrder::kMsbFirst);
}

// Flash answers: FF while the opcode goes in, then the JEDEC ID EF 40 14.
// Least significant bit first, the flash sees 9F as F9, which it does not
// know; F9 sent that way arrives as 9F and the ID comes back bit-reversed.
INSTANTIATE_TEST_SUITE_P(
    Wire, TransferTest,
    ::testing::Values(TransferCase{"Loopback", L"loopback", BitOrder::kMsbFirst, L"4", L"0102A5FF",
                                   L"4", L"01 02 A5 FF "},
                      TransferCase{"LoopbackCountLimitedToData", L"loopback", BitOrder::kMsbFirst,
                                   L"10", L"0102030405", L"5", L"01 02 03 04 05 "},
                      TransferCase{"LoopbackEmptyLengthMovesNothing", L"loopback",
                                   BitOrder::kMsbFirst, L"", L"0102", L"0", L"0102"},
                      TransferCase{"FlashJedecId", L"flash", BitOrder::kMsbFirst, L"4", L"9F000000",
                                   L"4", L"FF EF 40 14 "},
                      TransferCase{"FlashLsbFirstSeesAnUnknownCommand", L"flash",
                                   BitOrder::kLsbFirst, L"4", L"9F000000", L"4", L"FF FF FF FF "},
                      TransferCase{"FlashLsbFirstReversedOpcode", L"flash", BitOrder::kLsbFirst,
                                   L"4", L"F9000000", L"4", L"FF F7 02 28 "}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace spidemo::e2e
