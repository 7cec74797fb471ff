#include "message_queue.h"

#include <cstddef>
#include <vector>

#include "dxgi_services.h"
#include "errors.h"
#include "window_registry.h"
#include "window_system/window_system.h"

namespace winport::win32 {
namespace {

// Windows' limit on posted messages in one queue.
constexpr std::size_t kMaxQueued = 10000;

// A queue that keeps its storage: taking from the front moves a start index, and the storage is
// compacted only when it would otherwise grow, so the steady state allocates nothing.
template <typename Entry>
class MessageList {
 public:
  bool Empty() const { return head_ == entries_.size(); }
  std::size_t Size() const { return entries_.size() - head_; }

  void Push(const Entry& entry) {
    if (head_ > 0 && entries_.size() == entries_.capacity()) Compact();
    entries_.push_back(entry);
  }

  // Index of the first entry that `matches`, or Npos.
  template <typename Predicate>
  std::size_t Find(Predicate matches) const {
    for (std::size_t i = head_; i < entries_.size(); ++i) {
      if (matches(entries_[i])) return i;
    }
    return kNpos;
  }

  Entry& At(std::size_t index) { return entries_[index]; }
  Entry* Back() { return Empty() ? nullptr : &entries_.back(); }

  void Erase(std::size_t index) {
    if (index == head_) {
      ++head_;
    } else {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (head_ == entries_.size()) {
      entries_.clear();
      head_ = 0;
    }
  }

  template <typename Predicate>
  void EraseIf(Predicate matches) {
    Compact();
    std::erase_if(entries_, matches);
  }

  static constexpr std::size_t kNpos = static_cast<std::size_t>(-1);

 private:
  void Compact() {
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }

  std::vector<Entry> entries_;
  std::size_t head_ = 0;
};

struct InputEntry {
  MSG message;
  std::uint16_t keyModifiers;
};

MessageList<MSG> posted;
MessageList<InputEntry> input;
bool quitPending = false;
int quitCode = 0;
std::uint16_t retrievedKeyModifiers = 0;
RetrievedMessageHook retrievedMessageHook = nullptr;

// A retrieved message, as the hook sees it: only removed messages, as with WH_GETMESSAGE's
// PM_REMOVE calls, which are the ones a program acts on.
BOOL Retrieved(const MSG* message, bool remove) {
  if (remove && retrievedMessageHook != nullptr) retrievedMessageHook(*message);
  return TRUE;
}

// PeekMessage's filter. A window filter of -1 means thread messages only (those without a window).
struct Filter {
  HWND window;
  UINT first;
  UINT last;

  bool ThreadOnly() const { return window == reinterpret_cast<HWND>(-1); }

  bool MatchesWindow(HWND target) const {
    if (ThreadOnly()) return target == nullptr;
    return window == nullptr || target == window;
  }

  bool MatchesMessage(UINT message) const {
    if (first == 0 && last == 0) return true;
    return first <= message && message <= last;
  }

