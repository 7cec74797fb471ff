// WinMain: the window, then the device, then the loop, and the exit code.
#include "fake_test.h"

namespace unit {
namespace {

struct CommandLineRow {
  const char* name;
  const char* commandLine;
  int showCommand;
};

class EntryTest : public FakePlatformTest, public ::testing::WithParamInterface<CommandLineRow> {};

// The whole run of a program whose window is closed during its second pass, call by call. The
// command line and the show command change none of it.
TEST_P(EntryTest, WindowThenDeviceThenLoopUntilClosedThenZero) {
  script().drains = {{}, {{WM_CLOSE}}};

  EXPECT_EQ(RunWinMain(GetParam().commandLine, GetParam().showCommand), 0);

  EXPECT_EQ(log().Names(), (Names{"GetModuleHandleA",
                                  "RegisterClassExA",
                                  "CreateWindowExA",
                                  kCreate,
                                  kGetBuffer,
                                  kCreateView,
                                  kReleaseBackBuffer,
                                  kSetTargets,
                                  kSetViewports,
                                  kTicks,  // on entry to the loop
                                  kTicks,  // first pass
                                  kPeek,   // empty
                                  kClear,
                                  kPresent,
                                  kTicks,  // second pass
                                  kPeek,   // WM_CLOSE
                                  kTranslate,
                                  kDispatch,
                                  "PostQuitMessage",
                                  "DefWindowProcA",
                                  kPeek}));  // WM_QUIT
  const auto windows = log().All<fake::CreateWindowExACall>();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].width, 640);
  EXPECT_EQ(windows[0].height, 480);
  EXPECT_EQ(windows[0].style, 0x10CF0000u);
  const auto peeks = log().All<fake::PeekMessageACall>();
  ASSERT_FALSE(peeks.empty());
  EXPECT_EQ(peeks.back().message.message, static_cast<UINT>(WM_QUIT));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, EntryTest,
                         ::testing::Values(CommandLineRow{"empty", "", SW_SHOWDEFAULT},
                                           CommandLineRow{"size_arguments",
                                                          "-width 100 -height 50 -fullscreen",
                                                          SW_SHOW},
                                           CommandLineRow{"hidden", "BRELM", SW_HIDE},
                                           CommandLineRow{"minimised", "", SW_SHOWMINIMIZED}),
                         RowName{});

// Neither the class registration nor the window creation is checked: the device phase runs with
// whatever window came back, and decides.
struct UncheckedWindowRow {
  const char* name;
  ATOM classAtom;
  HWND window;
};

class UncheckedWindowTest : public FakePlatformTest,
                            public ::testing::WithParamInterface<UncheckedWindowRow> {};

TEST_P(UncheckedWindowTest, DevicePhaseRunsWithTheWindowAsReturned) {
  script().classAtom = GetParam().classAtom;
  script().window = GetParam().window;
  script().drains = {{fake::Quit(0)}};

  EXPECT_EQ(RunWinMain(), 0);

  const auto creations = log().All<fake::CreateDeviceAndSwapChainCall>();
  ASSERT_EQ(creations.size(), 1u);
  ASSERT_TRUE(creations[0].desc.has_value());
  EXPECT_EQ(creations[0].desc->OutputWindow, GetParam().window);
  EXPECT_EQ(Count(kMessageBox), 0);
  EXPECT_EQ(Count(kPresent), 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, UncheckedWindowTest,
                         ::testing::Values(UncheckedWindowRow{"class_not_registered", 0,
                                                              fake::kWindow},
                                           UncheckedWindowRow{"no_window", fake::kClassAtom, NULL},
                                           UncheckedWindowRow{"neither", 0, NULL}),
                         RowName{});

}  // namespace
}  // namespace unit
