#include "device/library_loader_win32.h"

#include <string>

#include "device/bind_exports_win32.h"
#include "device/module_folder_win32.h"

namespace spidemo {

namespace {

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(path, n);
}

// The same two places the search flags allow, each named by its full path,
// for systems whose loader predates the flags.
HMODULE LoadByFullPath(LoadLibraryExFn load) {
  for (const std::wstring& folder : {ModuleFolder(), SystemFolder()}) {
    if (folder.empty()) continue;
    const std::wstring path = folder + L"\\" + std::wstring(kLibraryFileName);
    // Whatever the library itself needs is looked for beside it first.
    if (HMODULE module = load(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return module;
  }
  return nullptr;
}

}  // namespace

LyntoxLibrary::LyntoxLibrary(LoadLibraryExFn load) {
  module_ = load(std::wstring(kLibraryFileName).c_str(), nullptr,
                 LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Windows 7 without its loader update and older refuse the flags themselves.
  if (module_ == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    module_ = LoadByFullPath(load);
  }
  if (module_ == nullptr) {
    binding_.status = LibraryStatus::kNotFound;
    return;
  }
  if (const char* missing = lyntox::BindExports(module_, binding_.api)) {
    binding_.status = LibraryStatus::kMissingExport;
    binding_.missingExport = missing;
    FreeLibrary(module_);
    module_ = nullptr;
    return;
  }
  binding_.status = LibraryStatus::kLoaded;
}

LyntoxLibrary::~LyntoxLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

}  // namespace spidemo
