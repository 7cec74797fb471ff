// The main window: its class, its creation parameters, and what its procedure does.
#include "fake_test.h"

namespace unit {
namespace {

// A module handle unlike the one WinMain was given, so that the class and window are seen to use
// GetModuleHandleA's answer.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A000});

class WindowTest : public FakePlatformTest {
 protected:
  WindowTest() { script().moduleHandle = kModule; }
};

// InitWindow checks neither call and always returns true (InitDevice reports a missing window):
// what it did is what these cases look at.
TEST_F(WindowTest, RegistersTheClassWithOnlyItsFiveFieldsSet) {
  Application application{};
  application.InitWindow(640, 480);

  const auto modules = log().All<fake::GetModuleHandleACall>();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].moduleName, std::nullopt);

  const auto classes = log().All<fake::RegisterClassExACall>();
  ASSERT_EQ(classes.size(), 1u);
  const WNDCLASSEXA& c = classes[0].windowClass;
  EXPECT_EQ(c.cbSize, sizeof(WNDCLASSEXA));
  EXPECT_EQ(c.style, 3u);
  EXPECT_EQ(c.lpfnWndProc, &WindowProc);
  EXPECT_EQ(c.cbClsExtra, 0);
  EXPECT_EQ(c.cbWndExtra, 0);
  EXPECT_EQ(c.hInstance, kModule);
  EXPECT_EQ(c.hIcon, nullptr);
  EXPECT_EQ(c.hCursor, nullptr);
  EXPECT_EQ(c.hbrBackground, nullptr);
  EXPECT_EQ(c.lpszMenuName, nullptr);
  EXPECT_EQ(classes[0].className, "BRELM");
  EXPECT_EQ(c.hIconSm, nullptr);
}

TEST_F(WindowTest, CreatesTheVisibleOverlappedWindowAndKeepsItsSize) {
  Application application{};
  application.InitWindow(640, 480);

  const auto windows = log().All<fake::CreateWindowExACall>();
  ASSERT_EQ(windows.size(), 1u);
  const fake::CreateWindowExACall& w = windows[0];
  EXPECT_EQ(w.exStyle, 0u);
  EXPECT_EQ(w.className, "BRELM");
  EXPECT_EQ(w.windowName, "Varnholt Direct3D 10 Tutorial");
  EXPECT_EQ(w.style, 0x10CF0000u);
  EXPECT_EQ(w.x, CW_USEDEFAULT);
  EXPECT_EQ(w.y, CW_USEDEFAULT);
  EXPECT_EQ(w.width, 640);
  EXPECT_EQ(w.height, 480);
  EXPECT_EQ(w.parent, nullptr);
  EXPECT_EQ(w.menu, nullptr);
  EXPECT_EQ(w.instance, kModule);
  EXPECT_EQ(w.param, nullptr);

  EXPECT_EQ(application.Window, fake::kWindow);
  EXPECT_EQ(application.Width, 640);
  EXPECT_EQ(application.Height, 480);
  // Registration comes first, then creation; nothing shows or sizes the window afterwards.
  EXPECT_EQ(log().Names(), (Names{"GetModuleHandleA", "RegisterClassExA", "CreateWindowExA"}));
}

// The procedure asks the loop to end on WM_CLOSE and WM_DESTROY and leaves every message,
// those two included, to the default handling, with its arguments as they came.
struct ProcedureRow {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool postsQuit;
};

class WindowProcTest : public FakePlatformTest,
                       public ::testing::WithParamInterface<ProcedureRow> {};

TEST_P(WindowProcTest, PostsQuitOnlyForCloseAndDestroyAndReturnsTheDefault) {
  const ProcedureRow& row = GetParam();
  script().defaultResult = 0x5EED;
  const HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x31000});

  EXPECT_EQ(WindowProc(window, row.message, row.wParam, row.lParam), 0x5EED);

  const Names expected =
      row.postsQuit ? Names{"PostQuitMessage", "DefWindowProcA"} : Names{"DefWindowProcA"};
  EXPECT_EQ(log().Names(), expected);
  for (const auto& quit : log().All<fake::PostQuitMessageCall>()) EXPECT_EQ(quit.exitCode, 0);
  const auto defaults = log().All<fake::DefWindowProcACall>();
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0].window, window);
  EXPECT_EQ(defaults[0].message, row.message);
  EXPECT_EQ(defaults[0].wParam, row.wParam);
  EXPECT_EQ(defaults[0].lParam, row.lParam);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, WindowProcTest,
    ::testing::Values(
        ProcedureRow{"close", WM_CLOSE, 0, 0, true},
        ProcedureRow{"close_with_arguments", WM_CLOSE, 0xFFFFFFFFu, -2, true},
        ProcedureRow{"destroy", WM_DESTROY, 0, 0, true},
        ProcedureRow{"nc_destroy", WM_NCDESTROY, 0, 0, false},
        ProcedureRow{"escape_down", WM_KEYDOWN, VK_ESCAPE, 0x00010001, false},
        ProcedureRow{"escape_up", WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u), false},
        ProcedureRow{"char_q", WM_CHAR, 'q', 0x00100001, false},
        ProcedureRow{"alt_f4", WM_SYSKEYDOWN, VK_F1 + 3, 0x203E0001, false},
        ProcedureRow{"left_button", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20), false},
        ProcedureRow{"right_button_up", WM_RBUTTONUP, 0, MAKELPARAM(639, 479), false},
        ProcedureRow{"mouse_move", WM_MOUSEMOVE, 0, MAKELPARAM(5, 6), false},
        ProcedureRow{"wheel", WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0, false},
        ProcedureRow{"paint", WM_PAINT, 0, 0, false},
        ProcedureRow{"minimised", WM_SIZE, SIZE_MINIMIZED, 0, false},
        ProcedureRow{"maximised", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1920, 1080), false},
        ProcedureRow{"deactivated", WM_ACTIVATE, WA_INACTIVE, 0, false},
        ProcedureRow{"nc_create", WM_NCCREATE, 0, 0, false},
        ProcedureRow{"quit_sent", WM_QUIT, 0, 0, false},
        ProcedureRow{"user", WM_USER, 1, 2, false}),
    RowName{});

}  // namespace
}  // namespace unit
