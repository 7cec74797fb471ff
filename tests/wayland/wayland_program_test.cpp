// The Linux program on a Wayland compositor of the test's own (weston), observed through what the
// compositor holds and shows: its scene graph (app id, size, buffers) and its output's pixels; and
// through the process itself: standard error and its exit status.

// GoogleTest before Xlib, whose macros None and Bool would break its templates.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "harness.h"
#include "program.h"
#include "row_name.h"
#include "weston_session.h"
#include "window_checks.h"

namespace wayland_test {
namespace {

using e2e::After;
using e2e::Clock;
using e2e::ExitStatus;
using e2e::ReportedDevice;
using e2e::ReportsFrames;
using e2e::Seconds;
using Variables = std::map<std::string, std::optional<std::string>>;

using program::kTitle;
constexpr Seconds kWindowBound{20};
constexpr Seconds kPictureBound{10};
constexpr Seconds kExitBound{5};
// A program whose compositor has gone must not linger: its windows are gone with it. It ends
// within kCompositorGoneGoal (the time is printed); what is asserted is the wider bound, since a
// loaded machine or the sanitizers may hold it up, and that while it lingers it does not spin.
constexpr Seconds kCompositorGoneGoal{1};
constexpr Seconds kCompositorGoneBound{5};

// The CPU time a process has used, all its threads together, from /proc: also while it has ended
// and is not yet reaped. Nothing when it cannot be read.
std::optional<Seconds> CpuTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The name (field 2) is in parentheses and may hold anything; the fields after it are numbers.
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name + 1));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  unsigned long long user = 0;
  unsigned long long system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  return Seconds(static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

// A display number that no X server has while it is held: that of an Xvfb started and stopped
// here, kept by a lock file of this process, which other Xvfb servers (of tests beside this one)
// respect as they respect each other's.
class DeadDisplay {
 public:
  explicit DeadDisplay(const std::string& logPath) {
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
      std::string display;
      {
        const e2e::Xvfb server({}, logPath);
        if (!server.ok()) return;
        display = server.display();
      }
      // Another server may have taken the number between: then try again.
      const std::string lock = "/tmp/.X" + display.substr(1) + "-lock";
      const int file = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
      if (file < 0) continue;
      // The X servers' format: the owner's process id in ten columns and a newline.
      char owner[16];
      const int length = std::snprintf(owner, sizeof owner, "%10d\n", static_cast<int>(getpid()));
      const bool written = write(file, owner, static_cast<std::size_t>(length)) == length;
      close(file);
      lock_ = lock;
      if (written) display_ = display;
    }
  }
  ~DeadDisplay() {
    if (!lock_.empty()) unlink(lock_.c_str());
  }
  DeadDisplay(const DeadDisplay&) = delete;
  DeadDisplay& operator=(const DeadDisplay&) = delete;

  const std::string& display() const { return display_; }  // empty when none could be had

 private:
  std::string lock_;
  std::string display_;
};

class WaylandProgram : public ::testing::Test {
 protected:
  void StartSession() {
    session_ = std::make_unique<WestonSession>(scratch_);
    ASSERT_TRUE(session_->error().empty()) << session_->error();
  }

  // The program itself (d3d10-tutorial), for the cases of what it shows; else the test program
  // (tests/support), for those of how winport lives with the compositor.
  enum class Which { kProgram, kTestProgram };

  void StartProgram(Variables variables = {}, Which which = Which::kProgram) {
    variables.emplace("WINPORT_FPS", "1");
    StartProgramWith(session_->ProgramEnvironment(variables), which);
  }

  void StartProgramWith(const std::vector<std::string>& environment, Which which) {
    const std::vector<std::string> argv = which == Which::kProgram
                                              ? std::vector<std::string>{E2E_NATIVE_PROGRAM}
                                              : std::vector<std::string>{TEST_PROGRAM, "ffff00"};
    program_ = std::make_unique<e2e::ChildProcess>(argv, environment, scratch_.Path("program.log"));
    ASSERT_TRUE(program_->started()) << program_->error();
  }

