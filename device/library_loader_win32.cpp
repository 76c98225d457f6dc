#include "device/library_loader_win32.h"

#include <string>

#include "device/bind_exports_win32.h"

namespace spidemo {

LyntoxLibrary::LyntoxLibrary() {
  module_ = LoadLibraryExW(std::wstring(kLibraryFileName).c_str(), nullptr,
                           LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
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
