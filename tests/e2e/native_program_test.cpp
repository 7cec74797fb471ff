// The Linux build of the program, run for real in a private Xvfb, observed only through the X
// server (titles, WM_CLASS, geometry, pixels) and through what the process itself shows: standard
// error and its exit status.

// GoogleTest before Xlib, whose macros None and Bool would break its templates.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "harness.h"
#include "program.h"
#include "row_name.h"
#include "window_checks.h"
#include "x11_window.h"

#include <X11/keysym.h>

namespace e2e {
namespace {

using program::kTitle;
// Bounds, not pauses: each wait ends as soon as its condition holds. They are generous because
// several of these tests may share two cores with each other and the build.
constexpr Seconds kWindowBound{20};
constexpr Seconds kPictureBound{10};
constexpr Seconds kExitBound{5};
constexpr Seconds kPlacementBound{10};

using Variables = std::map<std::string, std::optional<std::string>>;

class NativeProgram : public ::testing::Test {
 protected:
  // Starts a private server with these extra arguments and connects to it.
  void StartServer(const std::vector<std::string>& arguments = {}) {
    server_ = std::make_unique<Xvfb>(arguments, scratch_.Path("xvfb.log"));
    ASSERT_TRUE(server_->ok()) << server_->error();
    x_ = std::make_unique<XConnection>(server_->display().c_str());
    ASSERT_TRUE(x_->ok()) << "cannot connect to " << server_->display();
  }

  // Starts the program on the private server (when there is one), with these changes to its
  // environment on top.
  void StartProgram(Variables variables = {}) {
    if (server_) variables.emplace("DISPLAY", server_->display());
    program_ = std::make_unique<ChildProcess>(std::vector<std::string>{E2E_NATIVE_PROGRAM},
                                              Environment(variables), scratch_.Path("program.log"));
    ASSERT_TRUE(program_->started()) << program_->error();
  }

  Window WaitForWindow() { return e2e::WaitForWindow(x_->get(), kTitle, kWindowBound, *program_); }

  // The program's frames at this size, in the colour it clears to (tests/support/program.h).
  ::testing::AssertionResult ShowsProgramColour(Window window, int width, int height) {
    return e2e::ShowsProgramColour(x_->get(), window, width, height, kPictureBound);
  }
  // Its loop running: a frame of any one colour over the whole window.
  ::testing::AssertionResult ShowsAFrame(Window window, int width, int height) {
    return e2e::ShowsAFrame(x_->get(), window, width, height, kPictureBound);
  }

  ExitStatus WaitForExit() { return e2e::WaitForExit(*program_, kExitBound); }

  void ExpectCleanExit() {
    const ExitStatus status = WaitForExit();
    EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << "; its output:\n"
                                                   << program_->Output();
  }

  // Members are destroyed in reverse: the program first, then the connection, then the server.
  ScratchDirectory scratch_;
  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<XConnection> x_;
  std::unique_ptr<ChildProcess> program_;
};

// Each way the program may reach a device here. Whichever device runs, a user sees the same
// window and the same picture, of the program's clear colour, and a close ends it with 0.
struct DeviceCase {
  const char* name;
  std::vector<std::string> serverArguments;
  Variables variables;
  const char* device;  // how winport's report (WINPORT_FPS=1) names the device that runs
  bool openGL;         // whether that device is the OpenGL one
};

class NativeDevices : public NativeProgram, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(NativeDevices, ShowsItsFramesPresentsAndClosesWithZero) {
  ASSERT_NO_FATAL_FAILURE(StartServer(GetParam().serverArguments));
  Variables variables = GetParam().variables;
  variables.emplace("WINPORT_FPS", "1");
  ASSERT_NO_FATAL_FAILURE(StartProgram(variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);

  const auto info = Describe(x_->get(), window);
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->resName == program::kWindowClass || info->resClass == program::kWindowClass)
      << "WM_CLASS is \"" << info->resName << "\", \"" << info->resClass << "\"";
  EXPECT_EQ(info->width, program::kWidth);
  EXPECT_EQ(info->height, program::kHeight);
  EXPECT_TRUE(info->acceptsDeleteWindow);
  EXPECT_TRUE(ShowsProgramColour(window, program::kWidth, program::kHeight));

  // Frames keep coming: winport's frame counter reports a rate above zero at least once.
  const auto deadline = After(kPictureBound);
  while (!ReportsFrames(program_->Output()) && program_->Running() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ReportsFrames(program_->Output())) << "no \"fps: N\" line with N > 0; its output:\n"
                                                 << program_->Output();

  const std::string device = ReportedDevice(program_->Output());
  EXPECT_EQ(device.rfind(GetParam().device, 0), 0u)
      << "expected a device named \"" << GetParam().device << "...\", the report says \"" << device
      << "\"";

