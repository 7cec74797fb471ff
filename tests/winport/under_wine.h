// Whether a behaviour test runs against Windows itself: the Windows build, which is run under Wine
// here. Natively the same test runs against winport.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>

inline constexpr bool kUnderWine = true;

// The running Wine's version as it names itself ("8.0", "10.0"), from the export Wine's ntdll adds
// for programs that must tell Wine from Windows; empty on Windows itself.
inline std::string WineVersion() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == NULL) return {};
  // Through void (*)(): the one cast between function types that GCC does not warn about.
  using VersionFunction = const char*(CDECL*)();
  const auto version = reinterpret_cast<VersionFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "wine_get_version")));
  return version != nullptr ? version() : std::string();
}
#else
inline constexpr bool kUnderWine = false;

inline std::string WineVersion() {
  return {};
}
#endif

// Its major number (10 for "10.0"), 0 when not under Wine.
inline int WineMajorVersion() {
  const std::string version = WineVersion();
  int major = 0;
  for (const char c : version) {
    if (c < '0' || c > '9') break;
    major = major * 10 + (c - '0');
  }
  return major;
}
