#pragma once
// The Windows value types that the program's window messages and records use.

#include <cstdint>

using UINT = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

// An opaque window handle. Handles are never reused within a process, so a stale handle
// never reaches a newer window. HWND{} is the null handle.
enum class HWND : std::uintptr_t {};

constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_COMMAND = 0x0111;

constexpr INT_PTR IDOK = 1;
constexpr INT_PTR IDCANCEL = 2;
constexpr INT_PTR IDYES = 6;
constexpr INT_PTR IDNO = 7;
