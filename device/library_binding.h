// The outcome of loading the device library: the bound function table, or
// why it could not be bound. Filled in one place (library_loader_win32.cpp);
// the logic only reads it.
#pragma once

#include <string>
#include <string_view>

#include "device/lyntox.h"

namespace spidemo {

enum class LibraryStatus {
  kLoaded,         // every function of the table is bound
  kNotFound,       // the file could not be loaded
  kMissingExport,  // the file loaded but lacks a function
};

struct LibraryBinding {
  lyntox::Api api;
  LibraryStatus status = LibraryStatus::kNotFound;
  std::string missingExport;  // first missing function, for kMissingExport

  bool Loaded() const { return status == LibraryStatus::kLoaded; }
};

inline constexpr std::wstring_view kLibraryFileName = L"LYNTOX.DLL";

}  // namespace spidemo