  // The program's window once the compositor shows a wl_shm buffer in it: mapped, with a frame.
  std::optional<ToplevelView> WaitForWindow() {
    const auto deadline = After(kWindowBound);
    std::optional<ToplevelView> view;
    while (Clock::now() < deadline && program_->Running()) {
      view = session_->FindToplevel(kTitle);
      if (view && view->shmBuffer) return view;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "no top-level window titled \"" << kTitle << "\" showing a buffer within "
                  << kWindowBound.count() << " s; program "
                  << (program_->Running() ? "still running" : "ended") << "; its output:\n"
                  << program_->Output();
    return std::nullopt;
  }

  // Polls the window's area of the output until every pixel is the program's clear colour
  // (tests/support/program.h), or the bound passes. One other colour over all of it for a fifth
  // of a second is the program's drawing: that fails at once, naming both. A window that covers
  // the output leaves the pointer no room on it: it goes off the output.
  ::testing::AssertionResult ShowsProgramColour(const ToplevelView& view,
                                                bool coversOutput = false) {
    EXPECT_TRUE(coversOutput
                    ? session_->MovePointerOffOutput()
                    : session_->MovePointerAwayFrom(view.x, view.y, view.width, view.height));
    const auto deadline = After(kPictureBound);
    std::optional<e2e::ColourCheck> check;
    bool otherSeen = false;  // one other colour over all of it, since otherSince
    std::uint32_t other = 0;
    Clock::time_point otherSince;
    for (;;) {
      check = session_->CheckOutput(program::kClearColour, view.x, view.y, view.width, view.height);
      if (check && check->others == 0) return ::testing::AssertionSuccess();
      if (check && check->others == static_cast<long>(check->width) * check->height) {
        const std::uint32_t first = check->firstColour;
        const auto again = session_->CheckOutput(first, view.x, view.y, view.width, view.height);
        if (again && again->others == 0) {
          if (!otherSeen || other != first) {
            otherSeen = true;
            other = first;
            otherSince = Clock::now();
          } else if (Clock::now() - otherSince >= std::chrono::milliseconds(200)) {
            break;
          }
        } else {
          otherSeen = false;
        }
      }
      if (Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto failure = ::testing::AssertionFailure();
    if (!check)
      return failure << "after " << kPictureBound.count() << " s, the output could not be read";
    char expected[8];
    std::snprintf(expected, sizeof expected, "%06x", static_cast<unsigned>(program::kClearColour));
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(check->firstColour));
    if (otherSeen) {
      failure << "the window shows " << colour << ", " << check->width << "x" << check->height;
    } else {
      failure << "after " << kPictureBound.count() << " s, " << check->others << " pixels of the "
              << check->width << "x" << check->height << " window are not " << expected
              << ", the first at " << check->firstX << "," << check->firstY << " is " << colour;
    }
    return failure << ", expected " << expected << " " << e2e::ProgramColourSource();
  }

  void WaitForFrames() {
    const auto deadline = After(kPictureBound);
    while (!ReportsFrames(program_->Output()) && program_->Running() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ReportsFrames(program_->Output())) << "no \"fps: N\" line with N > 0; its output:\n"
                                                   << program_->Output();
  }

  ExitStatus WaitForExit(Seconds bound) { return e2e::WaitForExit(*program_, bound); }

  // Members are destroyed in reverse: the program first, then the compositor.
  e2e::ScratchDirectory scratch_;
  std::unique_ptr<WestonSession> session_;
  std::unique_ptr<e2e::ChildProcess> program_;
};

// Each device on Wayland, each way of ending: the same window, the same picture of the program's
// clear colour, exit 0.
enum class Ending { kCloseButton, kSigterm };

struct SessionCase {
  const char* name;
  Variables variables;
  const char* device;  // the start of winport's "device: " report
  Ending ending;
};

class WaylandSessions : public WaylandProgram, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(WaylandSessions, ShowsItsFramesWithAppIdAndEndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().variables));
  const auto view = WaitForWindow();
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->appId, program::kWindowClass);
  EXPECT_EQ(view->width, program::kWidth);
  EXPECT_EQ(view->height, program::kHeight);
  EXPECT_TRUE(ShowsProgramColour(*view));
  WaitForFrames();
  const std::string device = ReportedDevice(program_->Output());
  EXPECT_EQ(device.rfind(GetParam().device, 0), 0u)
      << "expected a device named \"" << GetParam().device << "...\", the report says \"" << device
      << "\"";

  ASSERT_TRUE(program_->Running()) << program_->Output();
  if (GetParam().ending == Ending::kCloseButton) {
    // The close button of the title bar that libdecor draws above the client area, at its right
    // end: the window system's close request, as a user gives it. libdecor acts on a press over
    // the button it has seen the pointer move onto, and the window can still be placed anew while
    // its decoration settles; on a busy machine either can make a press miss, and weston's X11
    // output has been seen to pass the client no pointer events at all until the pointer leaves
    // its window and enters again. So each try looks the window up again, takes the pointer off
    // the output and back onto the button from beside it, and clicks, until the program ends.
    // Close requests merge: a second that arrives changes nothing.
    const auto deadline = After(kExitBound);
    std::optional<ToplevelView> target = view;
    while (program_->Running() && Clock::now() < deadline) {
      if (auto now = session_->FindToplevel(kTitle); now) target = now;
      const int x = target->x + target->width - 12;
      const int y = target->y - 12;
      ASSERT_TRUE(session_->MovePointerOffOutput());
      ASSERT_TRUE(session_->MovePointer(x - 4, y));
      ASSERT_TRUE(session_->Click(x, y));
      program_->WaitUntil(std::min(deadline, After(Seconds(1))));
    }
  } else {
    program_->Signal(SIGTERM);
  }
  const ExitStatus status = WaitForExit(kExitBound);
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << "; its output:\n"
                                                 << program_->Output();
}

