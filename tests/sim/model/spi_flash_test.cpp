// The flash model as the adapter sees it: command sequences in, MISO bytes out.
#include "sim/model/spi_flash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/model/spi_wire.h"
#include "tests/sim/model/flash_commands.h"

namespace lyntosim {
namespace {

using flashtest::Bytes;
using flashtest::kReadStatus;
using flashtest::kWren;
using flashtest::Program;
using namespace std::chrono_literals;

// Runs mosi through the flash as one transaction, MSB first, with chip select asserted only when
// selectChip is true. It returns the vector, which Transfer overwrites in place with MISO, one
// byte for each byte sent.
Bytes Clock(SpiFlash& flash, Bytes mosi, bool selectChip = true) {
  Transfer(flash, BitOrder::kMsbFirst, selectChip, mosi);
  return mosi;
}

// A steady clock that moves only when told: the part's busy times without sleeping.
struct ManualClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  // The flash reads time only through this lambda, which captures this. Each ManualClock is
  // therefore declared before the flash that uses it, and outlives it.
  SpiFlash::SteadyNow Source() {
    return [this] { return now; };
  }
  // Time moves only here, which lets a test place a status read exactly at the end of a busy time,
  // or 1 microsecond before it.
  void Advance(std::chrono::nanoseconds by) { now += by; }
};

// Longer than any operation's maximum time: what a caller that polls WIP waits.
constexpr std::chrono::seconds kPastAnyBusyTime{10};

// One table row. setup runs first, then probe, whose MISO must equal expected byte for byte.
struct FlashCase {
  std::string name;
  std::vector<Bytes> setup;  // earlier transactions, one chip select each
  Bytes probe;               // the transaction whose MISO is checked
  Bytes expected;
};

// Each row gets a fresh, fully erased flash and its own clock. In the erase rows the address may
// point anywhere in the region: 001ABC erases the 4 KiB sector 1000 to 1FFF, 019ABC the 32 KiB
// half block 18000 to 1FFFF, and 012345 the 64 KiB block 10000 to 1FFFF. Bytes just outside each
// region keep their data.
class FlashCommands : public testing::TestWithParam<FlashCase> {};

// At typical times, with the setup waiting out each transaction's busy time
// as a caller polling WIP does.
TEST_P(FlashCommands, AnswersOnMiso) {
  const FlashCase& c = GetParam();
  ManualClock clock;
  // {} is the default time scale, which uses the typical times that FlashBusy checks.
  SpiFlash flash({}, clock.Source());
  // Waiting 10 seconds after each setup transaction lets any write or erase finish before the next
  // command; a busy part would ignore all but 05.
  for (const Bytes& t : c.setup) {
    Clock(flash, t);
    clock.Advance(kPastAnyBusyTime);
  }
  // Status register rows: writing FF reads back FC, so bits 0 and 1 are not written. One or two
  // data bytes are taken; none or three are dropped with WEL kept. BP0 alone (04) protects the top
  // 64 KiB, so a program at F0000 is refused yet still clears WEL, and any protection refuses chip
  // erase.
  EXPECT_EQ(Clock(flash, c.probe), c.expected);
}

// The first 257-byte program: 00 at offset 0, 255 bytes of FF, then A5 that
// wraps onto offset 0 again and replaces the 00.
Bytes WrappedPageData() {
  // Byte i of the 257 goes to page offset i % 256, so the last byte, i = 256, takes offset 0.
  // Programming only clears bits, so if both bytes were programmed in turn, offset 0 would read 00
  // rather than the A5 expected.
  Bytes data(257, 0xFF);
  data.front() = 0x00;
  data.back() = 0xA5;
  return data;
}

// Conventions the rows rely on. MISO is FF during the opcode and any address or dummy bytes. The
// array is 1 MiB, so address bits above 19 are ignored (FFFFFF reads 0FFFFF), and reads wrap from
// the last byte to 0. Programs need WEL, only clear bits (F0 then 3C leaves 30) and wrap inside
// their 256-byte page: three bytes at 1FE land on 1FE, 1FF and 100. Erases need WEL and exactly
// three address bytes, else they are dropped with WEL kept.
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
            "ReleaseFromPowerDown", {{0xB9}, {0xAB}}, {0x9F, 0, 0, 0}, {0xFF, 0xEF, 0x40, 0x14}},
        FlashCase{"ManufacturerDeviceIdAlternates",
                  {},
                  {0x90, 0, 0, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x13, 0xEF}},
        FlashCase{"DeviceIdFirstWithAddressOne",
                  {},
                  {0x90, 0, 0, 1, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0xEF}},
        FlashCase{"UniqueIdAfterFourDummyBytes",
                  {},
                  {0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xD1, 0xD0, 0x5E, 0x17, 0, 0, 0, 0x01, 0xFF}},
        FlashCase{"BlockErase32KCoversHalfBlock",
                  {kWren,
                   Program(0x17FFF, {0x11}),
                   kWren,
                   Program(0x18000, {0x22}),
                   kWren,
                   Program(0x20000, {0x33}),
                   kWren,
                   {0x52, 0x01, 0x9A, 0xBC}},
                  {0x03, 0x01, 0x7F, 0xFF, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0xFF, 0xFF}},
        FlashCase{"BlockErase32KStopsAtItsEnd",
                  {kWren, Program(0x20000, {0x33}), kWren, {0x52, 0x01, 0x9A, 0xBC}},
                  {0x03, 0x02, 0x00, 0x00, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x33}},
        FlashCase{
            "WriteStatusSetsProtectionBits", {kWren, {0x01, 0xFF}}, kReadStatus, {0xFF, 0xFC}},
        FlashCase{
            "WriteStatusWithSecondByte", {kWren, {0x01, 0x1C, 0x00}}, kReadStatus, {0xFF, 0x1C}},
        FlashCase{"WriteStatusWithoutWelIgnored", {{0x01, 0x1C}}, kReadStatus, {0xFF, 0x00}},
        FlashCase{
            "WriteStatusWithoutDataIgnoredWelKept", {kWren, {0x01}}, kReadStatus, {0xFF, 0x02}},
        FlashCase{"WriteStatusWithThreeBytesIgnored",
                  {kWren, {0x01, 0x1C, 0, 0}},
                  kReadStatus,
                  {0xFF, 0x02}},
        FlashCase{"ProtectedProgramIgnoredWelCleared",
                  {kWren, {0x01, 0x04}, kWren, Program(0xF0000, {0x12})},
                  kReadStatus,
                  {0xFF, 0x04}},
        FlashCase{"ProtectedProgramLeavesData",
                  {kWren, {0x01, 0x04}, kWren, Program(0xF0000, {0x12})},
                  {0x03, 0x0F, 0x00, 0x00, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        FlashCase{"ChipEraseIgnoredWithAnyBlockProtected",
                  {kWren, Program(0, {0x12}), kWren, {0x01, 0x04}, kWren, {0xC7}},
                  {0x03, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x12}},
        FlashCase{"ProtectionClearedAgain",
                  {kWren, {0x01, 0x1C}, kWren, {0x01, 0x00}, kWren, Program(0, {0x12})},
                  {0x03, 0, 0, 0, 0},
                  {0xFF, 0xFF, 0xFF, 0xFF, 0x12}}),
    [](const testing::TestParamInfo<FlashCase>& info) { return info.param.name; });

