/*
 * Parses a journal text, one call per line, into entries holding a thread number, a call name, its
 * arguments and an optional result written after "->". ParseJournal rejects the whole text if any
 * complete line is malformed. Only, which filters by call name, and Summary, which renders the
 * last entries as one line, both work on its result.
 */
#include "tests/win32/call_journal.h"

#include <charconv>

namespace spidemo::e2e {

namespace {

// Splits only on spaces, and skips empty words, so runs of spaces do not produce words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = line.find(' ', at);
    if (end != at) words.emplace_back(line.substr(at, end == line.npos ? line.npos : end - at));
    if (end == line.npos) break;
    at = end + 1;
  }
  return words;
}

}  // namespace

std::optional<std::vector<JournalEntry>> ParseJournal(std::string_view text) {
  std::vector<JournalEntry> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // A trailing line with no newline is left out rather than treated as an error.
    if (end == text.npos) break;  // a line still being written
    const std::vector<std::string> words = Words(text.substr(at, end - at));
    at = end + 1;
    // Every line needs at least a thread number and a call name.
    if (words.size() < 2) return std::nullopt;
    JournalEntry entry;
    const std::string& id = words[0];
    if (std::from_chars(id.data(), id.data() + id.size(), entry.thread).ec != std::errc()) {
      return std::nullopt;
    }
    entry.call = words[1];
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (words[i] == "->") {
        // "->" must be the second-to-last word, with exactly one result after it.
        if (i + 2 != words.size()) return std::nullopt;
        entry.result = words[i + 1];
        break;
      }
      entry.arguments.push_back(words[i]);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<JournalEntry> Only(const std::vector<JournalEntry>& entries,
                               std::initializer_list<std::string_view> calls) {
  std::vector<JournalEntry> kept;
  for (const JournalEntry& e : entries) {
    for (std::string_view call : calls) {
      if (e.call == call) {
        kept.push_back(e);
        break;
      }
    }
  }
  return kept;
}

std::string Summary(const std::vector<JournalEntry>& entries, std::size_t limit) {
  std::string out;
  // Only the last limit entries are shown. With 5 entries and a limit of 3, output starts at index
  // 2 with "... ". Each entry reads like "OpenDevice:0=1 ", including the trailing space.
  const std::size_t first = entries.size() > limit ? entries.size() - limit : 0;
  if (first > 0) out = "... ";
  for (std::size_t i = first; i < entries.size(); ++i) {
    const JournalEntry& e = entries[i];
    out += e.call;
    for (const std::string& a : e.arguments) out += ":" + a;
    if (!e.result.empty()) out += "=" + e.result;
    out += ' ';
  }
  return out;
}

}  // namespace spidemo::e2e
