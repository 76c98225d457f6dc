// The VCD text of the simulated wire: the time grid for a rate, and the
// waveform read back with a minimal reader of our own (sigrok-cli reads it in
// trace_decode_test, natively).
#include "sim/trace/vcd_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lyntosim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The timescale is the coarsest power-of-ten unit that divides the half period exactly. At 2 MHz
// the half period is 250 ns: 100 ns does not divide it but 10 ns does, giving 25 ticks. At 3 MHz
// the half period is about 166.67 ns, stored as 167, so only 1 ns fits. At 1 kHz it is 500 us,
// which is 5 ticks of 100 us.
TEST(VcdTiming, CoarsestExactUnit) {
  struct Case {
    std::uint32_t sckHz;
    std::uint32_t halfPeriodNs;
    std::string_view timescale;
    std::uint64_t halfPeriodTicks;
  };
  const Case cases[] = {{2'000'000, 250, "10 ns", 25}, {1'000'000, 500, "100 ns", 5},
                        {3'000'000, 167, "1 ns", 167}, {50'000'000, 10, "10 ns", 1},
                        {1'000, 500'000, "100 us", 5}, {4'000'000, 125, "1 ns", 125},
                        {5'000'000, 100, "100 ns", 1}};
  for (const Case& c : cases) {
    const VcdTiming timing = TimingForRate(c.sckHz);
    // Streaming the rate into each expectation names the case that failed.
    EXPECT_EQ(timing.halfPeriodNs, c.halfPeriodNs) << c.sckHz;
    EXPECT_EQ(timing.timescale, c.timescale) << c.sckHz;
    EXPECT_EQ(timing.halfPeriodTicks, c.halfPeriodTicks) << c.sckHz;
  }
}

// What a mode-0 reader sees in the dump.
struct Wire {
  std::vector<std::string> signals;  // names, in declaration order
  std::string timescale;
  std::vector<Bytes> mosiFrames, misoFrames;  // chip select low to high
  Bytes mosiUnselected, misoUnselected;       // clocked with chip select high
  // Holds one text per rule broken. The tests expect it to be empty.
  std::vector<std::string> faults;
};

// Maps each one-character identifier to its signal name from the header. It then walks the value
// changes, sampling MOSI and MISO at every rising SCK edge (mode 0) and closing a frame at each
// rise of CS0. halfPeriod is counted in timescale ticks.
Wire Read(const std::string& vcd, std::uint64_t halfPeriod) {
  Wire wire;
  std::istringstream in(vcd);
  std::string word;
  std::map<char, std::string> names;
  // Only $timescale and $var are read; every other header word is skipped.
  while (in >> word && word != "$enddefinitions") {
    if (word == "$timescale") {
      std::string number, unit;
      in >> number >> unit;
      wire.timescale = number + " " + unit;
    } else if (word == "$var") {
      std::string type, width, id, name;
      in >> type >> width >> id >> name;
      // Only the first character of the identifier is used, so this reader handles one-character
      // identifiers only.
      names[id[0]] = name;
      wire.signals.push_back(name);
    }
  }
  in >> word;  // $end
  std::map<std::string, bool> level;
  bool haveTime = false;
  std::uint64_t time = 0, lastRise = 0, lastEdge = 0;
  bool dataChangedNow = false, rose = false;
  int bits = 0;
  std::uint8_t mosiByte = 0, misoByte = 0;
  Bytes mosi, miso;
  bool initial = false;  // inside $dumpvars: levels, not changes
  while (in >> word) {
    // "$dumpvars" switches to recording initial levels, and the "$end" after it switches back.
    // Later changes are then compared against those levels.
    if (word == "$dumpvars" || word == "$end") {
      initial = word == "$dumpvars";
      continue;
    }
    if (word[0] == '#') {
      const std::uint64_t next = std::stoull(word.substr(1));
      // Timestamps must strictly increase, so a repeated stamp is also a fault.
      if (haveTime && next <= time) wire.faults.push_back("time goes back at " + word);
      time = next;
      haveTime = true;
      dataChangedNow = rose = false;
      continue;
    }
    // A change is read as one value character followed by the identifier, as in "1!". Only scalar
    // signals are handled.
    const std::string& name = names[word[1]];
    const bool value = word[0] == '1';
    if (initial) {
      level[name] = value;
      continue;
    }
    if (name == "SCK" && value != level[name]) {
      // Within a transfer every edge is a half period after the one before.
      const std::uint64_t gap = time - lastEdge;
      // The first edge (lastEdge 0) is exempt. A gap of at least kIdleHalfPeriods half periods
      // counts as idle time between transfers. Any other gap must equal one half period, so at 25
      // ticks a gap of 40 is flagged.
      if (lastEdge != 0 && gap != halfPeriod && gap < kIdleHalfPeriods * halfPeriod) {
        wire.faults.push_back("uneven clock at " + std::to_string(time));
      }
      lastEdge = time;
    }
    level[name] = value;
    if (name == "MOSI" || name == "MISO") {
      dataChangedNow = true;
      if (rose) wire.faults.push_back("data changes on a rising edge at " + std::to_string(time));
    }
    if (name == "SCK" && value) {
      rose = true;
      if (dataChangedNow) wire.faults.push_back("data changes on a rising edge");
      lastRise = time;
      // Each sampled bit is shifted in at the bottom, so bytes are read most significant bit
      // first.
      mosiByte = static_cast<std::uint8_t>(mosiByte << 1 | level["MOSI"]);
      misoByte = static_cast<std::uint8_t>(misoByte << 1 | level["MISO"]);
      // Every eighth rising edge completes a byte. It goes to the unselected lists if CS0 is high
      // at that moment. bits is never reset per frame, so one short byte shifts all the bytes
      // after it.
      if (++bits % 8 == 0) {
        (level["CS0"] ? wire.mosiUnselected : mosi).push_back(mosiByte);
        (level["CS0"] ? wire.misoUnselected : miso).push_back(misoByte);
      }
    }
    if (name == "CS0") {
      // CS0 may change only while SCK is low.
      if (level["SCK"]) wire.faults.push_back("chip select moves with SCK high");
      if (value) {
        // Releasing chip select needs at least one half period after the last rising edge.
        if (time - lastRise < halfPeriod) wire.faults.push_back("chip select released early");
        wire.mosiFrames.push_back(mosi);
        wire.misoFrames.push_back(miso);
        mosi.clear();
        miso.clear();
      }
    }
  }
  // These checks run after the whole dump: no partial byte may remain, and chip select must end
  // high.
  if (bits % 8 != 0) wire.faults.push_back("a byte was cut short");
  if (level["CS0"] == false) wire.faults.push_back("chip select still low at the end");
  return wire;
}