TEST(Flash, ClocksWithoutChipSelectAreIgnored) {
  // Factor 0 completes writes at chip-select release, so had the program reached the part,
  // Contents would already show it.
  SpiFlash flash({.factor = 0});
  EXPECT_EQ(Clock(flash, {0x9F, 0, 0, 0}, false), Bytes(4, 0xFF));
  Clock(flash, kWren, false);
  Clock(flash, {0x02, 0, 0, 0, 0x00}, false);
  // Nothing above reached the chip: WEL is still clear and memory erased.
  EXPECT_EQ(Clock(flash, {0x05, 0}), (Bytes{0xFF, 0x00}));
  EXPECT_EQ(flash.Contents()[0], 0xFF);
}

// PowerUp ends the power-down from B9 and clears WEL while the programmed byte stays. A part still
// powered down would answer the status read with FF.
TEST(Flash, PowerUpClearsVolatileStateKeepsContents) {
  SpiFlash flash({.factor = 0});
  Clock(flash, kWren);
  Clock(flash, Program(0x40, {0x5A}));
  Clock(flash, kWren);
  Clock(flash, {0xB9});
  flash.PowerUp();
  EXPECT_EQ(Clock(flash, {0x05, 0}), (Bytes{0xFF, 0x00}));  // awake, WEL clear
  EXPECT_EQ(flash.Contents()[0x40], 0x5A);
}

