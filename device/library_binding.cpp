#include "device/library_binding.h"

namespace spidemo {

std::u16string LibraryFailureMessage(const LibraryBinding& binding) {
  switch (binding.status) {
    case LibraryStatus::kLoaded:
      return {};
    case LibraryStatus::kNotFound:
      return u"无法加载设备库LYNTOX.DLL！";
    case LibraryStatus::kMissingExport:
      break;
  }
  // Export names are plain ASCII, so widening char by char is exact.
  std::u16string message = u"设备库LYNTOX.DLL缺少函数";
  message.append(binding.missingExport.begin(), binding.missingExport.end());
  message += u"！";
  return message;
}

}  // namespace spidemo
