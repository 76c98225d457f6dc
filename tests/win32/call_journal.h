// The calls into the device library that the journaling LYNTOX.DLL
// (journal_lyntox.cpp) wrote down, read back in order.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spidemo::e2e {

struct JournalEntry {
  DWORD thread = 0;
  // open, close, notify, setstream, stream; event (the library calling the
  // program's routine); load, unload, exit (the DLL mapped and unmapped).
  std::string call;
  std::vector<std::string> arguments;
  std::string result;  // after "->", empty when the call returns nothing
};

// nullopt when a line does not have the format the DLL writes.
std::optional<std::vector<JournalEntry>> ParseJournal(std::string_view text);

// The entries of the given calls only, in order.
std::vector<JournalEntry> Only(const std::vector<JournalEntry>& entries,
                               std::initializer_list<std::string_view> calls);

// "open:ok close notify:1 ..." for failure messages.
std::string Summary(const std::vector<JournalEntry>& entries, std::size_t limit = 40);

}  // namespace spidemo::e2e