// Each write operation: WIP and WEL read 1 from chip-select release until
// its typical time has passed, then both 0.
struct BusyCase {
  std::string name;
  Bytes command;
  std::chrono::microseconds typical;
  std::chrono::microseconds maximum;
};

class FlashBusy : public testing::TestWithParam<BusyCase> {};

// The write enable sets WEL before the command. Both bits stay 1 over the half-open interval from
// release to release plus typical: busy at typical minus 1 us, and ready exactly at typical.
TEST_P(FlashBusy, WipAndWelUntilTypicalTimeEnds) {
  const BusyCase& c = GetParam();
  ManualClock clock;
  SpiFlash flash({}, clock.Source());
  Clock(flash, kWren);
  Clock(flash, c.command);
  EXPECT_EQ(Clock(flash, kReadStatus)[1] & 0x03, 0x03) << "at release";
  clock.Advance(c.typical - std::chrono::microseconds(1));
  EXPECT_EQ(Clock(flash, kReadStatus)[1] & 0x03, 0x03) << "1 us before the end";
  clock.Advance(std::chrono::microseconds(1));
  EXPECT_EQ(Clock(flash, kReadStatus)[1] & 0x03, 0x00) << "at the end";
}

// The scale multiplies the chosen basis. Factor 10 stretches page program's 700 us to 7 ms, so it
// is busy at 6.999 ms and ready at 7 ms. Factor 0.5 halves the time, basis kMaximum switches to
// the maximum column, and factor 0 is ready at release.
TEST_P(FlashBusy, ScaledMaximumAndInstant) {
  const BusyCase& c = GetParam();
  // Each call builds its own clock and flash, so the checks share no busy state.
  const auto busyAfter = [&c](FlashTimeScale scale, std::chrono::nanoseconds elapsed) {
    ManualClock clock;
    SpiFlash flash(scale, clock.Source());
    Clock(flash, kWren);
    Clock(flash, c.command);
    clock.Advance(elapsed);
    return (Clock(flash, kReadStatus)[1] & 0x01) != 0;
  };
  const std::chrono::nanoseconds oneUs = std::chrono::microseconds(1);
  EXPECT_FALSE(busyAfter({.factor = 0}, {})) << "instant";
  EXPECT_TRUE(busyAfter({.factor = 10}, c.typical * 10 - oneUs));
  EXPECT_FALSE(busyAfter({.factor = 10}, c.typical * 10));
  EXPECT_TRUE(busyAfter({.factor = 0.5}, c.typical / 2 - oneUs));
  EXPECT_FALSE(busyAfter({.factor = 0.5}, c.typical / 2));
  EXPECT_TRUE(busyAfter({.basis = FlashTimeBasis::kMaximum}, c.maximum - oneUs));
  EXPECT_FALSE(busyAfter({.basis = FlashTimeBasis::kMaximum}, c.maximum));
}

// Each command runs right after a write enable, so each one starts a busy time; both chip erase
// opcodes take the same times.
INSTANTIATE_TEST_SUITE_P(
    Table, FlashBusy,
    testing::Values(BusyCase{"WriteStatus", {0x01, 0x00}, 10ms, 15ms},
                    BusyCase{"PageProgram", Program(0x100, {0x00}), 700us, 3ms},
                    BusyCase{"SectorErase", {0x20, 0, 0x10, 0}, 45ms, 400ms},
                    BusyCase{"BlockErase32K", {0x52, 0, 0x80, 0}, 120ms, 1600ms},
                    BusyCase{"BlockErase64K", {0xD8, 0x01, 0, 0}, 150ms, 2000ms},
                    BusyCase{"ChipEraseC7", {0xC7}, 2s, 6s},
                    BusyCase{"ChipErase60", {0x60}, 2s, 6s}),
    [](const testing::TestParamInfo<BusyCase>& info) { return info.param.name; });

