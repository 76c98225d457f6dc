// Texts shown by frmMain itself rather than by the logic.
#pragma once

namespace spidemo {

// Replaced by the start-up before the window is first shown.
inline constexpr wchar_t kDesignCaption[] = L"KARVELT DEMO    http://www.example.com";

}  // namespace spidemo
