// The flash model as the adapter sees it: command sequences in, MISO bytes out.
#include "sim/model/spi_flash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/model/spi_wire.h"

namespace lyntosim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Clock(SpiFlash& flash, Bytes mosi, bool selectChip = true) {
  Transfer(flash, BitOrder::kMsbFirst, selectChip, mosi);
  return mosi;
}

// Page program of data at a 24-bit address.
Bytes Program(std::uint32_t address, const Bytes& data) {
  Bytes out;
  out.reserve(4 + data.size());
  out.push_back(0x02);
  for (int shift : {16, 8, 0}) out.push_back(static_cast<std::uint8_t>(address >> shift));
  for (std::uint8_t b : data) out.push_back(b);
  return out;
}

const Bytes kWren = {0x06};

struct FlashCase {
  std::string name;
  std::vector<Bytes> setup;  // earlier transactions, one chip select each
  Bytes probe;               // the transaction whose MISO is checked
  Bytes expected;
};

class FlashCommands : public testing::TestWithParam<FlashCase> {};

TEST_P(FlashCommands, AnswersOnMiso) {
  const FlashCase& c = GetParam();
  SpiFlash flash;
  for (const Bytes& t : c.setup) Clock(flash, t);
  EXPECT_EQ(Clock(flash, c.probe), c.expected);
}

