// Windows' error codes (winerror.h) that the Win32 side of winport reports through
// SetLastError. Only the ones it uses; the public header leaves them out because the program never
// reads them.
#pragma once

#include <windows.h>

#include <new>
#include <utility>

namespace winport::win32 {

inline constexpr DWORD kErrorSuccess = 0;
inline constexpr DWORD kErrorNotEnoughMemory = 8;
inline constexpr DWORD kErrorInvalidParameter = 87;
inline constexpr DWORD kErrorCallNotImplemented = 120;
inline constexpr DWORD kErrorModNotFound = 126;
inline constexpr DWORD kErrorNoAccess = 998;
inline constexpr DWORD kErrorInvalidWindowHandle = 1400;
inline constexpr DWORD kErrorTopLevelWithChildStyle = 1406;  // ERROR_TLW_WITH_WSCHILD
inline constexpr DWORD kErrorClassAlreadyExists = 1410;
inline constexpr DWORD kErrorClassDoesNotExist = 1411;
inline constexpr DWORD kErrorClassHasWindows = 1412;
inline constexpr DWORD kErrorNotEnoughQuota = 1816;
inline constexpr DWORD kErrorDeviceNotAvailable = 4319;

// Runs the work of a Win32 entry point that allocates. A C++ exception must not reach the caller,
// which may be C or built by another compiler (and the program's window procedure, which calls
// back into winport, lies between); running out of memory is the function's failure value with
// ERROR_NOT_ENOUGH_MEMORY on Windows.
template <typename Result, typename Work>
Result OrOutOfMemory(Result failure, Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    SetLastError(kErrorNotEnoughMemory);
    return failure;
  }
}

}  // namespace winport::win32
