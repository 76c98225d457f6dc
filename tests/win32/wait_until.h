// Polling with a generous deadline: the program under test runs in another
// process under wine, where a busy machine can stall it for seconds.
#pragma once

#include <windows.h>

namespace spidemo::e2e {

// Long enough that a loaded CI machine never trips it; only a hang does.
inline constexpr DWORD kLivenessTimeoutMs = 20000;

// Calls done() until it returns true or timeoutMs has passed; true if it did.
template <typename Predicate>
bool WaitUntil(Predicate done, DWORD timeoutMs = kLivenessTimeoutMs, DWORD stepMs = 10) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(stepMs);
  }
}

}  // namespace spidemo::e2e