  bool Matches(const MSG& message) const {
    return MatchesWindow(message.hwnd) && MatchesMessage(message.message);
  }
};

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG made;
  made.hwnd = window;
  made.message = message;
  made.wParam = wParam;
  made.lParam = lParam;
  made.time = GetTickCount();
  made.pt = winport::window_system::TheWindowSystem().CursorPosition();
  return made;
}

bool TakePosted(MSG* out, const Filter& filter, bool remove) {
  if (posted.Empty()) return false;
  const std::size_t found = posted.Find([&](const MSG& m) { return filter.Matches(m); });
  if (found == posted.kNpos) return false;
  *out = posted.At(found);
  if (remove) posted.Erase(found);
  return true;
}

bool TakeQuit(MSG* out, bool remove) {
  if (!quitPending) return false;
  *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
  if (remove) quitPending = false;
  return true;
}

bool TakeInput(MSG* out, const Filter& filter, bool remove) {
  if (input.Empty()) return false;
  const std::size_t found =
      input.Find([&](const InputEntry& entry) { return filter.Matches(entry.message); });
  if (found == input.kNpos) return false;
  const InputEntry entry = input.At(found);
  *out = entry.message;
  if (remove) {
    input.Erase(found);
    retrievedKeyModifiers = entry.keyModifiers;
    if (entry.message.message == WM_SYSCOMMAND && entry.message.wParam == SC_CLOSE) {
      if (Window* window = LookUpWindow(entry.message.hwnd)) window->closePending = false;
    }
  }
  return true;
}

// WM_PAINT is never queued: it is made while a window's client area is invalid, and PM_REMOVE
// does not change that; only validation (DefWindowProcA) does.
bool TakePaint(MSG* out, const Filter& filter) {
  if (!filter.MatchesMessage(WM_PAINT) || filter.ThreadOnly()) return false;
  for (std::size_t slot = 0; slot < WindowSlotCount(); ++slot) {
    const HWND handle = WindowHandleInSlot(slot);
    if (handle == nullptr || !filter.MatchesWindow(handle)) continue;
    const Window* window = LookUpWindow(handle);
    if (window->paintPending && window->visible && !window->iconic) {
      *out = MakeMessage(handle, WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

}  // namespace

void QueueInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                       std::uint16_t keyModifiers) {
  // Beyond the limit the window system's input is dropped: the program is not reading it.
  if (input.Size() >= kMaxQueued) return;
  input.Push(InputEntry{MakeMessage(window, message, wParam, lParam), keyModifiers});
}

MSG* LastQueuedMouseMove(HWND window) {
  InputEntry* last = input.Back();
  if (last == nullptr || last->message.hwnd != window || last->message.message != WM_MOUSEMOVE) {
    return nullptr;
  }
  return &last->message;
}

void DiscardWindowMessages(HWND window) {
  posted.EraseIf([&](const MSG& m) { return m.hwnd == window; });
  input.EraseIf([&](const InputEntry& entry) { return entry.message.hwnd == window; });
}

std::uint16_t RetrievedKeyModifiers() {
  return retrievedKeyModifiers;
}

void SetRetrievedMessageHook(RetrievedMessageHook hook) {
  retrievedMessageHook = hook;
}

}  // namespace winport::win32

using namespace winport::win32;

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                         UINT removeMessage) {
  return OrOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
    const Filter filter{window, filterMin, filterMax};
    if (message == nullptr) {
      SetLastError(kErrorNoAccess);
      return FALSE;
    }
    if (window != nullptr && !filter.ThreadOnly() && LookUpWindow(window) == nullptr) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    const bool remove = (removeMessage & PM_REMOVE) != 0;

    if (TakePosted(message, filter, remove)) return Retrieved(message, remove);
    if (TakeQuit(message, remove)) return TRUE;
    // Only now, with nothing posted left to return, ask the window system what happened. Procedures
    // called while pumping (WM_SIZE, activation) may post messages or quit, which come before
    // input.
    winport::window_system::TheWindowSystem().PumpEvents();
    if (TakePosted(message, filter, remove)) return Retrieved(message, remove);
    if (TakeQuit(message, remove)) return TRUE;
    if (TakeInput(message, filter, remove)) return Retrieved(message, remove);
    return TakePaint(message, filter) ? TRUE : FALSE;
  });
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return OrOutOfMemory<BOOL>(FALSE, [&]() -> BOOL {
    if (window != nullptr && LookUpWindow(window) == nullptr) {
      SetLastError(kErrorInvalidWindowHandle);
      return FALSE;
    }
    if (posted.Size() >= kMaxQueued) {
      SetLastError(kErrorNotEnoughQuota);
      return FALSE;
    }
    posted.Push(MakeMessage(window, message, wParam, lParam));
    return TRUE;
  });
}

void WINAPI PostQuitMessage(int exitCode) {
  // Not a message but a flag: calls before WM_QUIT is retrieved merge, the last code wins.
  quitPending = true;
  quitCode = exitCode;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  // A thread message (no window) has no procedure to go to.
  if (message == nullptr || message->hwnd == nullptr) return 0;
  if (LookUpWindow(message->hwnd) == nullptr) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  return SendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}
