#include "message_recorder.h"

#include <cstdio>
#include <sstream>

namespace win32_test {
namespace {

// Messages that Windows sends and winport does not, each for a reason of its own.
// They are left out of recordings before comparing, on both sides; a message that is neither
// expected nor listed here fails the comparison.
struct PlatformOnlyMessage {
  UINT message;
  const char* name;
  const char* reason;
};

constexpr PlatformOnlyMessage kPlatformOnly[] = {
    {0x000D, "WM_GETTEXT", "winport reads the window text where DefWindowProc keeps it"},
    {0x0013, "WM_QUERYOPEN", "winport restores a minimised window without asking"},
    {0x0014, "WM_ERASEBKGND", "no GDI device context to erase with; Direct3D draws the client"},
    {0x0020, "WM_SETCURSOR", "no cursor shapes in this subset"},
    {0x0021, "WM_MOUSEACTIVATE", "activation does not follow the pointer here"},
    {0x007F, "WM_GETICON", "no icons in this subset"},
    {0x0084, "WM_NCHITTEST", "no non-client area to hit"},
    {0x0085, "WM_NCPAINT", "the X11 window manager draws the frame, outside the client area"},
    {0x0088, "WM_SYNCPAINT", "no non-client area to paint"},
    {0x0090, "WM_UAHDESTROYWINDOW", "internal to Windows' themed frames"},
    {0x030F, "WM_QUERYNEWPALETTE", "no palettes in this subset"},
    {0x031F, "WM_DWMNCRENDERINGCHANGED", "no desktop composition"},
    {0x0281, "WM_IME_SETCONTEXT", "no input method"},
    {0x0282, "WM_IME_NOTIFY", "no input method"},
    {0x0285, "WM_IME_REQUEST", "no input method"},
};

const PlatformOnlyMessage* FindPlatformOnly(UINT message) {
  for (const auto& entry : kPlatformOnly) {
    if (entry.message == message) return &entry;
  }
  return nullptr;
}

struct NamedMessage {
  UINT message;
  const char* name;
};

constexpr NamedMessage kNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_USER, "WM_USER"},
};

std::string DescribeOrigin(unsigned origin) {
  std::string text = (origin & kPosted) ? " posted" : (origin & kSent) ? " sent" : "";
  if (origin & kDefWinProc) text += "|defwinproc";
  return text;
}

std::string Describe(const RecordedMessage& m) {
  char text[96];
  std::snprintf(text, sizeof text, "%s w=%#lx l=%#lx", MessageName(m.message).c_str(),
                static_cast<unsigned long>(m.wParam), static_cast<unsigned long>(m.lParam));
  return text + DescribeOrigin(m.origin);
}

std::string Describe(const ExpectedMessage& m) {
  std::string text = MessageName(m.message) + DescribeOrigin(m.flags & kOriginFlags);
  char value[40];
  if (m.flags & kWParam) {
    std::snprintf(value, sizeof value, " w=%#lx", static_cast<unsigned long>(m.wParam));
    text += value;
  }
  if (m.flags & (kLParam | kWinportLParam)) {
    std::snprintf(value, sizeof value, " l=%#lx", static_cast<unsigned long>(m.lParam));
    text += value;
  }
  if (m.flags & kOptional) text += " (optional)";
  return text;
}

// How deep in calls of the recording procedure we are, and whether the innermost one is inside
// DefWindowProcA (what a message sent now is sent from).
int procedureDepth = 0;
bool inDefWindowProc = false;

// The message Dispatch is handing to the procedure, until the procedure has it.
struct Dispatching {
  const MSG* message = nullptr;
  int depth = 0;
};
Dispatching dispatching;

unsigned OriginOf(HWND window, UINT message) {
  unsigned origin = kSent;
  if (dispatching.message != nullptr && dispatching.depth == procedureDepth &&
      dispatching.message->hwnd == window && dispatching.message->message == message) {
    origin = kPosted;
    dispatching.message = nullptr;
  }
  if (inDefWindowProc) origin |= kDefWinProc;
  return origin;
}

LRESULT DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool outer = inDefWindowProc;
  inDefWindowProc = true;
  const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
  inDefWindowProc = outer;
  return result;
}

LRESULT Respond(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const ProcedureBehaviour& behaviour = Behaviour();
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      CreationRecord& record = LastCreation();
      record.sawNcCreate = true;
      record.params = create->lpCreateParams;
      record.cx = create->cx;
      record.cy = create->cy;
      record.name = create->lpszName != NULL ? create->lpszName : "";
      if (behaviour.refuseNcCreate) return FALSE;
      if (behaviour.answerNcCreate) return TRUE;
      break;
    }
    case WM_CREATE:
      return behaviour.createResult;
    case WM_PAINT:
      if (behaviour.skipPaintDefault) return 0;
      break;
    case WM_USER:
      return behaviour.userResult;
    case WM_CLOSE:
      if (behaviour.keepOnClose) return 0;
      break;
    default:
      break;
  }
  return DefaultHandling(window, message, wParam, lParam);
}

}  // namespace

LRESULT Dispatch(const MSG& message) {
  const Dispatching outer = dispatching;
  dispatching = Dispatching{&message, procedureDepth};
  const LRESULT result = DispatchMessageA(&message);
  dispatching = outer;
  return result;
}

