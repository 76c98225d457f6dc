// Child-window identifiers of frmMain's controls. Other processes (the
// end-to-end driver) find the controls by these ids. 1 and 2 are left out:
// the dialog manager sends them as IDOK and IDCANCEL for Enter and Esc.
#pragma once

namespace spidemo {

enum ControlId : int {
  kIdNotifyRoutine = 100,  // LYNTO_NOTIFY_ROUTINE
  kIdSSTab1 = 101,
  kIdFrame15 = 102,
  kIdLabel18 = 103,
  kIdSPIWRLen = 104,
  kIdLabel31 = 105,
  kIdLabel28 = 106,
  kIdSPIWRBuf = 107,
  kIdStreamSPIRW = 108,
  kIdLabel19 = 109,
  kIdFrame16 = 110,
  kIdSPIMSB = 111,
  kIdSPILSB = 112,
  kIdLabel29 = 113,
};

// Window class of the main window.
inline constexpr wchar_t kFrmMainClass[] = L"spidemo.frmMain";

}  // namespace spidemo