INSTANTIATE_TEST_SUITE_P(
    , WaylandSessions,
    ::testing::Values(
        // Mesa offers llvmpipe only, which the hardware device refuses: the CPU device.
        SessionCase{"ReferenceCloseButton", {}, "reference (CPU, wl_shm)", Ending::kCloseButton},
        SessionCase{"ReferenceSigterm", {}, "reference (CPU, wl_shm)", Ending::kSigterm},
        // Winport's setting admits llvmpipe: the OpenGL device, on EGL.
        SessionCase{"OpenGlCloseButton",
                    {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}},
                    "hardware (OpenGL",
                    Ending::kCloseButton},
        SessionCase{"OpenGlSigterm",
                    {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}},
                    "hardware (OpenGL",
                    Ending::kSigterm}),
    RowName());

// Alt+Enter on the keyboard the compositor has: the compositor covers its output with the window
// (xdg_toplevel.set_fullscreen), black to the edges, and the next press gives the window back.
// Each device: the CPU one, and the OpenGL one on EGL (winport's setting admits llvmpipe).
class AltEnterOnWayland : public WaylandProgram,
                          public ::testing::WithParamInterface<std::pair<const char*, Variables>> {
};

TEST_P(AltEnterOnWayland, CoversTheOutputAndGivesTheWindowBack) {
  constexpr unsigned long kAltL = 0xffe9;  // X keysyms
  constexpr unsigned long kReturn = 0xff0d;
  constexpr int kOutputWidth = 1024;  // weston's output here
  constexpr int kOutputHeight = 768;
  ASSERT_NO_FATAL_FAILURE(StartSession());
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().second));
  const auto view = WaitForWindow();
  ASSERT_TRUE(view.has_value());
  // weston gives a new window the keyboard, and passes keys on only while the X pointer is over
  // its output window: the pointer is parked in the output's bottom right corner, where its
  // image is out of the way. No click: one that lands on the decoration, which libdecor draws as
  // surfaces of its own, gives them the keyboard, and they go away in full screen, taking the
  // keyboard with them.
  constexpr int kCursorRoom = 32;
  ASSERT_TRUE(session_->MovePointer(kOutputWidth - 1, kOutputHeight - 1));

  const auto waitFor = [&](auto condition) {
    const auto deadline = After(kPictureBound);
    std::optional<ToplevelView> now;
    while (Clock::now() < deadline && program_->Running()) {
      now = session_->FindToplevel(kTitle);
      if (now && condition(*now)) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::optional<ToplevelView>();
  };
  ASSERT_TRUE(session_->PressChord({kAltL, kReturn}));
  const auto covering = waitFor([&](const ToplevelView& now) {
    return now.x == 0 && now.y == 0 && now.width == kOutputWidth && now.height == kOutputHeight;
  });
  ASSERT_TRUE(covering.has_value()) << "the window does not cover the output; its output:\n"
                                    << program_->Output();
  // Black to the edges, but for the pointer's image: in its corner, or at weston's start (the top
  // left corner) when weston's X11 output took no motion, as it sometimes does not.
  std::string seen;
  const auto blackBut = [&] {
    const int room = kCursorRoom;
    const std::pair<int, int> parts[][2] = {
        {{room, 0}, {kOutputWidth - room, room}},
        {{0, room}, {kOutputWidth, kOutputHeight - 2 * room}},
        {{0, kOutputHeight - room}, {kOutputWidth - room, room}}};
    for (const auto& [at, size] : parts) {
      const auto check = session_->CheckOutput(program::kClearColour, at.first, at.second,
                                               size.first, size.second);
      seen = e2e::DescribeColours(check);
      if (!check || check->others != 0) return false;
    }
    return true;
  };
  const auto blackBy = After(kPictureBound);
  while (!blackBut() && Clock::now() < blackBy) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(blackBut()) << "the output is not black to its edges: " << seen;

  ASSERT_TRUE(session_->PressChord({kAltL, kReturn}));
  const auto windowed =
      waitFor([](const ToplevelView& now) { return now.width == 640 && now.height == 480; });
  if (!windowed) {
    const auto now = session_->FindToplevel(kTitle);
    FAIL() << "the window did not come back: "
           << (now ? std::to_string(now->width) + "x" + std::to_string(now->height) + " at " +
                         std::to_string(now->x) + "," + std::to_string(now->y)
                   : std::string("no window"))
           << "; its output:\n"
           << program_->Output();
  }
  EXPECT_TRUE(ShowsProgramColour(*windowed));

  program_->Signal(SIGTERM);
  const ExitStatus status = WaitForExit(kExitBound);
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe();
}