// The MISO answer is the complement of each byte, so the two data lines differ; for example 0x9F
// is answered with 0x60.
std::string Trace(std::uint32_t sckHz, const std::vector<std::pair<bool, Bytes>>& transfers,
                  BitOrder order = BitOrder::kMsbFirst) {
  VcdWriter writer(TimingForRate(sckHz));
  std::string out;
  writer.AppendHeader(out);
  for (const auto& [selected, bytes] : transfers) {
    Bytes answer;
    for (std::uint8_t b : bytes) answer.push_back(static_cast<std::uint8_t>(~b));
    writer.BeginTransfer(out, selected);
    writer.AppendBytes(out, order, bytes, answer);
    writer.EndTransfer(out);
  }
  return out;
}

TEST(VcdWriter, DeclaresTheFourSignalsInOneScope) {
  const std::string vcd = Trace(2'000'000, {});
  // 25 is the half period in ticks at 2 MHz, taken from the timing table.
  const Wire wire = Read(vcd, 25);
  EXPECT_EQ(wire.signals, (std::vector<std::string>{"CS0", "SCK", "MOSI", "MISO"}));
  EXPECT_EQ(wire.timescale, "10 ns");
  EXPECT_NE(vcd.find("$scope module"), std::string::npos);
  EXPECT_NE(vcd.find("2000000 Hz"), std::string::npos) << "the rate is stated in the file";
}

TEST(VcdWriter, ModeZeroFramesAtAnyRate) {
  const std::vector<std::pair<bool, Bytes>> transfers = {
      {true, {0x9F, 0x00, 0x00, 0x00}}, {false, {0xA5}}, {true, {}}, {true, {0x01, 0x80}}};
  for (std::uint32_t sckHz : {2'000'000u, 1'000u, 3'000'000u, 50'000'000u}) {
    SCOPED_TRACE(sckHz);
    // The half period comes from the same rate, so the gap check follows that rate's time grid.
    const Wire wire = Read(Trace(sckHz, transfers), TimingForRate(sckHz).halfPeriodTicks);
    EXPECT_EQ(wire.faults, std::vector<std::string>{});
    EXPECT_EQ(wire.mosiFrames, (std::vector<Bytes>{{0x9F, 0, 0, 0}, {}, {0x01, 0x80}}));
    // MISO holds the complements: 0x01 becomes 0xFE and 0x80 becomes 0x7F. In the unselected
    // transfer, 0xA5 becomes 0x5A.
    EXPECT_EQ(wire.misoFrames, (std::vector<Bytes>{{0x60, 0xFF, 0xFF, 0xFF}, {}, {0xFE, 0x7F}}));
    EXPECT_EQ(wire.mosiUnselected, Bytes{0xA5});
    EXPECT_EQ(wire.misoUnselected, Bytes{0x5A});
  }
}

TEST(VcdWriter, LsbFirstPutsBitZeroOnTheWireFirst) {
  const Wire wire = Read(Trace(2'000'000, {{true, {0x01, 0x9F}}}, BitOrder::kLsbFirst), 25);
  EXPECT_EQ(wire.faults, std::vector<std::string>{});
  // Bytes are sent least significant bit first but read back most significant bit first, so each
  // appears bit-reversed. 0x01 reads as 0x80 and 0x9F as 0xF9. Their complements 0xFE and 0x60
  // read as 0x7F and 0x06.
  EXPECT_EQ(wire.mosiFrames, std::vector<Bytes>{Bytes({0x80, 0xF9})});
  EXPECT_EQ(wire.misoFrames, std::vector<Bytes>{Bytes({0x7F, 0x06})});
}

// A transfer given in several parts is the same as given whole.
TEST(VcdWriter, PartsJoinSeamlessly) {
  const Bytes data = {1, 2, 3, 4, 5};
  // No header is written here; only the transfer text is compared. Splitting the bytes over two
  // AppendBytes calls must leave the timing unchanged.
  VcdWriter whole(TimingForRate(2'000'000)), parts(TimingForRate(2'000'000));
  std::string a, b;
  whole.BeginTransfer(a, true);
  whole.AppendBytes(a, BitOrder::kMsbFirst, data, data);
  whole.EndTransfer(a);
  parts.BeginTransfer(b, true);
  parts.AppendBytes(b, BitOrder::kMsbFirst, Bytes{1, 2}, Bytes{1, 2});
  parts.AppendBytes(b, BitOrder::kMsbFirst, Bytes{3, 4, 5}, Bytes{3, 4, 5});
  parts.EndTransfer(b);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace lyntosim
