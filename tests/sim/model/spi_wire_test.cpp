// Bit order and chip select on the adapter's side of the wire.
#include "sim/model/spi_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/model/spi_flash.h"
#include "sim/model/spi_loopback.h"

namespace lyntosim {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReverseBits, Table) {
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0x00, 0x00}, {0x01, 0x80}, {0x80, 0x01},
                                                         {0x0F, 0xF0}, {0x12, 0x48}, {0xA5, 0xA5},
                                                         {0x9F, 0xF9}, {0xEF, 0xF7}, {0xFF, 0xFF}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ReverseBits(in), out) << int(in);
}

// Records what the target sees on the bus.
class RecordingTarget : public SpiTarget {
 public:
  void Select() override { log += "S"; }
  void Deselect() override { log += "D"; }
  std::uint8_t Clock(std::uint8_t mosi) override {
    seen.push_back(mosi);
    log += "c";
    return answer;
  }
  void PowerUp() override {}

  std::string log;
  Bytes seen;
  std::uint8_t answer = 0x01;
};

TEST(Wire, ChipSelectFramesTheWholeTransfer) {
  RecordingTarget target;
  Bytes io = {1, 2, 3};
  Transfer(target, BitOrder::kMsbFirst, true, io);
  EXPECT_EQ(target.log, "ScccD");
  Transfer(target, BitOrder::kMsbFirst, false, io);
  EXPECT_EQ(target.log, "ScccDccc");
}

TEST(Wire, LsbFirstReversesBothDirections) {
  RecordingTarget target;
  target.answer = 0x01;
  Bytes io = {0x01, 0x12};
  Transfer(target, BitOrder::kLsbFirst, true, io);
  EXPECT_EQ(target.seen, (Bytes{0x80, 0x48}));
  EXPECT_EQ(io, (Bytes{0x80, 0x80}));

  target.seen.clear();
  io = {0x01, 0x12};
  Transfer(target, BitOrder::kMsbFirst, true, io);
  EXPECT_EQ(target.seen, (Bytes{0x01, 0x12}));
  EXPECT_EQ(io, (Bytes{0x01, 0x01}));
}

TEST(Wire, FlashIdInLsbFirstComesBackReversed) {
  SpiFlash flash;
  // The flash needs 9F on the wire, which LSB-first sends as F9 from the buffer.
  Bytes io = {0xF9, 0, 0, 0};
  Transfer(flash, BitOrder::kLsbFirst, true, io);
  EXPECT_EQ(io, (Bytes{0xFF, 0xF7, 0x02, 0x28}));
  // Sent MSB first, the same buffer is an unknown command.
  io = {0xF9, 0, 0, 0};
  Transfer(flash, BitOrder::kMsbFirst, true, io);
  EXPECT_EQ(io, Bytes(4, 0xFF));
}

TEST(Wire, LoopbackEchoesInEitherOrderSelectedOrNot) {
  SpiLoopback loopback;
  const Bytes sent = {0x00, 0x01, 0x5A, 0x80, 0xFF};
  for (BitOrder order : {BitOrder::kMsbFirst, BitOrder::kLsbFirst}) {
    for (bool select : {true, false}) {
      Bytes io = sent;
      Transfer(loopback, order, select, io);
      EXPECT_EQ(io, sent);
    }
  }
}

}  // namespace
}  // namespace lyntosim
