#include "window_class.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>

#include "errors.h"
#include "window_registry.h"

namespace winport::win32 {
namespace {

// Atoms for registered names come from Windows' string-atom range and stay with their name,
// so registering a name again (for another instance, or after unregistering) gives the same atom.
constexpr ATOM kFirstStringAtom = 0xC000;

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

std::map<std::string, ATOM, CaseInsensitiveLess>& Atoms() {
  static std::map<std::string, ATOM, CaseInsensitiveLess> atoms;
  return atoms;
}

// A list, so that a class stays where it is while windows point at it.
std::list<WindowClass>& Classes() {
  static std::list<WindowClass> classes;
  return classes;
}

ATOM AtomFor(const std::string& name) {
  auto& atoms = Atoms();
  auto found = atoms.find(name);
  if (found != atoms.end()) return found->second;
  const auto atom = static_cast<ATOM>(kFirstStringAtom + atoms.size());
  atoms.emplace(name, atom);
  return atom;
}

// MAKEINTATOM: a "pointer" whose value fits in the low word is an atom, not a string.
bool IsIntegerAtom(LPCSTR nameOrAtom, ATOM* atom) {
  const auto value = reinterpret_cast<std::uintptr_t>(nameOrAtom);
  if (value > 0xffff) return false;
  *atom = static_cast<ATOM>(value);
  return true;
}

HINSTANCE ProgramIfNull(HINSTANCE instance) {
  return instance != nullptr ? instance : GetModuleHandleA(nullptr);
}

std::list<WindowClass>::iterator FindClass(LPCSTR nameOrAtom, HINSTANCE instance) {
  auto& classes = Classes();
  ATOM atom = 0;
  const bool byAtom = IsIntegerAtom(nameOrAtom, &atom);
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    const bool nameMatches =
        byAtom ? it->atom == atom : strcasecmp(it->name.c_str(), nameOrAtom) == 0;
    if (nameMatches && (instance == nullptr || it->instance == instance)) return it;
  }
  return classes.end();
}

}  // namespace

WindowClass* LookUpClass(LPCSTR nameOrAtom, HINSTANCE instance) {
  auto found = FindClass(nameOrAtom, instance);
  return found == Classes().end() ? nullptr : &*found;
}

}  // namespace winport::win32

using namespace winport::win32;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
  return OrOutOfMemory<ATOM>(0, [&]() -> ATOM {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
        windowClass->cbClsExtra < 0 || windowClass->cbWndExtra < 0) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    // The extra bytes are accepted but there is nothing to read them with (no GetClassLong or
    // GetWindowLong in this subset). A NULL window procedure is accepted as on Windows; every
    // message to such a window then answers 0, so creating one fails at WM_NCCREATE.
    ATOM atom = 0;
    const LPCSTR name = windowClass->lpszClassName;
    if (name == nullptr || IsIntegerAtom(name, &atom) || name[0] == '\0') {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    const HINSTANCE instance = ProgramIfNull(windowClass->hInstance);
    if (FindClass(name, instance) != Classes().end()) {
      SetLastError(kErrorClassAlreadyExists);
      return 0;
    }
    WindowClass& added = Classes().emplace_back();
    added.name = name;
    added.atom = AtomFor(added.name);
    added.instance = instance;
    added.description = *windowClass;
    added.description.hInstance = instance;
    added.description.lpszClassName = nullptr;  // the caller's string need not outlive the call
    added.description.lpszMenuName = nullptr;   // menus are not part of this subset
    return added.atom;
  });
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  ATOM atom = 0;
  if (className == nullptr || (!IsIntegerAtom(className, &atom) && className[0] == '\0')) {
    SetLastError(kErrorClassDoesNotExist);
    return FALSE;
  }
  auto found = FindClass(className, instance);
  if (found == Classes().end()) {
    SetLastError(kErrorClassDoesNotExist);
    return FALSE;
  }
  if (found->windowCount > 0) {
    SetLastError(kErrorClassHasWindows);
    return FALSE;
  }
  Classes().erase(found);
  return TRUE;
}

int WINAPI GetClassNameA(HWND window, LPSTR className, int maxCount) {
  const Window* found = LookUpWindow(window);
  if (found == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (className == nullptr || maxCount <= 0) return 0;
  const std::string& name = found->windowClass->name;
  const std::size_t count = std::min(name.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(className, name.data(), count);
  className[count] = '\0';
  return static_cast<int>(count);
}
