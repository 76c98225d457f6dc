/*
 * Creates a uniquely named folder under the temporary directory, lets tests copy files and make
 * subfolders in it, and deletes the whole tree when the owning ScratchFolder is destroyed. Moving
 * out empties the source's path, so only one object removes a given folder. ReadWholeFile reads a
 * file that another process may still be writing.
 */
#include "tests/win32/scratch_folder.h"

#include <windows.h>

#include <atomic>
#include <utility>

#include "device/module_folder_win32.h"
#include "tests/win32/wait_until.h"

namespace spidemo::e2e {

namespace {

// Depth first: the contents go before the folder itself. Every failure here is ignored, and the
// destructor repeats the whole removal.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // Read-only files cannot be deleted until that attribute is cleared.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

std::optional<ScratchFolder> ScratchFolder::Create(std::wstring_view tag) {
  static std::atomic<unsigned> serial{0};
  wchar_t temp[MAX_PATH + 1] = {};
  // Returns the length without the terminator, or the needed size when the path does not fit,
  // hence the MAX_PATH check.
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return std::nullopt;
  std::wstring base(temp, n);
  // Strips the trailing separator so the name below joins with exactly one backslash.
  if (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
  // Process id, a serial and the tick count: unique even across left-overs.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path = base + L"\\spidemo-e2e-" + std::wstring(tag) + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(serial++) + L"-" +
                              std::to_wstring(GetTickCount64() % 100000);
    if (CreateDirectoryW(path.c_str(), nullptr)) return ScratchFolder(path);
    // Only a name clash is retried, and serial++ makes the next attempt's name differ.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept
    : path_(std::exchange(other.path_, std::wstring())) {}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  // A process that used the folder as its current directory may hold it for
  // a moment after it has ended.
  WaitUntil(
      [&] {
        RemoveTree(path_);
        // Counts as done only once the path no longer exists; retried every 50 ms for up to 5 s.
        return GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
      },
      5000, 50);
}

bool ScratchFolder::CopyIn(const std::wstring& source, std::wstring_view name) const {
  return CopyFileW(source.c_str(), File(name).c_str(), FALSE) != 0;
}

std::optional<std::wstring> ScratchFolder::Subfolder(std::wstring_view name) const {
  std::wstring path = File(name);
  if (!CreateDirectoryW(path.c_str(), nullptr)) return std::nullopt;
  return path;
}

std::wstring ProgramFolder() { return ModuleFolder(); }

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  // Shared for writing too: the program may still be appending.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) content.append(chunk, got);
  CloseHandle(file);
  return content;
}

}  // namespace spidemo::e2e
