// Reading and working a list view in another process, as screen readers do:
// the texts come through memory allocated inside the other process, since a
// list view message carries a pointer that only means something there.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace spidemo::e2e {

using ListRow = std::vector<std::wstring>;

// Every row's cells (columns in order), or nullopt when the list does not
// answer or its process cannot be read. maxChars bounds one cell.
std::optional<std::vector<ListRow>> ReadListRows(HWND list, std::size_t maxChars = 16384);
std::optional<int> ListRowCount(HWND list);
// Selects and focuses exactly the given row.
bool SelectListRow(HWND list, int row);

}  // namespace spidemo::e2e