INSTANTIATE_TEST_SUITE_P(, AltEnterOnWayland,
                         ::testing::Values(std::pair<const char*, Variables>{"Reference", {}},
                                           std::pair<const char*, Variables>{
                                               "OpenGl",
                                               {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}}}),
                         [](const auto& info) { return std::string(info.param.first); });

// Which display the program takes: X11 when $DISPLAY answers, else the Wayland compositor.
struct ChoiceCase {
  const char* name;
  enum { kLiveX, kDeadX, kNoX } display;
  const char* device;
};

class DisplayChoice : public WaylandProgram, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DisplayChoice, TakesTheDisplayThatAnswers) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  Variables variables = {{"WINPORT_FPS", "1"}};
  std::vector<std::string> environment = session_->ProgramEnvironment(variables);
  // The compositor's own Xvfb answers; a display number no server has does not.
  std::optional<DeadDisplay> dead;
  if (GetParam().display == ChoiceCase::kLiveX) {
    environment.push_back("DISPLAY=" + session_->Display());
  } else if (GetParam().display == ChoiceCase::kDeadX) {
    dead.emplace(scratch_.Path("dead-xvfb.log"));
    ASSERT_FALSE(dead->display().empty()) << "no display number could be kept free";
    environment.push_back("DISPLAY=" + dead->display());
  }
  ASSERT_NO_FATAL_FAILURE(StartProgramWith(environment, Which::kTestProgram));
  const auto deadline = After(kWindowBound);
  while (ReportedDevice(program_->Output()).empty() && program_->Running() &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(ReportedDevice(program_->Output()), GetParam().device) << program_->Output();
  program_->Signal(SIGTERM);
  const ExitStatus status = WaitForExit(kExitBound);
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << "; its output:\n"
                                                 << program_->Output();
}

INSTANTIATE_TEST_SUITE_P(
    , DisplayChoice,
    ::testing::Values(ChoiceCase{"LiveX11", ChoiceCase::kLiveX, "reference (CPU, MIT-SHM)"},
                      ChoiceCase{"DeadX11", ChoiceCase::kDeadX, "reference (CPU, wl_shm)"},
                      ChoiceCase{"NoX11", ChoiceCase::kNoX, "reference (CPU, wl_shm)"}),
    RowName());

// The compositor dies under the program, alone or while the program is being stopped: either way
// the program ends at once (within a second, as printed) and does not spin.
struct DeathCase {
  const char* name;
  Variables variables;
  bool sigtermToo;
};

