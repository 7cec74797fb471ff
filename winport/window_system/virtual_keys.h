// The virtual-key codes beyond the ones winport's windows.h names: the window systems report keys
// in Windows' own codes (WindowSystemKey), and the Win32 side makes its messages of them.
#pragma once

#include <windows.h>

namespace winport::win32 {

inline constexpr WPARAM kVkF10 = 0x79;  // a "system" key, as Alt combinations are
inline constexpr WPARAM kVkClear = 0x0C;
inline constexpr WPARAM kVkPause = 0x13;
inline constexpr WPARAM kVkCapital = 0x14;
inline constexpr WPARAM kVkPrior = 0x21;
inline constexpr WPARAM kVkNext = 0x22;
inline constexpr WPARAM kVkEnd = 0x23;
inline constexpr WPARAM kVkHome = 0x24;
inline constexpr WPARAM kVkSnapshot = 0x2C;
inline constexpr WPARAM kVkInsert = 0x2D;
inline constexpr WPARAM kVkDelete = 0x2E;
inline constexpr WPARAM kVkLWin = 0x5B;
inline constexpr WPARAM kVkRWin = 0x5C;
inline constexpr WPARAM kVkApps = 0x5D;
inline constexpr WPARAM kVkNumpad0 = 0x60;
inline constexpr WPARAM kVkMultiply = 0x6A;
inline constexpr WPARAM kVkAdd = 0x6B;
inline constexpr WPARAM kVkSubtract = 0x6D;
inline constexpr WPARAM kVkDecimal = 0x6E;
inline constexpr WPARAM kVkDivide = 0x6F;
inline constexpr WPARAM kVkNumLock = 0x90;
inline constexpr WPARAM kVkScroll = 0x91;
inline constexpr WPARAM kVkOem1 = 0xBA;       // ;:
inline constexpr WPARAM kVkOemPlus = 0xBB;    // =+
inline constexpr WPARAM kVkOemComma = 0xBC;   // ,<
inline constexpr WPARAM kVkOemMinus = 0xBD;   // -_
inline constexpr WPARAM kVkOemPeriod = 0xBE;  // .>
inline constexpr WPARAM kVkOem2 = 0xBF;       // /?
inline constexpr WPARAM kVkOem3 = 0xC0;       // `~
inline constexpr WPARAM kVkOem4 = 0xDB;       // [{
inline constexpr WPARAM kVkOem5 = 0xDC;       // \|
inline constexpr WPARAM kVkOem6 = 0xDD;       // ]}
inline constexpr WPARAM kVkOem7 = 0xDE;       // '"

}  // namespace winport::win32
