// The transfer log: what a press or a plug event leaves in it (recorded by
// the real command and session against the fake window and library), its
// bound, and the copy and CSV texts.
#include "app/transfer_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/adapter_session.h"
#include "tests/support/fake_library.h"
#include "tests/support/fake_view.h"

namespace spidemo {
namespace {

using testing::FakeLibrary;
using testing::FakeView;

// Every record takes its time from here, so each time cell formats the same, with each field
// padded (8 shows as 08, the 45 milliseconds as .045).
LocalTime FixedTime() { return {2026, 12, 13, 8, 9, 10, 45}; }

// Written out here, not loaded: the log's own words are the window's resources.
LogTexts Texts() {
  // These texts fill the cells, so a change to a heading or outcome text here must be matched by
  // the expected rows below.
  LogTexts t;
  t.headings = {u"序号", u"时间", u"位顺序", u"字节数", u"发送的数据", u"读入的数据", u"结果"};
  t.msbFirst = u"高位在前";
  t.lsbFirst = u"低位在前";
  t.done = u"读写完成";
  t.plugged = u"设备已插上";
  t.unplugged = u"设备已拔出";
  t.dropped = u"最早的 %1 条已丢弃";
  return t;
}

using Row = std::vector<std::u16string>;

Row RowOf(const TransferLog& log, std::size_t row) {
  Row cells;
  for (std::size_t c = 0; c < kLogColumnCount; ++c) {
    cells.push_back(log.Cell(row, static_cast<LogColumn>(c), Texts()));
  }
  return cells;
}

// A do-nothing routine of the library's callback type, given to the session so it can be built;
// the tests deliver plug events by calling OnPlugEvent themselves.
void LYNTO_STDCALL Routine(lyntox::ULONG) {}

// The session with the log attached, as the window runs it.
class RecordingTest : public ::testing::Test {
 protected:
  // Members are built in declaration order before this body runs, so the binding and the fake's
  // stream handler are ready before the session is created from them.
  RecordingTest() {
    binding.api = library.Table();
    binding.status = LibraryStatus::kLoaded;
    // The adapter answers each byte with its complement.
    library.onStream = [this](std::uint8_t* buffer, lyntox::ULONG length) {
      // On a refused stream the buffer is left as sent, so nothing comes back to be recorded as
      // received.
      if (!lyntox::Succeeded(library.streamResult)) return;
      for (lyntox::ULONG k = 0; k < length; ++k) buffer[k] = static_cast<std::uint8_t>(~buffer[k]);
    };
    // The session is held in an optional so that it is built only after the binding has been
    // filled in above.
    session.emplace(view, binding, &Routine, &log);
    session->Startup();
  }

