// LYNTOXDLL: the five functions of the adapter maker's device library that this
// program calls, as one table of typed function pointers. The library is closed
// and loaded at run time; see library_binding.h for how the table is filled.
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
#else
using ULONG = std::uint32_t;
#endif
using BOOL = std::int32_t;
using PCHAR = char*;
using PVOID = void*;

// Called by the library on a thread of its own: 3 = adapter arrived, 0 = removed.
using NotifyRoutineFn = void(LYNTO_STDCALL*)(ULONG iEventStatus);

using OpenDeviceFn = HANDLE(LYNTO_STDCALL*)(ULONG iIndex);
using CloseDeviceFn = void(LYNTO_STDCALL*)(ULONG iIndex);
using SetDeviceNotifyFn = BOOL(LYNTO_STDCALL*)(ULONG iIndex, PCHAR iDeviceID,
                                               NotifyRoutineFn iNotifyRoutine);
using SetStreamFn = BOOL(LYNTO_STDCALL*)(ULONG iIndex, ULONG iMode);
using StreamSPI4Fn = BOOL(LYNTO_STDCALL*)(ULONG iIndex, ULONG iChipSelect, ULONG iLength,
                                          PVOID ioBuffer);

struct Api {
  OpenDeviceFn LYNTO_OpenDevice = nullptr;
  CloseDeviceFn LYNTO_CloseDevice = nullptr;
  SetDeviceNotifyFn LYNTO_SetDeviceNotify = nullptr;
  SetStreamFn LYNTO_SetStream = nullptr;
  StreamSPI4Fn LYNTO_StreamSPI4 = nullptr;
};

// Stream modes: bit 7 is the bit order, bit 0 is always set.
inline constexpr ULONG kStreamMsbFirst = 0x81;
inline constexpr ULONG kStreamLsbFirst = 0x01;
// Chip select passed with every transfer.
inline constexpr ULONG kChipSelect = 0x80;

// The open result that means failure (INVALID_HANDLE_VALUE).
inline bool OpenFailed(HANDLE h) { return reinterpret_cast<std::intptr_t>(h) == -1; }

// Only the low 16 bits of a BOOL result are tested: 0x00010000 is a failure.
inline bool Succeeded(BOOL r) { return (static_cast<std::uint32_t>(r) & 0xFFFFu) != 0; }

}  // namespace lyntox
