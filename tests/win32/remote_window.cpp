/*
 * Finds another process's visible top-level windows by class, and reads or changes its windows
 * through messages sent with SendMessageTimeoutW, so a hung target gives nullopt or false instead
 * of blocking; clicks alone are posted. Send is the single path for sent messages. NowMicroseconds
 * supplies the clock that RoundTripMicroseconds uses to time one such send.
 */
#include "tests/win32/remote_window.h"

namespace spidemo::e2e {

namespace {

struct Search {
  DWORD processId;
  std::wstring_view className;
  std::vector<HWND> found;
};

// EnumWindows callback: adds each match to the Search passed through param, and returns TRUE so
// that every top-level window is visited.
BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
  auto& search = *reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search.processId && IsWindowVisible(hwnd) && ClassOf(hwnd) == search.className) {
    search.found.push_back(hwnd);
  }
  return TRUE;
}

std::optional<LRESULT> Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp,
                            UINT timeoutMs = kSendTimeoutMs) {
  DWORD_PTR result = 0;
  // Fails on time-out or error; otherwise result holds the message's own return value.
  if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, timeoutMs, &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

}  // namespace

std::vector<HWND> VisibleWindowsOf(DWORD processId, std::wstring_view className) {
  Search search{processId, className, {}};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  const int n = GetClassNameW(hwnd, name, 256);
  return std::wstring(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::optional<std::wstring> ReadText(HWND hwnd, UINT timeoutMs) {
  const auto length = Send(hwnd, WM_GETTEXTLENGTH, 0, 0, timeoutMs);
  if (!length || *length < 0) return std::nullopt;
  // Room for a text that grew in between; the copy tells its real length.
  std::wstring text(static_cast<std::size_t>(*length) + 64, L'\0');
  // WM_GETTEXT takes the buffer size in characters, counting the terminator, and returns the count
  // copied without it, which the resize below keeps.
  const auto copied =
      Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), timeoutMs);
  if (!copied || *copied < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(*copied));
  return text;
}

bool WriteText(HWND hwnd, std::wstring_view text, UINT timeoutMs) {
  // The copy supplies the terminating null that a string_view need not have.
  const std::wstring copy(text);
  const auto accepted =
      Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()), timeoutMs);
  return accepted && *accepted == TRUE;
}

bool PostClick(HWND button) { return PostMessageW(button, BM_CLICK, 0, 0) != 0; }

std::optional<bool> IsChecked(HWND button) {
  const auto state = Send(button, BM_GETCHECK, 0, 0);
  if (!state) return std::nullopt;
  return *state == BST_CHECKED;
}

double NowMicroseconds() {
  // Queried once; for example, a 10 MHz counter gives 10 ticks per microsecond.
  static const double ticksPerMicrosecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticksPerMicrosecond;
}

std::optional<double> RoundTripMicroseconds(HWND hwnd) {
  const double start = NowMicroseconds();
  if (!Send(hwnd, WM_GETTEXTLENGTH, 0, 0)) return std::nullopt;
  return NowMicroseconds() - start;
}

}  // namespace spidemo::e2e
