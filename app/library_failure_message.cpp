#include "app/library_failure_message.h"

#include "app/texts.h"

namespace spidemo {

std::u16string LibraryFailureMessage(const LibraryBinding& binding) {
  switch (binding.status) {
    case LibraryStatus::kLoaded:
      return {};
    case LibraryStatus::kNotFound:
      return std::u16string(kMsgLibraryNotFound);
    case LibraryStatus::kMissingExport:
      break;
  }
  // Export names are plain ASCII, so widening char by char is exact.
  std::u16string message(kMsgMissingFunction);
  message.append(binding.missingExport.begin(), binding.missingExport.end());
  message += kMsgMissingFunctionEnd;
  return message;
}

}  // namespace spidemo