  FakeLibrary library;
  FakeView view;
  LibraryBinding binding;
  // The log is bounded at kMaxEntries and uses the fixed clock.
  TransferLog log{TransferLog::kMaxEntries, &FixedTime};
  std::optional<AdapterSession> session;
};

// Each case first plugs or unplugs so the session's open state matches the case, then clears away
// that event's row, so the single press leaves the only row. CanSendAgain holds exactly when the
// press reached the stream call, whether or not the call succeeded.
TEST_F(RecordingTest, EveryPressLeavesOneRowWithItsOutcome) {
  struct Case {
    const char* name;
    std::u16string length, data;
    bool msb;
    lyntox::BOOL setStreamResult, streamResult;
    bool plugged;
    Row row;  // without number and time
    bool canSendAgain;
  };
  const Case cases[] = {
      {"four bytes",
       u"4",
       u"0102A5FF",
       true,
       1,
       1,
       true,
       {u"高位在前", u"4", u"01 02 A5 FF", u"FE FD 5A 00", u"读写完成"},
       true},
      {"least significant bit first",
       u"1",
       u"3C",
       false,
       1,
       1,
       true,
       {u"低位在前", u"1", u"3C", u"C3", u"读写完成"},
       true},
      {"no bytes",
       u"",
       u"0102",
       true,
       1,
       1,
       true,
       {u"高位在前", u"0", u"", u"", u"读写完成"},
       true},
      {"bit order refused",
       u"1",
       u"3C",
       true,
       0,
       1,
       true,
       {u"高位在前", u"1", u"", u"", u"设置SPI高位在前模式失败！ "},
       false},
      {"lsb order refused",
       u"1",
       u"3C",
       false,
       0,
       1,
       true,
       {u"低位在前", u"1", u"", u"", u"设置SPI低位在前模式失败！ "},
       false},
      {"no data",
       u"4",
       u"",
       true,
       1,
       1,
       true,
       {u"高位在前", u"4", u"", u"", u"请输入要准备传输的数据字节数！"},
       false},
      {"count too large",
       u"1001",
       std::u16string(2 * 4097, u'A'),
       true,
       1,
       1,
       true,
       {u"高位在前", u"4097", u"", u"", u"数据字节数不能超过1000H！"},
       false},
      {"transfer refused",
       u"2",
       u"A55A",
       true,
       1,
       0,
       true,
       {u"高位在前", u"2", u"A5 5A", u"", u"SPI流模式读写数据失败！"},
       true},
      {"adapter not open",
       u"2",
       u"A55A",
       true,
       1,
       1,
       false,
       {u"高位在前", u"2", u"", u"", u"设备未打开！"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    // An arrival opens the adapter and a removal closes it, which is what makes the "adapter not
    // open" case fail.
    session->OnPlugEvent(c.plugged ? lyntox::kEventArrived : lyntox::kEventRemoved);
    log.Clear();
    view.lengthText = c.length;
    view.dataText = c.data;
    view.msb = c.msb;
    view.lsb = !c.msb;
    library.setStreamResult = c.setStreamResult;
    library.streamResult = c.streamResult;
    session->RunReadWrite();
    // The count column is decimal whatever was typed: "1001" in the length box shows as 4097, and
    // an empty box as 0.
    ASSERT_EQ(log.RowCount(), 1u);
    Row row = RowOf(log, 0);
    EXPECT_EQ(row[1], u"2026-12-13 08:09:10.045");
    // The number and time cells are dropped so the rest can be compared with the case's row.
    row.erase(row.begin(), row.begin() + 2);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(log.CanSendAgain(0), c.canSendAgain);
  }
}

// The first event takes number 1 and is cleared, so the three kept rows carry numbers 2, 3 and 4.
TEST_F(RecordingTest, PlugEventsAndAFailedOpenAreRowsWithTheOutcomeOnly) {
  session->OnPlugEvent(lyntox::kEventArrived);  // number 1, then cleared
  log.Clear();
  session->OnPlugEvent(lyntox::kEventRemoved);
  // With this handle the open fails, and the arrival is logged as a failed open rather than as
  // plugged.
  library.openResult = testing::kOpenFailure;
  session->OnPlugEvent(lyntox::kEventArrived);
  // Any handle other than the failure value lets the open succeed.
  library.openResult = reinterpret_cast<lyntox::HANDLE>(std::intptr_t{5});
  session->OnPlugEvent(lyntox::kEventArrived);
  ASSERT_EQ(log.RowCount(), 3u);
  const std::u16string outcomes[] = {u"设备已拔出", u"打开设备失败!", u"设备已插上"};
  for (std::size_t r = 0; r < 3; ++r) {
    const Row row = RowOf(log, r);
    // The number cell is compared with itself here and checked on its own below; event rows fill
    // only the number, time and outcome cells.
    EXPECT_EQ(row, (Row{row[0], u"2026-12-13 08:09:10.045", u"", u"", u"", u"", outcomes[r]}));
    EXPECT_FALSE(log.ResendOf(r).has_value());
  }
  // Numbers go on across a clear: a number names one entry of the session.
  EXPECT_EQ(RowOf(log, 2)[0], u"4");
}

// "1000" is hex for 4096, so 4096 typed "5A" pairs fill the largest transfer.
TEST_F(RecordingTest, A4096ByteTransferIsKeptWhole) {
  std::u16string typed;
  for (int i = 0; i < 4096; ++i) typed += u"5A";
  view.lengthText = u"1000";
  view.dataText = typed;
  session->RunReadWrite();
  const std::size_t row = log.RowCount() - 1;
  const std::u16string sent = log.Cell(row, LogColumn::kSent, Texts());
  // Pairs are separated by single blanks with none at the end: 4096 pairs need 3 × 4096 − 1
  // characters.
  ASSERT_EQ(sent.size(), 3u * 4096 - 1);
  EXPECT_EQ(sent.substr(0, 6), u"5A 5A ");
  // The last received pair starts at 3 × 4095 and is A5, the complement of 5A.
  EXPECT_EQ(log.Cell(row, LogColumn::kReceived, Texts()).substr(3 * 4095), u"A5");
  EXPECT_EQ(log.Cell(row, LogColumn::kBytes, Texts()), u"4096");
  // The list asks for what fits its buffer: whole pairs only.
  EXPECT_EQ(log.Cell(row, LogColumn::kSent, Texts(), 7), u"5A 5A");
  EXPECT_EQ(log.Cell(row, LogColumn::kSent, Texts(), 8), u"5A 5A 5A");
  // The resend gives the count back in hex as typed in the length box, the data text unchanged,
  // and the bit order.
  const auto again = log.ResendOf(row);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->count, u"1000");
  EXPECT_EQ(again->data, typed);
  EXPECT_EQ(again->order, BitOrderChoice::kMsbFirst);
}

// A finished one-byte transfer with lsb-first order; the received byte is the complement, as the
// fake adapter answers.
TransferRecord Sent(std::uint8_t byte) {
  TransferRecord r;
  r.order = BitOrderChoice::kLsbFirst;
  r.count = 1;
  r.sent = {byte};
  r.received = {static_cast<std::uint8_t>(~byte)};
  r.streamCalled = true;
  return r;
}

// Past the bound each addition drops the oldest entry. Row 0 becomes a banner with only the
// dropped count, so the row count is one more than the bound. The number of change callbacks fixes
// kMaxEntries at 10000 here: 10000 transfers, one event and one more transfer make 10002.
TEST(TransferLogTest, PastTheBoundTheOldestGoAndTheFirstRowCountsThem) {
  TransferLog log(TransferLog::kMaxEntries, &FixedTime);
  int changes = 0;
  log.SetOnChanged([&] { ++changes; });
  for (std::size_t i = 0; i < TransferLog::kMaxEntries; ++i) log.AddTransfer(Sent(0x11));
  EXPECT_EQ(log.RowCount(), TransferLog::kMaxEntries);
  EXPECT_EQ(log.Dropped(), 0u);
  log.AddEvent(LogEventKind::kUnplugged);
  log.AddTransfer(Sent(0x22));
  EXPECT_EQ(changes, 10002);
  EXPECT_EQ(log.Dropped(), 2u);
  ASSERT_EQ(log.RowCount(), TransferLog::kMaxEntries + 1);
  EXPECT_EQ(RowOf(log, 0), (Row{u"", u"", u"", u"", u"", u"", u"最早的 2 条已丢弃"}));
  // The banner row has no entry behind it, and neither does an index past the last row.
  EXPECT_EQ(log.EntryAt(0), nullptr);
  EXPECT_FALSE(log.CanSendAgain(0));
  // Entries 1 and 2 were dropped, so row 1 holds entry 3 and row k holds entry k + 2; the unplug
  // event, entry 10001, sits at row 9999.
  EXPECT_EQ(RowOf(log, 1)[0], u"3");
  EXPECT_EQ(RowOf(log, TransferLog::kMaxEntries - 1)[6], u"设备已拔出");
  EXPECT_EQ(
      RowOf(log, TransferLog::kMaxEntries),
      (Row{u"10002", u"2026-12-13 08:09:10.045", u"低位在前", u"1", u"22", u"DD", u"读写完成"}));
  EXPECT_EQ(log.EntryAt(TransferLog::kMaxEntries + 1), nullptr);

  // Clear empties the rows, resets the dropped count and fires one more change.
  log.Clear();
  EXPECT_EQ(log.RowCount(), 0u);
  EXPECT_EQ(log.Dropped(), 0u);
  EXPECT_EQ(changes, 10003);
}

// The session fills a spare record: from a full log it is the oldest entry's,
// emptied, and that entry counts as dropped.
TEST(TransferLogTest, ASpareRecordFromAFullLogTakesTheOldestEntrysPlace) {
  // Bound of two. While the log is not full, SpareRecord returns an empty record and drops
  // nothing.
  TransferLog log(2, &FixedTime);
  EXPECT_TRUE(log.SpareRecord().sent.empty());
  EXPECT_EQ(log.Dropped(), 0u);
  log.AddTransfer(Sent(0x01));
  log.AddTransfer(Sent(0x02));
  // From the full log the oldest entry is taken, emptied and counted as dropped at once, before
  // anything is added.
  TransferRecord spare = log.SpareRecord();
  EXPECT_TRUE(spare.sent.empty());
  EXPECT_TRUE(spare.received.empty());
  EXPECT_FALSE(spare.streamCalled);
  EXPECT_EQ(log.Dropped(), 1u);
  spare.sent = {0x03};
  spare.streamCalled = true;
  // Adding the spare back does not drop a second time; the rows are then the banner and entries 2
  // and 3.
  log.AddTransfer(std::move(spare));
  EXPECT_EQ(log.Dropped(), 1u);
  ASSERT_EQ(log.RowCount(), 3u);
  EXPECT_EQ(RowOf(log, 1)[4], u"02");
  EXPECT_EQ(RowOf(log, 2)[4], u"03");
}

TEST(TransferLogTest, CopyTextIsTabSeparatedWithAHeaderLine) {
  LogTexts texts = Texts();
  // Each tab, CR and LF inside a cell becomes one blank, so this text ends in two blanks and
  // cannot break the tab-separated lines.
  texts.done = u"完成\t(含制表符)\r\n";  // kept to its cell
  TransferLog log(3, &FixedTime);
  log.AddEvent(LogEventKind::kPlugged);
  log.AddTransfer(Sent(0xA5));
  const std::u16string header = u"序号\t时间\t位顺序\t字节数\t发送的数据\t读入的数据\t结果\r\n";
  const std::u16string plugged = u"1\t2026-12-13 08:09:10.045\t\t\t\t\t设备已插上\r\n";
  const std::u16string sent =
      u"2\t2026-12-13 08:09:10.045\t低位在前\t1\tA5\t5A\t完成 (含制表符)  \r\n";
  // An empty selection copies every row; otherwise only the selected rows are copied, and an index
  // past the end adds nothing, leaving the header alone.
  EXPECT_EQ(log.CopyText({}, texts), header + plugged + sent);
  const std::size_t second[] = {1};
  EXPECT_EQ(log.CopyText(second, texts), header + sent);
  const std::size_t pastTheEnd[] = {7};
  EXPECT_EQ(log.CopyText(pastTheEnd, texts), header);
}

// Fields with commas, quotes, line breaks and Chinese, as the CSV carries them.
TransferLog CsvSample(LogTexts& texts) {
  texts = Texts();
  texts.headings[6] = u"结果, \"说明\"";
  texts.done = u"完成,\r\n第二行 \"引号\"";
  TransferLog log(2, &FixedTime);
  log.AddEvent(LogEventKind::kPlugged);
  log.AddTransfer(Sent(0x0F));
  // A third entry in a log bounded at two drops the first, so the CSV starts with the banner row.
  log.AddEvent(LogEventKind::kOpenFailed);  // past the bound of two
  return log;
}

TEST(TransferLogTest, CsvQuotesEveryFieldWithCrlfAndAByteOrderMark) {
  LogTexts texts;
  const TransferLog log = CsvSample(texts);
  // The UTF-8 byte order mark comes first, every field is quoted, inner quotes are doubled, and a
  // line break inside a field stays within its quotes, while each row ends in CRLF.
  const std::string expected =
      "\xEF\xBB\xBF"
      "\"序号\",\"时间\",\"位顺序\",\"字节数\",\"发送的数据\",\"读入的数据\",\"结果, "
      "\"\"说明\"\"\"\r\n"
      "\"\",\"\",\"\",\"\",\"\",\"\",\"最早的 1 条已丢弃\"\r\n"
      "\"2\",\"2026-12-13 08:09:10.045\",\"低位在前\",\"1\",\"0F\",\"F0\","
      "\"完成,\r\n第二行 \"\"引号\"\"\"\r\n"
      "\"3\",\"2026-12-13 08:09:10.045\",\"\",\"\",\"\",\"\",\"打开设备失败!\"\r\n";
  EXPECT_EQ(log.CsvText(texts), expected);
}

// For tests/app/check_log_csv.py: the sample, for a reader we did not write.
TEST(TransferLogTest, WritesTheCsvSampleWhenAsked) {
  // Skipped unless the variable names a file; the file is opened in binary mode so the CRLFs are
  // written unchanged.
  const char* path = std::getenv("SPIDEMO_LOG_CSV_SAMPLE");
  if (path == nullptr) GTEST_SKIP() << "SPIDEMO_LOG_CSV_SAMPLE not set";
  LogTexts texts;
  const std::string csv = CsvSample(texts).CsvText(texts);
  std::ofstream out(path, std::ios::binary);
  out << csv;
  ASSERT_TRUE(out.good());
}

}  // namespace
}  // namespace spidemo
