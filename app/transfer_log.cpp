/*
 * Keeps a bounded deque of numbered, timestamped entries and turns them into rows and cells for
 * listing, copying, CSV saving and sending again. Add stamps each entry with the next number and
 * the clock's time, drops the oldest when full and counts it in dropped_, then calls the change
 * callback. EntryAt maps a listed row to an entry, stepping past the dropped-count row, and Cell,
 * CopyText, CsvText and ResendOf all go through it, so the views agree. SpareRecord frees one slot
 * ahead of the AddTransfer that follows it.
 */
#include "app/transfer_log.h"

#include <algorithm>

#include "app/texts.h"
#include "hexconv/hexconv.h"
#include "unicode/utf16_text.h"

namespace spidemo {
namespace {

// Digits are built from the least significant end; the do-while makes zero come out as "0".
std::u16string Decimal(std::uint64_t value) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

// Negative values print as 0, and shorter results are zero-filled on the left, e.g. month 7 at
// width 2 gives "07"; a longer value is kept whole.
std::u16string Padded(int value, std::size_t width) {
  std::u16string text = Decimal(static_cast<std::uint64_t>(value < 0 ? 0 : value));
  if (text.size() < width) text.insert(0, width - text.size(), u'0');
  return text;
}

// "2026-12-13 07:45:12.345"
std::u16string FormatTime(const LocalTime& t) {
  return Padded(t.year, 4) + u'-' + Padded(t.month, 2) + u'-' + Padded(t.day, 2) + u' ' +
         Padded(t.hour, 2) + u':' + Padded(t.minute, 2) + u':' + Padded(t.second, 2) + u'.' +
         Padded(t.millisecond, 3);
}

// "01 02 A5", stopping before maxChars characters.
std::u16string HexGroups(const std::vector<std::uint8_t>& bytes, std::size_t maxChars) {
  // Each pair takes three characters except the last, whose blank is dropped, so maxChars 8 fits
  // (8+1)/3 = 3 pairs, "01 02 03"; npos means no limit.
  const std::size_t fit = maxChars == std::u16string::npos ? bytes.size() : (maxChars + 1) / 3;
  const std::size_t n = std::min(bytes.size(), fit);
  // Returns early so the pop_back below never runs on an empty string.
  if (n == 0) return {};
  std::u16string text(3 * n, u' ');
  hexconv::FormatBytes(std::span(bytes.data(), n), text.data());
  text.pop_back();  // the blank after the last pair
  return text;
}

std::u16string OutcomeOf(const LogEntry& e, const LogTexts& texts) {
  switch (e.kind) {
    case LogEventKind::kTransfer:
      return e.transfer.refusal.empty() ? texts.done : std::u16string(e.transfer.refusal);
    case LogEventKind::kPlugged:
      return texts.plugged;
    case LogEventKind::kUnplugged:
      return texts.unplugged;
    case LogEventKind::kOpenFailed:
      return std::u16string(kMsgOpenFailed);
  }
  return {};
}

// Only the first "%1" is replaced; without one the text is shown as it is.
std::u16string DroppedText(const LogTexts& texts, std::size_t dropped) {
  std::u16string text = texts.dropped;
  const std::size_t at = text.find(u"%1");
  if (at != std::u16string::npos) text.replace(at, 2, Decimal(dropped));
  return text;
}

// A cell inside tab-separated text keeps to its line and column.
void AppendTsvCell(std::u16string& out, std::u16string_view cell) {
  for (char16_t c : cell) out += (c == u'\t' || c == u'\r' || c == u'\n') ? u' ' : c;
}

// Each quote mark is doubled; the check runs on UTF-8 bytes, where a quote byte is always a real
// quote because multibyte sequences contain no ASCII bytes.
void AppendCsvField(std::string& out, std::u16string_view field) {
  out += '"';
  for (char c : unicode::Utf16ToUtf8(field)) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

// A capacity of zero is raised to one, so there is always room for the new entry after a drop.
TransferLog::TransferLog(std::size_t capacity, Clock clock)
    : capacity_(std::max<std::size_t>(capacity, 1)), clock_(clock) {}

void TransferLog::AddTransfer(TransferRecord record) {
  LogEntry entry;
  entry.kind = LogEventKind::kTransfer;
  entry.transfer = std::move(record);
  Add(std::move(entry));
}

// While not full a fresh record is returned. When full, the oldest entry is dropped and counted
// here, so the following Add finds a free slot and drops nothing more; its vectors are cleared but
// moved on rather than freed. An event entry simply yields empty vectors.
TransferRecord TransferLog::SpareRecord() {
  if (entries_.size() < capacity_) return {};
  TransferRecord spare = std::move(entries_.front().transfer);
  entries_.pop_front();
  ++dropped_;
  spare.sent.clear();
  spare.received.clear();
  return TransferRecord{BitOrderChoice::kNone,     0,     std::move(spare.sent),
                        std::move(spare.received), false, {}};
}

void TransferLog::AddEvent(LogEventKind kind) {
  LogEntry entry;
  entry.kind = kind;
  Add(std::move(entry));
}

// The clock is read once per entry, so the time is when the entry was added.
void TransferLog::Add(LogEntry entry) {
  entry.number = nextNumber_++;
  entry.time = clock_();
  if (entries_.size() == capacity_) {
    entries_.pop_front();
    ++dropped_;
  }
  entries_.push_back(std::move(entry));
  if (onChanged_) onChanged_();
}

// nextNumber_ is left as it is, so numbering continues after a clear; the dropped-count row
// disappears with dropped_.
void TransferLog::Clear() {
  entries_.clear();
  dropped_ = 0;
  if (onChanged_) onChanged_();
}

// With drops, row 0 is the dropped-count row and the rest shift by one: 3 dropped and 5 entries
// give rows 0 to 5, with row 1 being entries_[0].
const LogEntry* TransferLog::EntryAt(std::size_t row) const {
  if (dropped_ > 0) {
    if (row == 0) return nullptr;
    --row;
  }
  return row < entries_.size() ? &entries_[row] : nullptr;
}

std::u16string TransferLog::Cell(std::size_t row, LogColumn column, const LogTexts& texts,
                                 std::size_t maxChars) const {
  const LogEntry* e = EntryAt(row);
  if (e == nullptr) {
    // Only the outcome column of the dropped-count row has text; rows past the end give empty
    // cells.
    const bool droppedRow = dropped_ > 0 && row == 0;
    return droppedRow && column == LogColumn::kOutcome ? DroppedText(texts, dropped_)
                                                       : std::u16string();
  }
  const bool transfer = e->kind == LogEventKind::kTransfer;
  switch (column) {
    case LogColumn::kNumber:
      return Decimal(e->number);
    case LogColumn::kTime:
      return FormatTime(e->time);
    case LogColumn::kBitOrder:
      if (!transfer) return {};
      if (e->transfer.order == BitOrderChoice::kMsbFirst) return texts.msbFirst;
      if (e->transfer.order == BitOrderChoice::kLsbFirst) return texts.lsbFirst;
      return {};
    case LogColumn::kBytes:
      return transfer ? Decimal(e->transfer.count) : std::u16string();
    case LogColumn::kSent:
      return transfer ? HexGroups(e->transfer.sent, maxChars) : std::u16string();
    case LogColumn::kReceived:
      return transfer ? HexGroups(e->transfer.received, maxChars) : std::u16string();
    case LogColumn::kOutcome:
      return OutcomeOf(*e, texts);
  }
  return {};
}

std::u16string TransferLog::CopyText(std::span<const std::size_t> rows,
                                     const LogTexts& texts) const {
  std::u16string out;
  const auto appendLine = [&](auto cellOf) {
    for (std::size_t c = 0; c < kLogColumnCount; ++c) {
      if (c > 0) out += u'\t';
      AppendTsvCell(out, cellOf(static_cast<LogColumn>(c)));
    }
    out += u"\r\n";
  };
  appendLine([&](LogColumn c) { return texts.headings[static_cast<std::size_t>(c)]; });
  const auto appendRow = [&](std::size_t row) {
    appendLine([&](LogColumn c) { return Cell(row, c, texts); });
  };
  // An empty selection copies every row; listed rows past the end are skipped. Cell gets the
  // default maxChars, so hex cells are never shortened here.
  if (rows.empty()) {
    for (std::size_t row = 0; row < RowCount(); ++row) appendRow(row);
  } else {
    for (std::size_t row : rows) {
      if (row < RowCount()) appendRow(row);
    }
  }
  return out;
}

std::string TransferLog::CsvText(const LogTexts& texts) const {
  std::string out = "\xEF\xBB\xBF";
  const auto appendRecord = [&](auto fieldOf) {
    for (std::size_t c = 0; c < kLogColumnCount; ++c) {
      if (c > 0) out += ',';
      AppendCsvField(out, fieldOf(static_cast<LogColumn>(c)));
    }
    out += "\r\n";
  };
  appendRecord([&](LogColumn c) { return texts.headings[static_cast<std::size_t>(c)]; });
  for (std::size_t row = 0; row < RowCount(); ++row) {
    appendRecord([&](LogColumn c) { return Cell(row, c, texts); });
  }
  return out;
}

// A press refused before the stream call has nothing that went out, so it cannot be sent again.
bool TransferLog::CanSendAgain(std::size_t row) const {
  const LogEntry* e = EntryAt(row);
  return e != nullptr && e->kind == LogEventKind::kTransfer && e->transfer.streamCalled;
}

std::optional<ResendRequest> TransferLog::ResendOf(std::size_t row) const {
  if (!CanSendAgain(row)) return std::nullopt;
  const LogEntry* e = EntryAt(row);
  ResendRequest request;
  request.count = hexconv::FormatCount(e->transfer.count);
  // Pairs are joined without blanks, the form the data box takes.
  request.data.reserve(2 * e->transfer.sent.size());
  for (std::uint8_t b : e->transfer.sent) request.data += hexconv::FormatByte(b);
  request.order = e->transfer.order;
  return request;
}

}  // namespace spidemo