ProcedureBehaviour& Behaviour() {
  static ProcedureBehaviour behaviour;
  return behaviour;
}

std::vector<RecordedMessage>& Recorded() {
  static std::vector<RecordedMessage> recorded;
  return recorded;
}

CreationRecord& LastCreation() {
  static CreationRecord record;
  return record;
}

std::string MessageName(UINT message) {
  for (const auto& named : kNames) {
    if (named.message == message) return named.name;
  }
  if (const PlatformOnlyMessage* only = FindPlatformOnly(message)) return only->name;
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", message);
  return text;
}

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorded().push_back(RecordedMessage{window, message, wParam, lParam, OriginOf(window, message)});
  // What this call sends is sent from this procedure, not from a DefWindowProcA around it.
  const bool outer = inDefWindowProc;
  inDefWindowProc = false;
  ++procedureDepth;
  const LRESULT result = Respond(window, message, wParam, lParam);
  --procedureDepth;
  inDefWindowProc = outer;
  return result;
}

::testing::AssertionResult MatchesSequence(std::span<const ExpectedMessage> expected, HWND window) {
  std::vector<RecordedMessage> actual;
  for (const RecordedMessage& m : Recorded()) {
    if (window != NULL && m.window != window) continue;
    if (FindPlatformOnly(m.message) != nullptr) continue;
    actual.push_back(m);
  }

  std::ostringstream problem;
  std::size_t e = 0;
  std::size_t a = 0;
  while (e < expected.size()) {
    const ExpectedMessage& want = expected[e];
    if (a < actual.size() && actual[a].message == want.message) {
      const bool checkLParam =
          (want.flags & kLParam) || ((want.flags & kWinportLParam) && !kUnderWine);
      if ((want.flags & kWParam) && actual[a].wParam != want.wParam) {
        problem << "message " << a << " " << Describe(actual[a]) << ": wParam should be "
                << want.wParam;
        break;
      }
      if (checkLParam && actual[a].lParam != want.lParam) {
        problem << "message " << a << " " << Describe(actual[a]) << ": lParam should be "
                << want.lParam;
        break;
      }
      if ((want.flags & (kSent | kPosted)) && actual[a].origin != (want.flags & kOriginFlags)) {
        problem << "message " << a << " " << Describe(actual[a]) << ": should be"
                << DescribeOrigin(want.flags & kOriginFlags);
        break;
      }
      ++e;
      ++a;
    } else if (want.flags & kOptional) {
      ++e;
    } else {
      problem << "message " << a << " should be " << Describe(want) << ", is "
              << (a < actual.size() ? Describe(actual[a]) : std::string("missing"));
      break;
    }
  }
  if (problem.str().empty() && a < actual.size()) {
    problem << "unexpected message " << a << " " << Describe(actual[a]);
  }
  if (problem.str().empty()) return ::testing::AssertionSuccess();

  problem << "\n  expected:";
  for (const ExpectedMessage& m : expected) problem << "\n    " << Describe(m);
  problem << "\n  recorded (platform-only messages left out):";
  for (const RecordedMessage& m : actual) problem << "\n    " << Describe(m);
  return ::testing::AssertionFailure() << problem.str();
}

void Win32Test::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  className_ = std::string("Win32Test.") + info->test_suite_name() + "." + info->name();
  instance_ = GetModuleHandleA(NULL);
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXA);
  windowClass.lpfnWndProc = RecordingProcedure;
  windowClass.hInstance = instance_;
  windowClass.lpszClassName = className_.c_str();
  ASSERT_NE(RegisterClassExA(&windowClass), 0) << "error " << GetLastError();
  Behaviour() = ProcedureBehaviour();
  LastCreation() = CreationRecord();
  Recorded().clear();
}

void Win32Test::TearDown() {
  Behaviour() = ProcedureBehaviour();
  for (HWND window : windows_) {
    if (IsWindow(window)) DestroyWindow(window);
  }
  windows_.clear();
  // Whatever is left (posted messages, a quit flag) would leak into the next test.
  TakeAll();
  EXPECT_TRUE(UnregisterClassA(className_.c_str(), instance_)) << "error " << GetLastError();
  Recorded().clear();
}

HWND Win32Test::Create(DWORD style, int x, int y, int width, int height, LPCSTR title,
                       LPVOID param) {
  HWND window = CreateWindowExA(0, className_.c_str(), title, style, x, y, width, height, NULL,
                                NULL, instance_, param);
  if (window != NULL) windows_.push_back(window);
  return window;
}

void Win32Test::Flush() {
  MSG message;
  // Bounded: a window whose WM_PAINT is never validated would keep this going for ever.
  for (int i = 0; i < 1000 && PeekMessageA(&message, NULL, 0, 0, PM_REMOVE); ++i) {
    if (message.message == WM_QUIT) continue;
    Dispatch(message);
  }
  Recorded().clear();
}

std::vector<MSG> Win32Test::TakeAll() {
  std::vector<MSG> taken;
  MSG message;
  for (int i = 0; i < 1000 && PeekMessageA(&message, NULL, 0, 0, PM_REMOVE); ++i) {
    taken.push_back(message);
    if (message.message == WM_QUIT) break;
  }
  return taken;
}

}  // namespace win32_test
