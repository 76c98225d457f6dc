// Resolves every function of a loaded LYNTOX.DLL into the typed table.
#pragma once

#include <windows.h>

#include "device/lyntox.h"

namespace lyntox {

// All or nothing: fills api and returns null, or leaves api empty and returns
// the name of the first function (in LYNTOX_FUNCTIONS order) the module lacks.
inline const char* BindExports(HMODULE module, Api& api) {
  Api bound;
#define LYNTOX_BIND_EXPORT(name)                                                                \
  if (const FARPROC address = GetProcAddress(module, #name); address != nullptr) {              \
    bound.name = reinterpret_cast<decltype(bound.name)>(reinterpret_cast<void (*)()>(address)); \
  } else {                                                                                      \
    return #name;                                                                               \
  }
  LYNTOX_FUNCTIONS(LYNTOX_BIND_EXPORT)
#undef LYNTOX_BIND_EXPORT
  api = bound;
  return nullptr;
}

}  // namespace lyntox
