// The folder a module's file sits in: where the program looks for the
// library, and where tests and fixtures find what was built beside them.
#pragma once

#include <windows.h>

#include <string>

namespace spidemo {

// The folder of module's file (nullptr: the program's), without a trailing
// separator; empty when Windows cannot tell. Long paths are read whole.
std::wstring ModuleFolder(HMODULE module = nullptr);

}  // namespace spidemo
