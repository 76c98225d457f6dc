#include "device/library_loader_win32.h"

#include <string>

namespace spidemo {

namespace {

// Resolves one export into its typed slot of the table.
template <typename Fn>
bool BindExport(HMODULE module, std::string_view name, Fn& slot) {
  const FARPROC address = GetProcAddress(module, std::string(name).c_str());
  if (address == nullptr) return false;
  slot = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(address));
  return true;
}

// Binds the whole table, or names the first function the library lacks.
LibraryBinding BindTable(HMODULE module) {
  LibraryBinding binding;
  lyntox::Api& api = binding.api;
  const bool bound[] = {
      BindExport(module, kExportNames[0], api.LYNTO_OpenDevice),
      BindExport(module, kExportNames[1], api.LYNTO_CloseDevice),
      BindExport(module, kExportNames[2], api.LYNTO_SetDeviceNotify),
      BindExport(module, kExportNames[3], api.LYNTO_SetStream),
      BindExport(module, kExportNames[4], api.LYNTO_StreamSPI4),
  };
  for (std::size_t i = 0; i < kExportNames.size(); ++i) {
    if (!bound[i]) {
      binding.status = LibraryStatus::kMissingExport;
      binding.missingExport = std::string(kExportNames[i]);
      binding.api = {};
      return binding;
    }
  }
  binding.status = LibraryStatus::kLoaded;
  return binding;
}

}  // namespace

LyntoxLibrary::LyntoxLibrary() {
  module_ = LoadLibraryExW(std::wstring(kLibraryFileName).c_str(), nullptr,
                           LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module_ == nullptr) {
    binding_.status = LibraryStatus::kNotFound;
    return;
  }
  binding_ = BindTable(module_);
  if (!binding_.Loaded()) {
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

LyntoxLibrary::~LyntoxLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

}  // namespace spidemo
