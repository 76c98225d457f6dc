// The table is bound all or nothing, and a library that lacks a function is
// named by that function.
#include <gtest/gtest.h>

#include <string>

#include "device/bind_exports_win32.h"
#include "tests/win32/scratch_folder.h"

namespace {

// Loads a library by path for one scope and frees it on destruction. Copying is deleted so
// FreeLibrary runs once per load, and a failed load leaves a null handle that get() shows.
class LoadedModule {
 public:
  explicit LoadedModule(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {}
  ~LoadedModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// True only when all five slots are null, which is how the test sees that nothing was bound.
bool Empty(const lyntox::Api& api) {
  return !api.LYNTO_OpenDevice && !api.LYNTO_CloseDevice && !api.LYNTO_SetDeviceNotify &&
         !api.LYNTO_SetStream && !api.LYNTO_StreamSPI4;
}

TEST(BindExportsTest, CompleteLibraryFillsEverySlotWithItsOwnFunction) {
  LoadedModule dll(spidemo::e2e::ProgramFolder() + L"\\LYNTOX.DLL");
  ASSERT_NE(dll.get(), nullptr);
  lyntox::Api api;
  // A null result means every export was found.
  EXPECT_EQ(lyntox::BindExports(dll.get(), api), nullptr);
  // Each slot holds the export of the same name, not a neighbour's.
  const auto address = [&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(dll.get(), name));
  };
  EXPECT_EQ(reinterpret_cast<void*>(api.LYNTO_OpenDevice), address("LYNTO_OpenDevice"));
  EXPECT_EQ(reinterpret_cast<void*>(api.LYNTO_CloseDevice), address("LYNTO_CloseDevice"));
  EXPECT_EQ(reinterpret_cast<void*>(api.LYNTO_SetDeviceNotify), address("LYNTO_SetDeviceNotify"));
  EXPECT_EQ(reinterpret_cast<void*>(api.LYNTO_SetStream), address("LYNTO_SetStream"));
  EXPECT_EQ(reinterpret_cast<void*>(api.LYNTO_StreamSPI4), address("LYNTO_StreamSPI4"));
}

TEST(BindExportsTest, LibraryLackingAFunctionNamesItAndBindsNothing) {
  // Each build lacks one export. BindExports must return that export's name and leave all slots
  // null, so a partial table never results; the module is freed at the end of each iteration.
  for (const char* missing : {"LYNTO_OpenDevice", "LYNTO_CloseDevice", "LYNTO_SetDeviceNotify",
                              "LYNTO_SetStream", "LYNTO_StreamSPI4"}) {
    SCOPED_TRACE(missing);
    const std::string name(missing);
    // The name is widened character by character to form the folder e2e\without_ followed by it.
    LoadedModule dll(spidemo::e2e::ProgramFolder() + L"\\e2e\\without_" +
                     std::wstring(name.begin(), name.end()) + L"\\LYNTOX.DLL");
    ASSERT_NE(dll.get(), nullptr);
    lyntox::Api api;
    const char* reported = lyntox::BindExports(dll.get(), api);
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(std::string(reported), name);
    EXPECT_TRUE(Empty(api));
  }
}

}  // namespace
