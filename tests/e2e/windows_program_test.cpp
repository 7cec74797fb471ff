// The Windows build of the program, run under Wine in a private Xvfb. Wine maps each top-level
// window to an X window holding its client area, so the same outside view applies: title, pixels,
// close request, exit status.
//
// The tests use the project's Wine prefix (build/wineprefix) and end its wineserver when done, so
// that no Wine process outlives a test or holds on to a server that is gone; ctest runs them one
// at a time for that reason (RESOURCE_LOCK).
// GoogleTest before Xlib, whose macros None and Bool would break its templates.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <thread>

#include "harness.h"
#include "program.h"
#include "window_checks.h"
#include "x11_window.h"

#include <X11/keysym.h>

namespace e2e {
namespace {

using program::kTitle;
// Under Wine a window is black until the first frame is presented into it.
constexpr std::uint32_t kWineUndrawn = 0x000000;
// Wine's first start in a new prefix builds it (5-10 s here, far more on a loaded machine).
constexpr Seconds kPrefixBound{180};
constexpr Seconds kWindowBound{60};
constexpr Seconds kPictureBound{10};
constexpr Seconds kExitBound{10};
constexpr Seconds kPlacementBound{20};

class WindowsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(E2E_WINDOWS_PROGRAM)) {
      const std::string reason = std::string("no Windows build at ") + E2E_WINDOWS_PROGRAM +
                                 " (cmake --preset windows && cmake --build --preset windows)";
      const char* required = std::getenv("E2E_REQUIRE_WINDOWS");
      if (required != nullptr && std::string(required) == "1") FAIL() << reason;
      GTEST_SKIP() << reason;
    }
  }

  void TearDown() override {
    // The program first, then every Wine process of the prefix, then the X server they used.
    program_.reset();
    if (prefixUsed_) {
      RunToEnd({"wineserver", "-k"}, WineEnvironment(), scratch_.Path("wineserver.log"),
               Seconds(10));
      RunToEnd({"wineserver", "-w"}, WineEnvironment(), scratch_.Path("wineserver.log"),
               Seconds(10));
    }
    x_.reset();
    server_.reset();
  }

  std::vector<std::string> WineEnvironment(const std::string& wineDebug = "-all") const {
    std::map<std::string, std::optional<std::string>> variables = {{"WINEPREFIX", E2E_WINEPREFIX},
                                                                   {"WINEDEBUG", wineDebug}};
    if (server_) variables.emplace("DISPLAY", server_->display());
    return Environment(variables);
  }

  void StartServer(const std::vector<std::string>& arguments = {}) {
    server_ = std::make_unique<Xvfb>(arguments, scratch_.Path("xvfb.log"));
    ASSERT_TRUE(server_->ok()) << server_->error();
    x_ = std::make_unique<XConnection>(server_->display().c_str());
    ASSERT_TRUE(x_->ok()) << "cannot connect to " << server_->display();
  }

  void StartProgram(const std::string& wineDebug = "-all",
                    const std::string& program = E2E_WINDOWS_PROGRAM) {
    prefixUsed_ = true;
    if (!std::filesystem::exists(std::string(E2E_WINEPREFIX) + "/system.reg")) {
      const auto status = RunToEnd({E2E_WINE_RUN, "wineboot", "-i"}, WineEnvironment(),
                                   scratch_.Path("wineboot.log"), kPrefixBound);
      ASSERT_TRUE(status && status->exited && status->code == 0)
          << "wineboot -i: " << (status ? status->Describe() : "did not finish") << "\n"
          << ReadFile(scratch_.Path("wineboot.log"));
    }
    program_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{E2E_WINE_RUN, program},
                                       WineEnvironment(wineDebug), scratch_.Path("program.log"));
    ASSERT_TRUE(program_->started()) << program_->error();
  }

  Window WaitForWindow(const char* title) {
    return e2e::WaitForWindow(x_->get(), title, kWindowBound, *program_);
  }

  // The program's window (started with +fps), once Wine reports frames presented into it or the
  // picture bound has passed: keys pressed before the loop runs would reach no one.
  Window WaitForPresentingWindow() {
    const Window window = WaitForWindow(kTitle);
    const auto deadline = After(kPictureBound);
    while (window != None && !WineReportsFrames(program_->Output()) && program_->Running() &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return window;
  }

  ExitStatus WaitForExit() { return e2e::WaitForExit(*program_, kExitBound); }

  // Ended with 0 after being asked to close. Now and then (1 run in 36 to 1 in 560 here), Wine's
  // process dies as it ends, after glibc's "double free or corruption": libGLX (libglvnd 1.6) frees
  // a thread's GL state both in its exit handler and as the thread ends, a race in the teardown of
  // Wine and glvnd that no code of the program takes part in (its heap is the Windows one). That
  // run is skipped, saying so, rather than failed; any other ending fails.
  void ExpectEndedWithZero(const ExitStatus& status) {
    if (status.exited && status.code == 0) return;
    const std::string output = program_->Output();
    if (!status.exited && status.signal != SIGKILL &&
        output.find("double free or corruption") != std::string::npos) {
      GTEST_SKIP() << "Wine crashed while ending the process (" << status.Describe()
                   << ", glibc: double free or corruption), a race in Wine's teardown with libGLX; "
                      "its output:\n"
                   << output;
    }
    ADD_FAILURE() << status.Describe() << "\n" << output;
  }

  // The program started with +fps shows its window, presents frames of its clear colour into it,
  // and a close request ends it with 0.
  void ExpectItsFramesAndCleanClose() {
    const Window window = WaitForWindow(kTitle);
    ASSERT_NE(window, None);

    // Wine's window starts black whether or not anything is drawn, so the pixels alone do not show
    // that frames are presented; its frame-rate trace does.
    auto deadline = After(kPictureBound);
    while (!WineReportsFrames(program_->Output()) && program_->Running() &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(WineReportsFrames(program_->Output()))
        << "Wine reported no frame rate above zero; its output:\n"
        << program_->Output();

    // Wine's X window is the client area: the 640x480 outer size less the frame Wine draws itself.
    EXPECT_TRUE(ShowsProgramColour(x_->get(), window, 0, 0, kPictureBound, kWineUndrawn));
    const auto info = Describe(x_->get(), window);
    ASSERT_TRUE(info.has_value()) << "the window is gone";
    EXPECT_GT(info->width, 600);
    EXPECT_LE(info->width, program::kWidth);
    EXPECT_GT(info->height, 400);
    EXPECT_LE(info->height, program::kHeight);

    ASSERT_TRUE(program_->Running()) << program_->Output();
    ASSERT_TRUE(SendCloseRequest(x_->get(), window));
    const ExitStatus status = WaitForExit();
    ExpectEndedWithZero(status);
  }

  ScratchDirectory scratch_;
  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<XConnection> x_;
  std::unique_ptr<ChildProcess> program_;
  bool prefixUsed_ = false;
};

TEST_F(WindowsProgram, ShowsItsFramesAndClosesWithZero) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram("-all,+fps"));
  ExpectItsFramesAndCleanClose();
}

