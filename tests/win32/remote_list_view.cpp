/*
 * Reads and selects rows of a list view in another process. Its messages carry pointers, so
 * RemoteMemory allocates a block inside the owning process. An LVITEMW is written there, with
 * pszText pointing just past it in the same block. The message is sent with that remote address,
 * and the text is then read back. Each send goes through Send, which has a time-out.
 */
#include "tests/win32/remote_list_view.h"

// After windows.h, which it needs.
#include <commctrl.h>

#include <iterator>

#include "tests/win32/remote_window.h"

namespace spidemo::e2e {

namespace {

// A block of memory inside another process, freed with it.
class RemoteMemory {
 public:
  // The process comes from the window's owner; if OpenProcess or the allocation fails, Ok() is
  // false, and the destructor releases only what was obtained.
  RemoteMemory(HWND window, std::size_t bytes) : size_(bytes) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    process_ =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_ != nullptr) {
      address_ = VirtualAllocEx(process_, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
  }
  ~RemoteMemory() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool Ok() const { return address_ != nullptr; }
  char* At(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
  // Every access is bounds-checked against the block first: in a 100-byte block, Write(96, p, 8)
  // is refused.
  bool Write(std::size_t offset, const void* data, std::size_t bytes) const {
    return offset + bytes <= size_ &&
           WriteProcessMemory(process_, At(offset), data, bytes, nullptr) != 0;
  }
  bool Read(std::size_t offset, void* data, std::size_t bytes) const {
    return offset + bytes <= size_ &&
           ReadProcessMemory(process_, At(offset), data, bytes, nullptr) != 0;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  std::size_t size_;
};

// Gives nullopt if the send fails or times out, otherwise the message's result.
std::optional<LRESULT> Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, kSendTimeoutMs, &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

int ColumnCount(HWND list) {
  const auto header = Send(list, LVM_GETHEADER, 0, 0);
  // Columns are counted from the header control; without one the count is zero, and ReadListRows
  // then refuses.
  if (!header || *header == 0) return 0;
  const auto count = Send(reinterpret_cast<HWND>(*header), HDM_GETITEMCOUNT, 0, 0);
  return count ? static_cast<int>(*count) : 0;
}

}  // namespace

std::optional<int> ListRowCount(HWND list) {
  const auto count = Send(list, LVM_GETITEMCOUNT, 0, 0);
  if (!count) return std::nullopt;
  return static_cast<int>(*count);
}

std::optional<std::vector<ListRow>> ReadListRows(HWND list, std::size_t maxChars) {
  const auto rows = ListRowCount(list);
  const int columns = ColumnCount(list);
  if (!rows || columns <= 0) return std::nullopt;
  // The block's layout is the LVITEMW at offset 0 followed by maxChars + 1 wide characters;
  // maxChars 255 gives 512 bytes of text room.
  const std::size_t textBytes = (maxChars + 1) * sizeof(wchar_t);
  RemoteMemory memory(list, sizeof(LVITEMW) + textBytes);
  if (!memory.Ok()) return std::nullopt;
  std::vector<ListRow> result;
  std::wstring text(maxChars + 1, L'\0');
  for (int row = 0; row < *rows; ++row) {
    ListRow cells;
    for (int column = 0; column < columns; ++column) {
      LVITEMW item = {};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof(LVITEMW)));
      // cchTextMax counts the null, so at most maxChars characters come back.
      item.cchTextMax = static_cast<int>(maxChars + 1);
      // The item is written fresh for each cell, with that cell's column.
      if (!memory.Write(0, &item, sizeof(item))) return std::nullopt;
      const auto length = Send(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory.At(0)));
      if (!length || *length < 0) return std::nullopt;
      // The reported length is clamped to maxChars, so a longer cell is cut short; an empty cell
      // skips the read and stays empty.
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(*length), maxChars);
      if (n > 0 && !memory.Read(sizeof(LVITEMW), text.data(), n * sizeof(wchar_t))) {
        return std::nullopt;
      }
      cells.emplace_back(text.data(), n);
    }
    result.push_back(std::move(cells));
  }
  return result;
}

bool SelectListRow(HWND list, int row) {
  RemoteMemory memory(list, sizeof(LVITEMW));
  if (!memory.Ok()) return false;
  // First clears selection and focus on every row: index -1 with state 0 and both bits in the
  // mask.
  LVITEMW none = {};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (!memory.Write(0, &none, sizeof(none)) ||
      !Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
            reinterpret_cast<LPARAM>(memory.At(0)))) {
    return false;
  }
  LVITEMW one = none;
  one.state = LVIS_SELECTED | LVIS_FOCUSED;
  // Then sets both states on the one row; the result counts as success only if the message returns
  // nonzero.
  return memory.Write(0, &one, sizeof(one)) &&
         Send(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(memory.At(0))).value_or(0) != 0;
}

}  // namespace spidemo::e2e