  // Where no OpenGL device can run, nothing of OpenGL is even mapped: the X server was asked
  // instead of the driver. Where one runs, the driver is there.
  const std::string mapped = e2e::OpenGLLibrariesMapped(program_->pid());
  if (GetParam().openGL) {
    EXPECT_NE(mapped, "") << "the OpenGL device runs without an OpenGL library mapped?";
  } else {
    EXPECT_EQ(mapped, "") << "the reference device's process maps OpenGL libraries";
  }

  // The device came up on the first or the second try, so no error box was shown.
  EXPECT_TRUE(FindByTitle(x_->get(), "Error").empty());
  EXPECT_EQ(program_->Output().find("Error"), std::string::npos) << program_->Output();

  ASSERT_TRUE(program_->Running()) << program_->Output();
  ASSERT_TRUE(SendCloseRequest(x_->get(), window));
  ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(
    , NativeDevices,
    ::testing::Values(
        // Xvfb's GLX offers only llvmpipe, which the hardware device refuses: reference device.
        DeviceCase{"DefaultServer", {}, {}, "reference (CPU, MIT-SHM)", false},
        // No OpenGL at all: the hardware device fails for want of GLX; reference device.
        DeviceCase{
            "ServerWithoutGlx", {"-extension", "GLX"}, {}, "reference (CPU, MIT-SHM)", false},
        // Winport's setting admits llvmpipe: the OpenGL device.
        DeviceCase{"SoftwareOpenGl",
                   {},
                   {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}},
                   "hardware (OpenGL",
                   true}),
    RowName());

// Every way a user or the system asks the program to stop ends it as a close does, with 0.
struct EndingCase {
  const char* name;
  int signal;  // 0: a close request through the window system
};

class NativeEnding : public NativeProgram, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(NativeEnding, EndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  // Running its loop, not still starting up.
  ASSERT_TRUE(ShowsAFrame(window, 640, 480));

  if (GetParam().signal == 0) {
    ASSERT_TRUE(SendCloseRequest(x_->get(), window));
  } else {
    program_->Signal(GetParam().signal);
  }
  ExpectCleanExit();
  EXPECT_TRUE(FindByTitle(x_->get(), kTitle).empty()) << "its window outlived it";
}

INSTANTIATE_TEST_SUITE_P(, NativeEnding,
                         ::testing::Values(EndingCase{"CloseRequest", 0},
                                           EndingCase{"Sigterm", SIGTERM},
                                           EndingCase{"Sigint", SIGINT}),
                         RowName());

// The devices, for the cases where the keys pass through what the device draws into (the OpenGL
// device's own child window) on their way to the window.
struct NamedDevice {
  const char* name;
  Variables variables;
};
void PrintTo(const NamedDevice& device, std::ostream* out) {
  *out << device.name;
}
const NamedDevice kReferenceDevice = {"Reference", {}};
const NamedDevice kOpenGlDevice = {"OpenGl", {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}}};

// Alt+F4 closes the window without a window manager to bind it: winport's DefWindowProcA takes it.
class NativeAltF4 : public NativeProgram, public ::testing::WithParamInterface<NamedDevice> {};

TEST_P(NativeAltF4, EndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsAFrame(window, 640, 480));
  ASSERT_TRUE(PressChord(x_->get(), window, {XK_Alt_L, XK_F4}));
  ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(, NativeAltF4, ::testing::Values(kReferenceDevice, kOpenGlDevice),
                         RowName());

// Alt+Enter: the window covers the screen, the program's colour to its edges (the 640x480 frames
// stretched), and the next Alt+Enter gives back its place and size. A close request or a signal
// while full screen ends the program as ever, with 0.
struct FullScreenCase {
  EndingCase ending;
  NamedDevice device;
};
void PrintTo(const FullScreenCase& full, std::ostream* out) {
  *out << full.ending.name;
}

class NativeFullScreen : public NativeProgram,
                         public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(NativeFullScreen, AltEnterCoversTheScreenAndGivesTheWindowBack) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().device.variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsAFrame(window, 640, 480));
  const auto windowed = Describe(x_->get(), window);
  ASSERT_TRUE(windowed.has_value());
  ASSERT_NO_FATAL_FAILURE(
      SwitchesFullScreenAndBack(x_->get(), window, *windowed, program::kClearColour, true,
                                kPlacementBound, kPictureBound, kXvfbRoot, ProgramColourSource()));

  ASSERT_TRUE(program_->Running()) << program_->Output();
  if (GetParam().ending.signal == 0) {
    ASSERT_TRUE(SendCloseRequest(x_->get(), window));
  } else {
    program_->Signal(GetParam().ending.signal);
  }
  ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(, NativeFullScreen,
                         ::testing::Values(FullScreenCase{{"CloseRequest", 0}, kReferenceDevice},
                                           FullScreenCase{{"Sigterm", SIGTERM}, kReferenceDevice},
                                           FullScreenCase{{"Sigint", SIGINT}, kReferenceDevice},
                                           FullScreenCase{{"CloseRequestOpenGl", 0},
                                                          kOpenGlDevice}),
                         [](const auto& info) { return std::string(info.param.ending.name); });