// The README's command for building by hand with mingw-w64, run as written in a directory that
// holds the sources: its .exe needs no DLL beside it (without -static it would need libgcc's and
// libstdc++'s, and under Wine end with 53 before showing anything).
TEST_F(WindowsProgram, ReadmeOneLinerBuildsASelfContainedProgram) {
  std::istringstream readme(ReadFile(std::string(E2E_SOURCE_DIR) + "/README.md"));
  std::string command;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("i686-w64-mingw32-g++ ", 0) == 0) command = line;
  }
  ASSERT_FALSE(command.empty()) << "README.md has no line starting \"i686-w64-mingw32-g++ \"";
  const std::string work = scratch_.Path("one-liner");
  std::filesystem::create_directory(work);
  for (const char* folder : {"app", "render"}) {
    std::filesystem::create_directory_symlink(std::string(E2E_SOURCE_DIR) + "/" + folder,
                                              work + "/" + folder);
  }
  const auto built = RunToEnd({"sh", "-c", "cd \"$0\" && exec sh -c \"$1\"", work, command},
                              Environment({}), scratch_.Path("one-liner.log"), Seconds(120));
  ASSERT_TRUE(built && built->exited && built->code == 0)
      << command << ": " << (built ? built->Describe() : "did not finish within 120 s") << "\n"
      << ReadFile(scratch_.Path("one-liner.log"));
  ASSERT_TRUE(std::filesystem::exists(work + "/d3d10-tutorial.exe")) << command;

  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram("-all,+fps", work + "/d3d10-tutorial.exe"));
  ExpectItsFramesAndCleanClose();
}

// Under Wine, with no window manager, Alt+F4 ends the program with 0: Windows' DefWindowProc
// turns it into the close command, and that into WM_CLOSE.
TEST_F(WindowsProgram, AltF4EndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram("-all,+fps"));
  const Window window = WaitForPresentingWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(PressChord(x_->get(), window, {XK_Alt_L, XK_F4}));
  const ExitStatus status = WaitForExit();
  ExpectEndedWithZero(status);
}

// DXGI's Alt+Enter: the window covers the screen, the program's colour to its edges, and the next
// gives back its place and size; a close request while full screen ends the program with 0.
TEST_F(WindowsProgram, AltEnterCoversTheScreenAndGivesTheWindowBack) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram("-all,+fps"));
  const Window window = WaitForPresentingWindow();
  ASSERT_NE(window, None);
  const auto windowed = Describe(x_->get(), window);
  ASSERT_TRUE(windowed.has_value());
  ASSERT_NO_FATAL_FAILURE(SwitchesFullScreenAndBack(
      x_->get(), window, *windowed, program::kClearColour, false, kPlacementBound, kPictureBound,
      kWineUndrawn, ProgramColourSource()));

  ASSERT_TRUE(program_->Running()) << program_->Output();
  ASSERT_TRUE(SendCloseRequest(x_->get(), window));
  const ExitStatus status = WaitForExit();
  ExpectEndedWithZero(status);
}

// Wine has no reference rasteriser, so without GLX both tries fail and the program says so in a
// message box; once the user dismisses it, the program ends with 1.
TEST_F(WindowsProgram, WithoutGlxShowsErrorBoxAndExitsWithOne) {
  ASSERT_NO_FATAL_FAILURE(StartServer({"-extension", "GLX"}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const Window box = WaitForWindow("Error");
  ASSERT_NE(box, None);
  ASSERT_TRUE(program_->Running()) << "ended with the box still up";

  ASSERT_TRUE(SendKey(x_->get(), box, XK_Return));
  const ExitStatus status = WaitForExit();
  EXPECT_TRUE(status.exited && status.code == 1) << status.Describe() << "\n" << program_->Output();
}

}  // namespace
}  // namespace e2e