// The first 257-byte program: 00 at offset 0, 255 bytes of FF, then A5 that
// wraps onto offset 0 again and replaces the 00.
Bytes WrappedPageData() {
  Bytes data(257, 0xFF);
  data.front() = 0x00;
  data.back() = 0xA5;
  return data;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlashCommands,
    testing::Values(
        FlashCase{"JedecIdThenIdle", {}, {0x9F, 0, 0, 0, 0}, {0xFF, 0xEF, 0x40, 0x14, 0xFF}},
        FlashCase{"StatusAfterPowerOn", {}, {0x05, 0, 0}, {0xFF, 0x00, 0x00}},
        FlashCase{"WriteEnableSetsWelRepeatedly", {kWren}, {0x05, 0, 0}, {0xFF, 0x02, 0x02}},
        FlashCase{"WriteDisableClearsWel", {kWren, {0x04}}, {0x05, 0}, {0xFF, 0x00}},
        FlashCase{"ErasedReadsFF", {}, {0x03, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        FlashCase{"UnknownCommandDrivesNothing", {}, {0x77, 0x12, 0x34}, {0xFF, 0xFF, 0xFF}},
        FlashCase{"ProgramWithoutWelIgnored",
                  {Program(0x10, {0xAA})},
                  {0x03, 0, 0, 0x10, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        FlashCase{"ProgramThenRead",
                  {kWren, Program(0x10, {0xAA, 0xBB})},
                  {0x03, 0, 0, 0x10, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xBB, 0xFF}},
        FlashCase{"ProgramClearsWel", {kWren, Program(0, {0x12})}, {0x05, 0}, {0xFF, 0x00}},
        FlashCase{"ProgramWithoutDataKeepsWel", {kWren, Program(0, {})}, {0x05, 0}, {0xFF, 0x02}},
        FlashCase{"ProgramOnlyClearsBits",
                  {kWren, Program(0, {0xF0}), kWren, Program(0, {0x3C})},
                  {0x03, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x30}},
        FlashCase{"ProgramWrapsWithinPage",
                  {kWren, Program(0x1FE, {0x11, 0x22, 0x33})},
                  {0x03, 0, 0x01, 0xFE, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0xFF}},
        FlashCase{"ProgramWrapLandsAtPageStart",
                  {kWren, Program(0x1FE, {0x11, 0x22, 0x33})},
                  {0x03, 0, 0x01, 0x00, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x33}},
        FlashCase{"ProgramKeepsLast256Bytes",
                  {kWren, Program(0x300, WrappedPageData())},
                  {0x03, 0, 0x03, 0x00, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0xFF}},
        FlashCase{"ReadWrapsAtEnd",
                  {kWren, Program(0x0FFFFF, {0xA5}), kWren, Program(0, {0x5A})},
                  {0x03, 0x0F, 0xFF, 0xFF, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A}},
        FlashCase{"HighAddressBitsAlias",
                  {kWren, Program(0x0FFFFF, {0xA5})},
                  {0x03, 0xFF, 0xFF, 0xFF, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xA5}},
        FlashCase{"FastReadSkipsDummyByte",
                  {kWren, Program(0x0FFFFF, {0xA5}), kWren, Program(0, {0x5A})},
                  {0x0B, 0x0F, 0xFF, 0xFF, 0x00, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A}},
        FlashCase{"SectorEraseStopsAtSectorBounds",
                  {kWren,
                   Program(0x0FFF, {0x11}),
                   kWren,
                   Program(0x1000, {0x22}),
                   kWren,
                   Program(0x1FFF, {0x33}),
                   kWren,
                   Program(0x2000, {0x44}),
                   kWren,
                   {0x20, 0x00, 0x1A, 0xBC}},
                  {0x03, 0, 0x0F, 0xFF, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0xFF}},
        FlashCase{"SectorEraseCoversWholeSector",
                  {kWren,
                   Program(0x1FFF, {0x33}),
                   kWren,
                   Program(0x2000, {0x44}),
                   kWren,
                   {0x20, 0x00, 0x10, 0x00}},
                  {0x03, 0, 0x1F, 0xFF, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x44}},
        FlashCase{"SectorEraseClearsWel", {kWren, {0x20, 0, 0, 0}}, {0x05, 0}, {0xFF, 0x00}},
        FlashCase{"SectorEraseWithoutWelIgnored",
                  {kWren, Program(0, {0x12}), {0x20, 0, 0, 0}},
                  {0x03, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x12}},
        FlashCase{"EraseWithExtraByteIgnoredWelKept",
                  {kWren, Program(0, {0x12}), kWren, {0x20, 0, 0, 0, 0}},
                  {0x05, 0},
                  {0xFF, 0x02}},
        FlashCase{"EraseWithShortAddressIgnored",
                  {kWren, Program(0, {0x12}), kWren, {0x20, 0, 0}},
                  {0x03, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x12}},
        FlashCase{"BlockErase64K",
                  {kWren,
                   Program(0xFFFF, {0x11}),
                   kWren,
                   Program(0x1FFFF, {0x22}),
                   kWren,
                   {0xD8, 0x01, 0x23, 0x45}},
                  {0x03, 0, 0xFF, 0xFF, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x11}},
        FlashCase{"BlockEraseCoversWholeBlock",
                  {kWren, Program(0x1FFFF, {0x22}), kWren, {0xD8, 0x01, 0x23, 0x45}},
                  {0x03, 0x01, 0xFF, 0xFF, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        FlashCase{"ChipEraseC7",
                  {kWren, Program(0x0, {0x11}), kWren, Program(0xFFFFF, {0x22}), kWren, {0xC7}},
                  {0x03, 0x0F, 0xFF, 0xFF, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        FlashCase{"ChipErase60",
                  {kWren, Program(0x0, {0x11}), kWren, {0x60}},
                  {0x03, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        FlashCase{"ChipEraseWithoutWelIgnored",
                  {kWren, Program(0x0, {0x11}), {0xC7}},
                  {0x03, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x11}},
        FlashCase{
            "DeviceIdRepeats", {}, {0xAB, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x13}},
        FlashCase{"PowerDownIgnoresCommands", {{0xB9}}, {0x9F, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}},
        FlashCase{"PowerDownIgnoresWriteEnable", {{0xB9}, kWren, {0xAB}}, {0x05, 0}, {0xFF, 0x00}},
        FlashCase{"DeviceIdReadableInPowerDown",
                  {{0xB9}},
                  {0xAB, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x13}},
        FlashCase{
            "ReleaseFromPowerDown", {{0xB9}, {0xAB}}, {0x9F, 0, 0, 0}, {0xFF, 0xEF, 0x40, 0x14}}),
    [](const testing::TestParamInfo<FlashCase>& info) { return info.param.name; });

TEST(Flash, ClocksWithoutChipSelectAreIgnored) {
  SpiFlash flash;
  EXPECT_EQ(Clock(flash, {0x9F, 0, 0, 0}, false), Bytes(4, 0xFF));
  Clock(flash, kWren, false);
  Clock(flash, {0x02, 0, 0, 0, 0x00}, false);
  // Nothing above reached the chip: WEL is still clear and memory erased.
  EXPECT_EQ(Clock(flash, {0x05, 0}), (Bytes{0xFF, 0x00}));
  EXPECT_EQ(flash.Contents()[0], 0xFF);
}

TEST(Flash, PowerUpClearsVolatileStateKeepsContents) {
  SpiFlash flash;
  Clock(flash, kWren);
  Clock(flash, Program(0x40, {0x5A}));
  Clock(flash, kWren);
  Clock(flash, {0xB9});
  flash.PowerUp();
  EXPECT_EQ(Clock(flash, {0x05, 0}), (Bytes{0xFF, 0x00}));  // awake, WEL clear
  EXPECT_EQ(flash.Contents()[0x40], 0x5A);
}

}  // namespace
}  // namespace lyntosim
