// Loads the device library at run time and binds its function table.
#pragma once

#include <windows.h>

#include "device/library_binding.h"

namespace spidemo {

// The loader's one call into the system, replaceable by tests.
using LoadLibraryExFn = HMODULE(WINAPI*)(LPCWSTR fileName, HANDLE reserved, DWORD flags);

class LyntoxLibrary {
 public:
  // Loads LYNTOX.DLL from the program's own folder or the system folder only;
  // the current directory and PATH are never searched.
  explicit LyntoxLibrary(LoadLibraryExFn load = &LoadLibraryExW);
  ~LyntoxLibrary();
  LyntoxLibrary(const LyntoxLibrary&) = delete;
  LyntoxLibrary& operator=(const LyntoxLibrary&) = delete;

  const LibraryBinding& Binding() const { return binding_; }

 private:
  HMODULE module_ = nullptr;
  LibraryBinding binding_;
};

}  // namespace spidemo
