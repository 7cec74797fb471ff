#include "window_association.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "swap_chain.h"
#include "win32/dxgi_services.h"

namespace winport::d3d10 {
namespace {

// Swap chains live on the one GUI thread that pumps messages, as windows do here.
std::vector<SwapChain*> watched;

bool IsAltEnter(const MSG& message) {
  return message.message == WM_SYSKEYDOWN && message.wParam == VK_RETURN &&
         (HIWORD(message.lParam) & KF_ALTDOWN) != 0;
}

void TakeRetrievedMessage(const MSG& message) {
  if (!IsAltEnter(message)) return;
  // Switching sends the window WM_SIZE, and its procedure may release a swap chain meanwhile:
  // each one is held while it switches.
  std::vector<SwapChain*> targets;
  // The window's state decides, once: each swap chain on it then goes the same way (the first
  // switches the window, the others find it switched).
  const BOOL wanted = win32::IsWindowFullScreen(message.hwnd) ? FALSE : TRUE;
  for (SwapChain* swapChain : watched) {
    if (swapChain->OutputWindow() == message.hwnd && swapChain->TakesAltEnter()) {
      swapChain->Hold();
      targets.push_back(swapChain);
    }
  }
  for (SwapChain* swapChain : targets) {
    swapChain->SetFullscreenState(wanted, nullptr);
    swapChain->Unhold();
  }
}

}  // namespace

void WatchWindowOf(SwapChain* swapChain) {
  if (watched.empty()) win32::SetRetrievedMessageHook(TakeRetrievedMessage);
  watched.push_back(swapChain);
}

void StopWatching(SwapChain* swapChain) {
  std::erase(watched, swapChain);
  if (watched.empty()) win32::SetRetrievedMessageHook(nullptr);
}

bool IsWatched(HWND window) {
  return std::any_of(watched.begin(), watched.end(), [window](const SwapChain* swapChain) {
    return swapChain->OutputWindow() == window;
  });
}

}  // namespace winport::d3d10
