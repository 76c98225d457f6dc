/*
 * Finds the folder that holds a module's file by reading its full path, doubling the buffer until
 * the path fits, then cutting at the last separator.
 */
#include "device/module_folder_win32.h"

namespace spidemo {

std::wstring ModuleFolder(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means truncation: a 300-character path in 260 slots is
    // retried with 520.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // truncated: a long path
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace spidemo
