// The transfer log: every Read\Write press and every plug event of the
// session, oldest first, with its local time. It keeps at most a fixed
// number of entries; past that the oldest go, and a first row tells how many.
// Rows and cells here are what the log window lists, copies and saves, so the
// three always agree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/local_time.h"
#include "app/transfer_record.h"

namespace spidemo {

enum class LogColumn { kNumber, kTime, kBitOrder, kBytes, kSent, kReceived, kOutcome };
inline constexpr std::size_t kLogColumnCount = 7;

// The words the log shows besides the window's own messages; the window
// takes them from its resources.
struct LogTexts {
  std::array<std::u16string, kLogColumnCount> headings;
  std::u16string msbFirst, lsbFirst;
  std::u16string done;  // outcome of a transfer that succeeded
  std::u16string plugged, unplugged;
  std::u16string dropped;  // first row past the bound; "%1" stands for the count
};

enum class LogEventKind { kTransfer, kPlugged, kUnplugged, kOpenFailed };

struct LogEntry {
  std::uint64_t number = 0;  // 1 for the session's first entry; never reused
  LocalTime time;
  LogEventKind kind = LogEventKind::kTransfer;
  TransferRecord transfer;  // kTransfer only
};

// What "send again" puts into the main window: the count and the data as the
// boxes take them (hex, pairs without blanks) and the bit order.
struct ResendRequest {
  std::u16string count;
  std::u16string data;
  BitOrderChoice order = BitOrderChoice::kNone;
};

class TransferLog {
 public:
  static constexpr std::size_t kMaxEntries = 10000;
  using Clock = LocalTime (*)();

  explicit TransferLog(std::size_t capacity = kMaxEntries, Clock clock = &LocalTimeNow);

  void AddTransfer(TransferRecord record);
  // An empty record to fill for the next AddTransfer. When the log is full
  // it is the oldest entry's, dropped now, with its buffers kept so that
  // recording allocates nothing.
  TransferRecord SpareRecord();
  void AddEvent(LogEventKind kind);  // kPlugged, kUnplugged or kOpenFailed
  void Clear();

  // Called after every change, so a window can follow.
  void SetOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

  std::size_t Dropped() const { return dropped_; }
  // Rows as listed: the dropped-count row first when entries were dropped,
  // then the entries, oldest first.
  std::size_t RowCount() const { return entries_.size() + (dropped_ > 0 ? 1 : 0); }
  // The entry of a row; null for the dropped-count row or past the end.
  const LogEntry* EntryAt(std::size_t row) const;

  // One cell's text; hex columns stop before maxChars characters.
  std::u16string Cell(std::size_t row, LogColumn column, const LogTexts& texts,
                      std::size_t maxChars = std::u16string::npos) const;

  // Tab-separated text with a header line, CRLF after each line: the given
  // rows in order, or every row when none are given.
  std::u16string CopyText(std::span<const std::size_t> rows, const LogTexts& texts) const;
  // The whole log as CSV (RFC 4180): every field quoted, CRLF after each
  // record, UTF-8 behind a byte-order mark.
  std::string CsvText(const LogTexts& texts) const;

  // A transfer that reached the library, to send again; nullopt for any
  // other row (a press refused before it has nothing that went out).
  std::optional<ResendRequest> ResendOf(std::size_t row) const;
  bool CanSendAgain(std::size_t row) const;

 private:
  void Add(LogEntry entry);

  std::size_t capacity_;
  Clock clock_;
  std::deque<LogEntry> entries_;
  std::size_t dropped_ = 0;
  std::uint64_t nextNumber_ = 1;
  std::function<void()> onChanged_;
};

}  // namespace spidemo