class CompositorDeath : public WaylandProgram, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(CompositorDeath, EndsTheProgramWithinASecond) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam().variables, Which::kTestProgram));
  ASSERT_TRUE(WaitForWindow().has_value());
  WaitForFrames();
  const pid_t pid = program_->pid();
  const std::optional<Seconds> cpuBefore = CpuTime(pid);
  ASSERT_TRUE(cpuBefore.has_value()) << "no CPU time in /proc for the program";
  if (GetParam().sigtermToo) program_->Signal(SIGTERM);
  const Clock::time_point killed = Clock::now();
  session_->Kill();

  // The CPU time it uses while it lingers, sampled until it has ended (then it is reaped).
  const auto deadline = After(kCompositorGoneBound);
  Seconds cpu{0};
  std::optional<ExitStatus> ended;
  while (!ended && Clock::now() < deadline) {
    if (const std::optional<Seconds> now = CpuTime(pid)) cpu = *now - *cpuBefore;
    ended = program_->WaitUntil(std::min(deadline, After(Seconds(0.01))));
  }
  const Seconds wall = Clock::now() - killed;
  std::printf(
      "the program ended %.3f s after the compositor (goal: within %.0f s), with %.3f s of "
      "CPU time meanwhile\n",
      wall.count(), kCompositorGoneGoal.count(), cpu.count());
  // Until it notices, its frame loop runs as always; past the goal it may only have been held up,
  // not gone round on the CPU waiting for a compositor that is gone.
  if (wall > kCompositorGoneGoal) {
    EXPECT_LT(cpu.count(), wall.count() / 2) << "it spun while it lingered";
  }
  ASSERT_TRUE(ended.has_value()) << "still running " << kCompositorGoneBound.count()
                                 << " s after the compositor; its output:\n"
                                 << program_->Output();
  const ExitStatus status = *ended;
  ASSERT_TRUE(status.exited) << status.Describe() << "; its output:\n" << program_->Output();
  const bool told =
      program_->Output().find("Wayland compositor has closed the connection") != std::string::npos;
  if (GetParam().sigtermToo) {
    // The close may have been handled before the loss was seen: then it ended as closed.
    EXPECT_TRUE((status.code == 1 && told) || status.code == 0)
        << status.Describe() << "; its output:\n"
        << program_->Output();
  } else {
    EXPECT_EQ(status.code, 1) << program_->Output();
    EXPECT_TRUE(told) << program_->Output();
  }
}

INSTANTIATE_TEST_SUITE_P(
    , CompositorDeath,
    ::testing::Values(DeathCase{"Reference", {}, false},
                      DeathCase{"ReferenceWithSigterm", {}, true},
                      DeathCase{"OpenGl", {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}}, false},
                      DeathCase{
                          "OpenGlWithSigterm", {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}}, true}),
    RowName());

// Where no OpenGL device can run (no DRM render node here, and no setting admitting a software
// renderer), the process maps no OpenGL library: SDL 2.26 would give every Wayland window EGL and
// Mesa's driver, libLLVM with it, unless winport's loader beside the executable lets it make the
// window without (winport/window_system/sdl/wayland_plain_window.h). With the setting, the OpenGL
// device runs and has its libraries; a copy of the test program without the loader beside it is
// made as SDL makes it (SDL 2.26 with OpenGL libraries and all; SDL 2.32, as Debian 13 ships it,
// without them) and still shows its frames through wl_shm.
enum class OpenGl { kNotMapped, kMapped };
#ifdef SDL_GIVES_WAYLAND_WINDOWS_EGL
constexpr OpenGl kWithoutTheLoader = OpenGl::kMapped;
#else
constexpr OpenGl kWithoutTheLoader = OpenGl::kNotMapped;
#endif
struct LibraryCase {
  const char* name;
  Variables variables;
  bool withLoader;  // the test program where it was built, winport's loader beside it
  const char* device;
  OpenGl libraries;
};

class OpenGlLibraries : public WaylandProgram, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(OpenGlLibraries, AreMappedOnlyWhereTheyCanRunOrCannotBeKeptOut) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  Variables variables = GetParam().variables;
  variables.emplace("WINPORT_FPS", "1");
  std::string program = TEST_PROGRAM;
  if (!GetParam().withLoader) {
    program = scratch_.Path("test-program");
    std::error_code error;
    std::filesystem::copy_file(TEST_PROGRAM, program, error);
    ASSERT_FALSE(error) << "cannot copy the test program: " << error.message();
  }
  program_ = std::make_unique<e2e::ChildProcess>(std::vector<std::string>{program, "ffff00"},
                                                 session_->ProgramEnvironment(variables),
                                                 scratch_.Path("program.log"));
  ASSERT_TRUE(program_->started()) << program_->error();
  ASSERT_TRUE(WaitForWindow().has_value());
  WaitForFrames();
  const std::string device = ReportedDevice(program_->Output());
  EXPECT_EQ(device.rfind(GetParam().device, 0), 0u)
      << "expected a device named \"" << GetParam().device << "...\", the report says \"" << device
      << "\"";
  const std::string mapped = e2e::OpenGLLibrariesMapped(program_->pid());
  if (GetParam().libraries == OpenGl::kMapped) {
    EXPECT_NE(mapped.find("libEGL"), std::string::npos) << "mapped:\n" << mapped;
  } else {
    EXPECT_EQ(mapped, "") << "the reference device's process maps OpenGL libraries";
  }
  program_->Signal(SIGTERM);
  const ExitStatus status = WaitForExit(kExitBound);
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe() << "; its output:\n"
                                                 << program_->Output();
}

