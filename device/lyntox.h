// LYNTOX.DLL, the adapter maker's device library: the one declaration of the
// five functions this program calls. The program binds them at run time
// (library_loader_win32.cpp) and the stand-in in sim/ defines them, both
// against this header, so a signature cannot differ between the two.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define LYNTO_STDCALL __stdcall
#else
#define LYNTO_STDCALL
#endif

namespace lyntox {

// The library's C types, as windows.h spells them on 32-bit Windows.
using HANDLE = void*;
#if defined(_WIN32)
using ULONG = unsigned long;  // 32 bits on Windows
using BOOL = int;
#else
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
#endif
using PCHAR = char*;
using PVOID = void*;

// Called by the library on a thread of its own: 3 = adapter arrived, 0 = removed.
using NotifyRoutineFn = void(LYNTO_STDCALL*)(ULONG iEventStatus);

}  // namespace lyntox

extern "C" {
lyntox::HANDLE LYNTO_STDCALL LYNTO_OpenDevice(lyntox::ULONG iIndex);
void LYNTO_STDCALL LYNTO_CloseDevice(lyntox::ULONG iIndex);
lyntox::BOOL LYNTO_STDCALL LYNTO_SetDeviceNotify(lyntox::ULONG iIndex, lyntox::PCHAR iDeviceID,
                                                 lyntox::NotifyRoutineFn iNotifyRoutine);
lyntox::BOOL LYNTO_STDCALL LYNTO_SetStream(lyntox::ULONG iIndex, lyntox::ULONG iMode);
lyntox::BOOL LYNTO_STDCALL LYNTO_StreamSPI4(lyntox::ULONG iIndex, lyntox::ULONG iChipSelect,
                                            lyntox::ULONG iLength, lyntox::PVOID ioBuffer);
}

// The five functions in binding order; X(name) is expanded once per function,
// so one token gives both the export's name (#name) and the table's slot.
#define LYNTOX_FUNCTIONS(X) \
  X(LYNTO_OpenDevice)       \
  X(LYNTO_CloseDevice)      \
  X(LYNTO_SetDeviceNotify)  \
  X(LYNTO_SetStream)        \
  X(LYNTO_StreamSPI4)

namespace lyntox {

// The library bound at run time: one typed pointer per function.
struct Api {
#define LYNTOX_API_SLOT(name) decltype(&::name) name = nullptr;
  LYNTOX_FUNCTIONS(LYNTOX_API_SLOT)
#undef LYNTOX_API_SLOT
};

// Stream modes: bit 7 is the bit order. Bit 0 is set in both because the
// window has always passed 0x81 and 0x01 and the maker's library has only
// ever been driven with those two values: what it does with bit 0 clear is
// not something to find out on a user's adapter.
inline constexpr ULONG kStreamMsbFirst = 0x81;
inline constexpr ULONG kStreamLsbFirst = 0x01;
// Chip select passed with every transfer: bit 7 selects chip 0.
inline constexpr ULONG kChipSelect = 0x80;

// Event statuses passed to the notification routine.
inline constexpr ULONG kEventArrived = 3;
inline constexpr ULONG kEventRemoved = 0;

// The open result that means failure (INVALID_HANDLE_VALUE).
inline bool OpenFailed(HANDLE h) { return reinterpret_cast<std::intptr_t>(h) == -1; }

// Only the low 16 bits of a BOOL result are tested, as the program always
// has: a library build that leaves garbage in the high word must not turn a
// failure into a success or back. So 0x00010000 is a failure.
inline bool Succeeded(BOOL r) { return (static_cast<std::uint32_t>(r) & 0xFFFFu) != 0; }

}  // namespace lyntox
