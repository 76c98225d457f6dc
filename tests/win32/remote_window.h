// Working windows of another process the way assistive tools do: finding
// them, and reading and changing them through messages. Anything that could
// block on the other side uses a time-out, and clicks are posted, because a
// click may open a modal message box that would hold a sent message forever.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spidemo::e2e {

// Per sent message; far beyond what an answering window needs.
inline constexpr UINT kSendTimeoutMs = 10000;

// Visible top-level windows of a process with the given class, in z-order.
std::vector<HWND> VisibleWindowsOf(DWORD processId, std::wstring_view className);

std::wstring ClassOf(HWND hwnd);

// WM_GETTEXT through the other process; nullopt when it does not answer.
std::optional<std::wstring> ReadText(HWND hwnd, UINT timeoutMs = kSendTimeoutMs);
// WM_SETTEXT, as a paste replacing the whole text; false when not accepted
// within timeoutMs.
bool WriteText(HWND hwnd, std::wstring_view text, UINT timeoutMs = kSendTimeoutMs);

// A user's click: posted, so this never waits on the other process.
bool PostClick(HWND button);
std::optional<bool> IsChecked(HWND button);

// Time of one sent round trip (WM_GETTEXTLENGTH) in microseconds; nullopt
// when the window did not answer in time.
std::optional<double> RoundTripMicroseconds(HWND hwnd);

// Microseconds from the performance counter.
double NowMicroseconds();

}  // namespace spidemo::e2e
