// Child-window identifiers of the main window's controls. Other processes (the
// end-to-end driver) find the controls by these ids. 1 and 2 are left out:
// the dialog manager sends them as IDOK and IDCANCEL for Enter and Esc.
#pragma once

namespace spidemo {

enum ControlId : int {
  kIdRelayButton = 100,
  kIdTabStrip = 101,
  kIdSpiFrame = 102,
  kIdCountLabel = 103,
  kIdCountBox = 104,
  kIdCountHint = 105,
  kIdDataLabel = 106,
  kIdDataBox = 107,
  kIdReadWriteButton = 108,
  kIdBufferLabel = 109,
  kIdBitOrderFrame = 110,
  kIdMsbFirstOption = 111,
  kIdLsbFirstOption = 112,
  kIdTimingLabel = 113,
};

// Window class of the main window.
inline constexpr wchar_t kMainWindowClass[] = L"spidemo.frmMain";
// Window class of the transfer log window; its controls' ids are in
// resource_ids.h.
inline constexpr wchar_t kTransferLogWindowClass[] = L"spidemo.TransferLog";

}  // namespace spidemo