INSTANTIATE_TEST_SUITE_P(
    , OpenGlLibraries,
    ::testing::Values(
        LibraryCase{"Reference", {}, true, "reference (CPU, wl_shm)", OpenGl::kNotMapped},
        LibraryCase{"SoftwareOpenGl",
                    {{"WINPORT_ALLOW_SOFTWARE_RENDERER", "1"}},
                    true,
                    "hardware (OpenGL",
                    OpenGl::kMapped},
        LibraryCase{
            "ReferenceWithoutTheLoader", {}, false, "reference (CPU, wl_shm)", kWithoutTheLoader}),
    RowName());

// A limit on file size (ulimit -f 100: 100 kB) under which no buffer of the window can be made:
// Wayland buffers are files. The kernel's SIGXFSZ would kill the program without a word inside the
// title bar's set-up; instead it says which buffers it could not have and why, and ends with 1.
TEST_F(WaylandProgram, FileSizeLimitGivesAMessageAndOne) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  std::vector<std::string> environment = session_->ProgramEnvironment({});
  program_ = std::make_unique<e2e::ChildProcess>(
      std::vector<std::string>{"/bin/sh", "-c", "ulimit -f 100; exec \"$0\" \"$1\"", TEST_PROGRAM,
                               "ffff00"},
      environment, scratch_.Path("program.log"));
  ASSERT_TRUE(program_->started()) << program_->error();
  const ExitStatus status = WaitForExit(kWindowBound);
  const std::string output = program_->Output();
  EXPECT_TRUE(status.exited && status.code == 1) << status.Describe() << "; its output:\n"
                                                 << output;
  EXPECT_NE(output.find("ulimit -f"), std::string::npos) << output;
  EXPECT_NE(output.find("Error: Failed to create device and swap chain."), std::string::npos)
      << output;
}

// A compositor that offers no seat (weston's headless back end: no keyboard, no pointer). SDL
// 2.26 crashes while it starts on one; the program is told there is no display for it instead,
// and says why.
TEST(NoSeat, TheCompositorIsRefusedWithAReason) {
  e2e::ScratchDirectory scratch;
  const std::string runtime = scratch.Path("runtime");
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  std::vector<std::string> environment = e2e::Environment({{"XDG_RUNTIME_DIR", runtime}});
  e2e::ChildProcess weston(
      {"weston", "--backend=headless-backend.so", "--socket=wayland-seatless", "--idle-time=0"},
      environment, scratch.Path("weston.log"));
  ASSERT_TRUE(weston.started()) << weston.error();
  const std::string socket = runtime + "/wayland-seatless";
  const auto deadline = After(kWindowBound);
  while (access(socket.c_str(), F_OK) != 0 && weston.Running() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(access(socket.c_str(), F_OK), 0) << "weston made no socket; its log:\n"
                                             << weston.Output();
  const auto status = e2e::RunToEnd({TEST_PROGRAM, "ffff00"},
                                    e2e::Environment({{"XDG_RUNTIME_DIR", runtime},
                                                      {"WAYLAND_DISPLAY", "wayland-seatless"},
                                                      {"DISPLAY", std::nullopt},
                                                      {"WAYLAND_SOCKET", std::nullopt}}),
                                    scratch.Path("program.log"), kExitBound);
  const std::string output = e2e::ReadFile(scratch.Path("program.log"));
  ASSERT_TRUE(status.has_value()) << "still running " << kExitBound.count() << " s later";
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe() << "; " << output;
  EXPECT_NE(output.find("offers no seat"), std::string::npos) << output;
}

}  // namespace
}  // namespace wayland_test
