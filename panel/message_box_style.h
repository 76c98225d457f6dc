// The Win32 message box style of each kind of message the logic shows.
#pragma once

#include <windows.h>

#include "app/main_view.h"

namespace spidemo {

constexpr UINT MessageBoxStyle(MessageKind kind) {
  switch (kind) {
    case MessageKind::kWarning:
      return MB_ICONEXCLAMATION | MB_OK;
    case MessageKind::kOkCancel:
      return MB_OKCANCEL;
  }
  return MB_OK;
}

}  // namespace spidemo