// While a page program (at 0, of 00) is in progress, every command but 05 is
// ignored: MISO reads FF, and once the part is ready it is as if the command
// never came.
struct IgnoredCase {
  std::string name;
  Bytes command;
};

class FlashIgnoredWhileBusy : public testing::TestWithParam<IgnoredCase> {};

TEST_P(FlashIgnoredWhileBusy, DrivesNothingChangesNothing) {
  const IgnoredCase& c = GetParam();
  ManualClock clock;
  SpiFlash flash({}, clock.Source());
  Clock(flash, kWren);
  // A page program of 00 at 0, which keeps the part busy because the clock does not move until
  // after the command under test.
  Clock(flash, Program(0x0, {0x00}));
  Clock(flash, kWren);  // WEL is already set while busy; this must not keep it set after
  // Every byte of the ignored command reads FF, its opcode included.
  EXPECT_EQ(Clock(flash, c.command), Bytes(c.command.size(), 0xFF));
  clock.Advance(kPastAnyBusyTime);
  // From here on the part is ready, so reads show whatever the ignored command would have changed.
  EXPECT_EQ(Clock(flash, kReadStatus), (Bytes{0xFF, 0x00})) << "WEL clear, no protection";
  // Offset 0 still holds the 00 from the first program, and offset 1 is still FF. The same-page
  // program would have put 00 at 1, and the erases would have brought offset 0 back to FF; none of
  // them left a trace.
  EXPECT_EQ(Clock(flash, {0x03, 0, 0, 0, 0, 0}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
  // The program aimed at 10000 left that byte erased.
  EXPECT_EQ(Clock(flash, {0x03, 0x01, 0, 0, 0}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The JEDEC ID still answers, so the B9 power-down was dropped too.
  EXPECT_EQ(Clock(flash, {0x9F, 0}), (Bytes{0xFF, 0xEF})) << "not powered down";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlashIgnoredWhileBusy,
    testing::Values(IgnoredCase{"Read", {0x03, 0, 0, 0, 0, 0}},
                    IgnoredCase{"FastRead", {0x0B, 0, 0, 0, 0, 0}},
                    IgnoredCase{"JedecId", {0x9F, 0, 0, 0}},
                    IgnoredCase{"ManufacturerId", {0x90, 0, 0, 0, 0, 0}},
                    IgnoredCase{"Sfdp", {0x5A, 0, 0, 0, 0, 0}},
                    IgnoredCase{"UniqueId", {0x4B, 0, 0, 0, 0, 0}},
                    IgnoredCase{"DeviceId", {0xAB, 0, 0, 0, 0}},
                    IgnoredCase{"ProgramOtherPage", Program(0x10000, {0x00})},
                    IgnoredCase{"ProgramSamePage", Program(0x0, {0xFF, 0x00})},
                    IgnoredCase{"SectorErase", {0x20, 0, 0, 0}}, IgnoredCase{"ChipErase", {0xC7}},
                    IgnoredCase{"WriteStatus", {0x01, 0x1C}}, IgnoredCase{"PowerDown", {0xB9}}),
    [](const testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

// Status bytes clocked within one chip select each show the live register: 03 while the program
// runs, then 00 once the clock passes 1 ms, beyond the 700 us typical program time.
TEST(Flash, StatusReadSeesWipFallWithinOneTransaction) {
  ManualClock clock;
  SpiFlash flash({}, clock.Source());
  Clock(flash, kWren);
  Clock(flash, Program(0, {0x00}));
  // Driving chip select and single bytes by hand keeps one transaction open while the clock moves.
  flash.Select();
  EXPECT_EQ(flash.Clock(0x05), 0xFF);
  EXPECT_EQ(flash.Clock(0), 0x03);
  clock.Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(flash.Clock(0), 0x00);
  flash.Deselect();
}

// Every SEC, TB, BP2..BP0 combination, through the part: a byte programmed
// just inside each end of the range is refused, just outside it is taken.
struct ProtectionCase {
  std::uint8_t bits;  // SEC TB BP2 BP1 BP0, as in status register bits 6..2
  std::uint32_t start;
  std::uint32_t size;
};

class FlashProtection : public testing::TestWithParam<ProtectionCase> {};

// Programs 00 at address with WEL set and reports whether it landed. It reads the array right
// away, which relies on {.factor = 0}, and is meaningful only for bytes that were still FF.
bool ProgramTakes(SpiFlash& flash, std::uint32_t address) {
  Clock(flash, kWren);
  Clock(flash, Program(address, {0x00}));
  return flash.Contents()[address] == 0x00;
}

TEST_P(FlashProtection, RangeRefusesProgramAndErase) {
  const ProtectionCase& c = GetParam();
  // Factor 0 lets every write, the status write included, complete at release, so no step waits.
  SpiFlash flash({.factor = 0});
  Clock(flash, kWren);
  Clock(flash, {0x01, static_cast<std::uint8_t>(c.bits << 2)});
  // Reading the status back unchanged also shows WIP and WEL cleared after the write.
  ASSERT_EQ(Clock(flash, kReadStatus)[1], c.bits << 2);
  // end is one past the range; with TB clear it is kSize itself.
  const std::uint32_t end = c.start + c.size;
  // BP 0 protects nothing in either table, so the first and last bytes of the array both program.
  if (c.size == 0) {
    EXPECT_TRUE(ProgramTakes(flash, 0));
    EXPECT_TRUE(ProgramTakes(flash, SpiFlash::kSize - 1));
    return;
  }
  // Both ends inside the range are refused. Where they exist, the bytes just outside are taken; a
  // range that reaches either end of the array has no outside byte on that side.
  EXPECT_FALSE(ProgramTakes(flash, c.start));
  EXPECT_FALSE(ProgramTakes(flash, end - 1));
  if (c.start > 0) {
    EXPECT_TRUE(ProgramTakes(flash, c.start - 1));
  }
  if (end < SpiFlash::kSize) {
    EXPECT_TRUE(ProgramTakes(flash, end));
  }
  // A sector erase overlapping the range's edge is refused whole.
  Clock(flash, kWren);
  Clock(flash, {0x20, static_cast<std::uint8_t>(c.start >> 16),
                static_cast<std::uint8_t>(c.start >> 8), 0});
  if (c.start > 0) {
    EXPECT_EQ(flash.Contents()[c.start - 1], 0x00) << "erase went through";
  }
  // Every row that gets here protects something, and chip erase is refused under any protection;
  // the refusal still clears WEL.
  Clock(flash, kWren);
  Clock(flash, {0xC7});
  EXPECT_EQ(Clock(flash, kReadStatus)[1] & 0x02, 0) << "refused, WEL cleared";
}

// Builds all 32 combinations of SEC, TB and BP. TB set puts the range at address 0, and TB clear
// puts it at the top, ending at 1 MiB. For example, SEC 0, TB 0, BP 1 gives bits 01 (status 04),
// start 1 MiB - 64 KiB = F0000 and size 64 KiB. SEC 1, TB 1, BP 3 gives bits 1B, start 0 and size
// 16 KiB.
std::vector<ProtectionCase> ProtectionTable() {
  constexpr std::uint32_t k = 1024;
  constexpr std::uint32_t all = 1024 * k;
  std::vector<ProtectionCase> rows;
  // SEC = 0: BP 1..4 = 64, 128, 256, 512 KiB; 5..7 all.
  // SEC = 1: BP 1..3 = 4, 8, 16 KiB; 4, 5 = 32 KiB; 6, 7 all.
  const std::uint32_t blocks[8] = {0, 64 * k, 128 * k, 256 * k, 512 * k, all, all, all};
  const std::uint32_t sectors[8] = {0, 4 * k, 8 * k, 16 * k, 32 * k, 32 * k, all, all};
  for (std::uint8_t sec = 0; sec < 2; ++sec) {
    for (std::uint8_t tb = 0; tb < 2; ++tb) {
      for (std::uint8_t bp = 0; bp < 8; ++bp) {
        const std::uint32_t size = (sec ? sectors : blocks)[bp];
        rows.push_back(ProtectionCase{static_cast<std::uint8_t>(sec << 4 | tb << 3 | bp),
                                      tb ? 0 : all - size, size});
      }
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, FlashProtection, testing::ValuesIn(ProtectionTable()),
                         [](const testing::TestParamInfo<ProtectionCase>& info) {
                           // Names each row from its bits; for example, bits 1B gives Sec1Tb1Bp3.
                           const std::uint8_t b = info.param.bits;
                           return std::string("Sec") + char('0' + (b >> 4 & 1)) + "Tb" +
                                  char('0' + (b >> 3 & 1)) + "Bp" + char('0' + (b & 7));
                         });

// Reads the SFDP space as a host that detects flashes by it does.
TEST(Flash, SfdpDescribesThePart) {
  SpiFlash flash;
  // Sends 5A, a 24-bit address MSB first and one dummy byte, then n zero bytes. It keeps only the
  // n bytes answered after the first five.
  const auto read = [&flash](std::uint32_t address, std::size_t n) {
    Bytes io = {0x5A, static_cast<std::uint8_t>(address >> 16),
                static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0};
    io.resize(5 + n, 0);
    io = Clock(flash, io);
    return Bytes(io.begin() + 5, io.end());
  };
  // Assembles DWORD n of b little-endian, with byte 4n lowest.
  const auto dword = [](const Bytes& b, std::size_t n) {
    return std::uint32_t{b[4 * n]} | std::uint32_t{b[4 * n + 1]} << 8 |
           std::uint32_t{b[4 * n + 2]} << 16 | std::uint32_t{b[4 * n + 3]} << 24;
  };
  const Bytes header = read(0, 16);
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), (Bytes{'S', 'F', 'D', 'P'}));
  EXPECT_EQ(header[5], 1) << "major revision";
  EXPECT_EQ(header[6], 0) << "one parameter header";
  EXPECT_EQ(header[8], 0x00) << "basic table ID";
  EXPECT_EQ(header[15], 0xFF) << "basic table ID, high byte";
  ASSERT_GE(header[11], 9) << "DWORDs";
  // Bytes 12 to 14 hold the table's 24-bit address, low byte first. Byte 11 gives the table's
  // length in DWORDs, at least 9 so that DWORD 8 exists.
  const std::uint32_t pointer = header[12] | header[13] << 8 | header[14] << 16;
  const Bytes basic = read(pointer, 4u * header[11]);
  const std::uint32_t first = dword(basic, 0);
  EXPECT_EQ(first & 0x3, 0x1) << "4 KiB erase";
  EXPECT_EQ(first >> 8 & 0xFF, 0x20) << "4 KiB erase opcode";
  EXPECT_EQ(first >> 17 & 0x3, 0x0) << "3-byte addresses only";
  // 1 MiB is 8,388,608 bits; the field holds that count minus one, 8,388,607.
  EXPECT_EQ(dword(basic, 1), 8u * 1024 * 1024 - 1) << "density in bits, minus one";
  EXPECT_EQ(dword(basic, 7), 0x520F200Cu) << "erase types 1 and 2: 4 KiB by 20, 32 KiB by 52";
  EXPECT_EQ(dword(basic, 8) & 0xFFFF, 0xD810u) << "erase type 3: 64 KiB by D8";
  // Address 100 lands back on 0, whose first byte is the S of the signature.
  EXPECT_EQ(read(0x100, 1), (Bytes{'S'})) << "the 256-byte space wraps";
}

TEST(Flash, CommitSinkSeesEachCompletedWrite) {
  // Factor 0 completes each write at release, so every commit is already recorded when the list is
  // compared.
  SpiFlash flash({.factor = 0});
  std::vector<std::pair<std::uint32_t, std::size_t>> commits;
  flash.SetCommitSink([&commits](std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    commits.emplace_back(offset, bytes.size());
  });
  Clock(flash, kWren);
  Clock(flash, Program(0x1234, {0x00}));
  Clock(flash, Program(0x1234, {0x00}));  // no WEL: nothing
  Clock(flash, kWren);
  Clock(flash, {0x52, 0x01, 0x23, 0x45});
  Clock(flash, kWren);
  Clock(flash, {0x01, 0x1C});  // the status register is not in the array
  // The program commits its whole 256-byte page, 0x1234 rounding down to 0x1200. The 32 KiB erase
  // at 0x012345 commits 0x10000 to 0x17FFF. The program without WEL and the status write commit
  // nothing.
  const decltype(commits) expected = {{0x1200, 256}, {0x10000, 32768}};
  EXPECT_EQ(commits, expected);
}

}  // namespace
}  // namespace lyntosim