// A setting of winport given a value it cannot use: the program runs as if it were unset, and says
// so on standard error, naming the variable (under the name it was given) and what it takes.
struct BadSettingCase {
  const char* name;
  Variables variables;
  const char* message;
  const char* device;  // with WINPORT_FPS=1 among the variables: the device that runs, else ""
};

class NativeBadSetting : public NativeProgram,
                         public ::testing::WithParamInterface<BadSettingCase> {};

TEST_P(NativeBadSetting, IsReportedAndLeftOff) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsAFrame(window, 640, 480));

  // Each setting is read by the time the first frame is presented.
  EXPECT_NE(program_->Output().find(GetParam().message), std::string::npos)
      << "expected \"" << GetParam().message << "\"; its output:\n"
      << program_->Output();
  if (*GetParam().device != '\0') {
    const auto deadline = After(kPictureBound);
    while (ReportedDevice(program_->Output()).empty() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ReportedDevice(program_->Output()).rfind(GetParam().device, 0), 0u)
        << program_->Output();
  }

  ASSERT_TRUE(SendCloseRequest(x_->get(), window));
  ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(
    , NativeBadSetting,
    ::testing::Values(
        BadSettingCase{"Fps",
                       {{"WINPORT_FPS", "yes"}},
                       "winport: WINPORT_FPS takes 0 or 1, not \"yes\"; it is left off\n",
                       ""},
        BadSettingCase{"FpsUnderTheOldName",
                       {{"STANDIN_FPS", "2"}},
                       "winport: STANDIN_FPS takes 0 or 1, not \"2\"; it is left off\n",
                       ""},
        // Left off: the OpenGL device refuses llvmpipe, so the reference device runs.
        BadSettingCase{"AllowSoftwareRenderer",
                       {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "true"}, {"WINPORT_FPS", "1"}},
                       "winport: WINPORT_ALLOW_SOFTWARE_RENDERER takes 0 or 1, not \"true\"; it "
                       "is left off\n",
                       "reference (CPU"},
        BadSettingCase{"WindowSystem",
                       {{"WINPORT_WINDOW_SYSTEM", "gl"}},
                       "winport: WINPORT_WINDOW_SYSTEM takes sdl or headless, not \"gl\"; using "
                       "sdl\n",
                       ""},
        BadSettingCase{"TickStart",
                       {{"WINPORT_TICK_START_MS", "4294967296"}},
                       "winport: WINPORT_TICK_START_MS takes a number from 0 to 4294967295, not "
                       "\"4294967296\"; the tick count runs from the system's clock\n",
                       ""},
        // Whatever the environment holds is quoted short and escaped: one line, no control
        // character of its own reaching the terminal, the length of what was left out.
        BadSettingCase{"LongValue",
                       {{"WINPORT_FPS", std::string(100000, 'y')}},
                       // The first 100 characters of the value.
                       "winport: WINPORT_FPS takes 0 or 1, not "
                       "\"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"
                       "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"
                       "\"... (100000 characters); it is left off\n",
                       ""},
        BadSettingCase{"NewlinesAndEscapes",
                       {{"WINPORT_WINDOW_SYSTEM", "x\nwinport: forged\x1b[2J\t\"\\\xff"}},
                       "winport: WINPORT_WINDOW_SYSTEM takes sdl or headless, not "
                       "\"x\\nwinport: forged\\x1b[2J\\t\\\"\\\\\\xff\"; using sdl\n",
                       ""}),
    RowName());

TEST_F(NativeProgram, WithoutDisplayReportsTheFailureAndExitsWithOne) {
  Variables variables = e2e::WithoutWayland(scratch_);
  variables.emplace("DISPLAY", std::nullopt);
  ASSERT_NO_FATAL_FAILURE(StartProgram(variables));
  const ExitStatus status = WaitForExit();
  EXPECT_TRUE(status.exited && status.code == 1) << status.Describe();
  EXPECT_NE(program_->Output().find("Error: Failed to create device and swap chain.\n"),
            std::string::npos)
      << "its output:\n"
      << program_->Output();
}

// The user drags the window bigger and smaller: the picture follows the client area, stretched,
// and nothing of what was there before shows through.
TEST_F(NativeProgram, ResizedWindowIsDrawnToTheEdges) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsAFrame(window, 640, 480));
  // The server reads back only what is on the screen; in the corner, every size below fits.
  ASSERT_TRUE(Move(x_->get(), window, 0, 0));

  const struct {
    int width;
    int height;
  } sizes[] = {{1000, 700}, {320, 240}, {641, 479}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_TRUE(Resize(x_->get(), window, size.width, size.height));
    EXPECT_TRUE(ShowsProgramColour(window, size.width, size.height));
    ASSERT_TRUE(program_->Running()) << program_->Output();
  }

  ASSERT_TRUE(SendCloseRequest(x_->get(), window));
  ExpectCleanExit();
}

}  // namespace
}  // namespace e2e
