// Faults from outside the program, as a hostile environment deals them: the X server dying at any
// moment, descriptors closed or clogged, limits on memory, servers of unusual depth or without the
// extensions the fast paths use, and signals while the error box is up. Each case has an X server
// of its own and a bound on every wait; the outcome is what is asserted: exit code or signal, the
// time to end, the pixels on the screen, WM_CLASS.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "program_fixture.h"
#include "row_name.h"
#include "window_checks.h"

namespace reliability {
namespace {

// ---------------------------------------------------------------------------------------------
// The X server dies. Whatever the program was doing, it must end with exit code 1 and a line
// saying why: never a crash inside SDL or Mesa, never SIGPIPE, never a hang.

struct ServerDeath {
  const char* name;
  const Device* device;
  std::vector<std::string> serverArguments;
  int delayMs;  // after the program starts; -1: once its window shows its colour
};
void PrintTo(const ServerDeath& death, std::ostream* out) {
  *out << death.name;
}

class ServerDies : public ProgramTest, public ::testing::WithParamInterface<ServerDeath> {};

TEST_P(ServerDies, EndsWithOneAndALine) {
  const ServerDeath& death = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartServer(death.serverArguments));
  ASSERT_NO_FATAL_FAILURE(StartProgram(death.device->variables));
  if (death.delayMs < 0) {
    const Window window = WaitForWindow();
    ASSERT_NE(window, None);
    ASSERT_TRUE(ShowsTestColour(window));
  } else {
    // Not a wait for a condition: the moment of death is the case itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(death.delayMs));
  }
  // This process's own connection first: Xlib's default handler would end the test with it.
  x_.reset();
  const auto killed = Clock::now();
  server_.reset();
  const auto status =
      program_->WaitUntil(killed + std::chrono::duration_cast<Clock::duration>(kExitBound));
  const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
  RELIABILITY_FIGURE("%s: ended %.3f s after the server", death.name, seconds);
  ASSERT_TRUE(status.has_value()) << "still running " << kExitBound.count()
                                  << " s after its X server died; " << State();
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe() << "; " << State();
  // One line that says so: either the lost connection, or (died before the program connected)
  // the error it reports when there is no display.
  const std::string output = Output();
  EXPECT_TRUE(output.find("connection to the X server was lost") != std::string::npos ||
              output.find("Error: Failed to create device and swap chain.") != std::string::npos)
      << output;
}

// Before the program has connected, at moments through its start-up (connecting, the window, the
// device: Mesa's GLX, which crashes on a dead connection where Xlib would report it, is set up
// around 100 ms in here), and while it presents on each way to the screen.
std::vector<ServerDeath> ServerDeaths() {
  std::vector<ServerDeath> deaths = {
      {"BeforeConnecting", &kReferenceDevice, {}, 0},
      {"BeforeConnectingOpenGl", &kOpenGlDevice, {}, 0},
      {"WhilePresentingMitShm", &kReferenceDevice, {}, -1},
      {"WhilePresentingSdlSurface", &kReferenceDevice, {"-extension", "MIT-SHM"}, -1},
      {"WhilePresentingSdlSurfaceDepth16", &kReferenceDevice, {"-screen", "0", "1280x1024x16"}, -1},
      {"WhilePresentingOpenGl", &kOpenGlDevice, {}, -1},
  };
  // The names must outlive the table: GoogleTest keeps the parameters, not their names' storage.
  static const char* const kStartUpNames[][2] = {
      {"StartingAt10ms", "StartingAt10msOpenGl"},   {"StartingAt25ms", "StartingAt25msOpenGl"},
      {"StartingAt50ms", "StartingAt50msOpenGl"},   {"StartingAt75ms", "StartingAt75msOpenGl"},
      {"StartingAt100ms", "StartingAt100msOpenGl"}, {"StartingAt125ms", "StartingAt125msOpenGl"},
      {"StartingAt150ms", "StartingAt150msOpenGl"}, {"StartingAt200ms", "StartingAt200msOpenGl"},
  };
  constexpr int kStartUpDelaysMs[] = {10, 25, 50, 75, 100, 125, 150, 200};
  for (std::size_t i = 0; i < std::size(kStartUpDelaysMs); ++i) {
    deaths.push_back({kStartUpNames[i][0], &kReferenceDevice, {}, kStartUpDelaysMs[i]});
    deaths.push_back({kStartUpNames[i][1], &kOpenGlDevice, {}, kStartUpDelaysMs[i]});
  }
  return deaths;
}

INSTANTIATE_TEST_SUITE_P(, ServerDies, ::testing::ValuesIn(ServerDeaths()), RowName());

// ---------------------------------------------------------------------------------------------
// A start that is odd but workable: the program must run as usual, drawn to the edges, with its
// WM_CLASS, and end with 0 on a close request.

struct OddStart {
  const char* name;
  const Device* device;
  std::vector<std::string> serverArguments;
  // Run by /bin/sh before the program, which it then execs as "$0": closes descriptors, sets
  // limits. Empty: the program is started directly.
  const char* shell;
  bool fullStandardError = false;  // the shell leaves standard error a full pipe nobody reads
};
void PrintTo(const OddStart& start, std::ostream* out) {
  *out << start.name;
}

class RunsAsUsual : public ProgramTest, public ::testing::WithParamInterface<OddStart> {};

// A full pipe nobody reads is the case only while the program runs: from its close request on,
// whatever it still writes there at its end (the sanitizers' report, a library's farewell) would
// block it for ever. This reads the pipe through the program's own descriptor from then until
// the program ends, keeping what it wrote (the bytes that filled the pipe were zeros).
class StandardErrorDrain {
 public:
  explicit StandardErrorDrain(pid_t pid)
      : fd_(open(("/proc/" + std::to_string(pid) + "/fd/2").c_str(), O_RDONLY | O_NONBLOCK)) {
    if (fd_ >= 0) reader_ = std::thread([this] { Read(); });
  }
  ~StandardErrorDrain() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  StandardErrorDrain(const StandardErrorDrain&) = delete;
  StandardErrorDrain& operator=(const StandardErrorDrain&) = delete;

  bool ok() const { return fd_ >= 0; }
  // What the program wrote there, once it has ended (the reader stops at the pipe's end).
  std::string Text() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    return text_;
  }

 private:
  void Read() {
    char buffer[4096];
    while (!stop_) {
      pollfd ready = {fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got == 0) return;  // no writer left: the program has ended
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return;
      }
      std::copy_if(buffer, buffer + got, std::back_inserter(text_), [](char c) { return c != 0; });
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::string text_;
  std::thread reader_;
};

TEST_P(RunsAsUsual, DrawsWithItsClassAndClosesWithZero) {
  const OddStart& start = GetParam();
#ifdef RELIABILITY_SANITIZED
  if (std::string(start.shell).find("ulimit -v") != std::string::npos)
    GTEST_SKIP() << "AddressSanitizer cannot run under a limit on the address space";
#endif
  ASSERT_NO_FATAL_FAILURE(StartServer(start.serverArguments));
  std::vector<std::string> launcher;
  if (*start.shell != '\0')
    launcher = {"/bin/sh", "-c", std::string(start.shell) + "; exec \"$0\" \"$@\""};
  ASSERT_NO_FATAL_FAILURE(StartProgram(start.device->variables, launcher));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  EXPECT_TRUE(ShowsTestColour(window, 640, 480));
  const auto info = e2e::Describe(x(), window);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->resName, "BRELM");
  EXPECT_EQ(info->resClass, "BRELM");
  EXPECT_TRUE(e2e::FindByTitle(x(), "Error").empty()) << "an error box is up; " << State();
  std::optional<StandardErrorDrain> drain;
  if (start.fullStandardError) {
    drain.emplace(program_->pid());
    ASSERT_TRUE(drain->ok()) << "cannot open the program's standard error: "
                             << std::strerror(errno);
  }
  const Ending ending = CloseAndWait(window);
  RELIABILITY_FIGURE("%s: ended %.3f s after the close request", start.name, ending.seconds);
  EXPECT_TRUE(EndedWithZero(ending))
      << (drain ? "; on its standard error after the close request:\n" + drain->Text() : "");
}

// A pipe that nobody reads, full before the program starts: the shell holds both ends (opening a
// FIFO for reading and writing never waits) and fills it to its 64 KB.
constexpr const char* kFullStandardError =
    "fifo=$(mktemp -u) && mkfifo \"$fifo\" && exec 2<>\"$fifo\" && rm \"$fifo\" && "
    "head -c 65536 /dev/zero >&2";

INSTANTIATE_TEST_SUITE_P(
    , RunsAsUsual,
    ::testing::Values(
        OddStart{"StandardErrorClosed", &kReferenceDevice, {}, "exec 2>&-"},
        OddStart{"StandardDescriptorsClosed", &kReferenceDevice, {}, "exec 0<&- 1>&- 2>&-"},
        OddStart{"StandardErrorFullPipe", &kReferenceDevice, {}, kFullStandardError, true},
        OddStart{"StandardErrorFullPipeOpenGl", &kOpenGlDevice, {}, kFullStandardError, true},
        OddStart{"Depth16", &kReferenceDevice, {"-screen", "0", "1280x1024x16"}, ""},
        OddStart{"Depth16OpenGl", &kOpenGlDevice, {"-screen", "0", "1280x1024x16"}, ""},
        OddStart{"Depth30", &kReferenceDevice, {"-screen", "0", "1280x1024x30"}, ""},
        OddStart{"Depth30OpenGl", &kOpenGlDevice, {"-screen", "0", "1280x1024x30"}, ""},
        OddStart{
            "NoMitShmNoGlx", &kReferenceDevice, {"-extension", "MIT-SHM", "-extension", "GLX"}, ""},
        OddStart{"NoMitShm", &kReferenceDevice, {"-extension", "MIT-SHM"}, ""},
        // A limited address space: the reference device runs under any limit it fits in, and
        // the OpenGL device's software renderer, which fails or crashes under some, gives way to
        // it under all.
        OddStart{"AddressSpace100Mb", &kReferenceDevice, {}, "ulimit -v 102400"},
        OddStart{"AddressSpace100MbOpenGl", &kOpenGlDevice, {}, "ulimit -v 102400"},
        OddStart{"AddressSpace300MbOpenGl", &kOpenGlDevice, {}, "ulimit -v 307200"},
        OddStart{"AddressSpace1500Mb", &kReferenceDevice, {}, "ulimit -v 1536000"},
        OddStart{"AddressSpace1500MbOpenGl", &kOpenGlDevice, {}, "ulimit -v 1536000"},
        OddStart{"AddressSpace2400MbOpenGl", &kOpenGlDevice, {}, "ulimit -v 2457600"}),
    RowName());

// ---------------------------------------------------------------------------------------------
// A $DISPLAY that names the second of two screens: the window is on that screen, not the first;
// it is drawn with its class, the largest size it can be pushed to is that screen's (smaller
// than the first), and a close request ends it with 0.

class SecondScreen : public ProgramTest, public ::testing::WithParamInterface<Device> {};

TEST_P(SecondScreen, HoldsTheWindow) {
  constexpr int kWidth = 900;
  constexpr int kHeight = 700;
  ASSERT_NO_FATAL_FAILURE(StartServer(
      {"-screen", "1", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"}));
  const std::string named = server_->display() + ".1";
  const e2e::XConnection second(named.c_str());
  ASSERT_TRUE(second.ok()) << "cannot connect to " << named;
  Variables variables = GetParam().variables;
  variables.emplace("DISPLAY", named);
  ASSERT_NO_FATAL_FAILURE(StartProgram(variables));

  const Window window = e2e::WaitForWindow(second.get(), kTitle, kWindowBound, *program_);
  ASSERT_NE(window, None) << State();
  EXPECT_TRUE(e2e::FindByTitle(x(), kTitle).empty()) << "a window on the first screen too";
  ASSERT_TRUE(e2e::ShowsColour(second.get(), window, kTestColour, 640, 480, kPictureBound))
      << State();
  const auto info = e2e::Describe(second.get(), window);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->resName, "BRELM");
  EXPECT_EQ(info->resClass, "BRELM");

  // Made huge from outside, it is held to its own screen's size, not to the first screen's.
  ASSERT_TRUE(e2e::Resize(second.get(), window, 4000, 4000));
  std::optional<e2e::WindowInfo> held;
  const auto deadline = e2e::After(kPictureBound);
  do {
    held = e2e::Describe(second.get(), window);
    ASSERT_TRUE(held.has_value()) << "the window is gone; " << State();
    if (held->width <= kWidth && held->height <= kHeight) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  EXPECT_LE(held->width, kWidth);
  EXPECT_LE(held->height, kHeight);

  const auto start = Clock::now();
  ASSERT_TRUE(e2e::SendCloseRequest(second.get(), window));
  const auto status =
      program_->WaitUntil(start + std::chrono::duration_cast<Clock::duration>(kExitBound));
  ASSERT_TRUE(status.has_value()) << "still running " << kExitBound.count() << " s later; "
                                  << State();
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "; " << Output();
}

INSTANTIATE_TEST_SUITE_P(, SecondScreen, ::testing::Values(kReferenceDevice, kOpenGlDevice),
                         RowName());

// ---------------------------------------------------------------------------------------------
// Another X client takes the window away while frames are presented. Destroyed (XDestroyWindow):
// the program is told its window was destroyed and ends as after a close, with 0. Its client
// killed (XKillClient, as xkill does): the server closes the connection, and the program ends with
// 1 and the one line of a lost connection. Never an X error printed, never a signal.

struct OutsideEnd {
  const char* name;
  const Device* device;
  std::vector<std::string> serverArguments;
  bool killClient;  // XKillClient on the window's client; else XDestroyWindow on the window
};
void PrintTo(const OutsideEnd& end, std::ostream* out) {
  *out << end.name;
}

class EndedFromOutside : public ProgramTest, public ::testing::WithParamInterface<OutsideEnd> {};

TEST_P(EndedFromOutside, EndsAsItsWindowDoes) {
  const OutsideEnd& end = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartServer(end.serverArguments));
  ASSERT_NO_FATAL_FAILURE(StartProgram(end.device->variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window));
  const auto start = Clock::now();
  if (end.killClient) {
    XKillClient(x(), window);
  } else {
    XDestroyWindow(x(), window);
  }
  XSync(x(), False);
  const auto status =
      program_->WaitUntil(start + std::chrono::duration_cast<Clock::duration>(kExitBound));
  RELIABILITY_FIGURE("%s: ended %.3f s later", end.name,
                     std::chrono::duration<double>(Clock::now() - start).count());
  ASSERT_TRUE(status.has_value()) << "still running " << kExitBound.count() << " s later; "
                                  << State();
  const std::string output = Output();
  EXPECT_EQ(output.find("X Error"), std::string::npos) << output;
  if (end.killClient) {
    EXPECT_TRUE(status->exited && status->code == 1) << status->Describe() << "; " << output;
    EXPECT_NE(output.find("connection to the X server was lost"), std::string::npos) << output;
  } else {
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "; " << output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    , EndedFromOutside,
    ::testing::Values(
        OutsideEnd{"DestroyedMitShm", &kReferenceDevice, {}, false},
        OutsideEnd{"DestroyedSdlSurface", &kReferenceDevice, {"-extension", "MIT-SHM"}, false},
        OutsideEnd{"DestroyedOpenGl", &kOpenGlDevice, {}, false},
        OutsideEnd{"ClientKilled", &kReferenceDevice, {}, true},
        OutsideEnd{"ClientKilledOpenGl", &kOpenGlDevice, {}, true}),
    RowName());

// ---------------------------------------------------------------------------------------------
// Another client (there is no window manager to stop it) makes the window huge. Windows holds a
// window within its largest tracking size, about the screen's: the window is pushed back to that,
// frames go on, drawn to the edges of what the screen shows, and presenting never holds frames of
// the huge size (a 32767x32767 frame is 4 GB).

struct HugeSize {
  const char* name;
  const Device* device;
  std::vector<std::string> serverArguments;
  int size;  // width and height asked for
};
void PrintTo(const HugeSize& huge, std::ostream* out) {
  *out << huge.name;
}

class ResizedFromOutside : public ProgramTest, public ::testing::WithParamInterface<HugeSize> {};

// Far below a frame of the huge size (1 GB at 16384), far above a few of the screen's (5 MB each)
// and what the sanitizers' shadow memory adds.
constexpr long kPeakResidentBoundKb = 512 * 1024;

TEST_P(ResizedFromOutside, IsHeldToTheScreen) {
  const HugeSize& huge = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartServer(huge.serverArguments));
  ASSERT_NO_FATAL_FAILURE(StartProgram(huge.device->variables));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window));
  const e2e::ScreenSize screen = e2e::ScreenOf(x());
  ASSERT_TRUE(e2e::Resize(x(), window, huge.size, huge.size));

  // Pushed back: within the screen's size, and still so a moment later (not pushed out again).
  const auto deadline = e2e::After(kPictureBound);
  std::optional<e2e::WindowInfo> info;
  for (;;) {
    info = e2e::Describe(x(), window);
    ASSERT_TRUE(info.has_value()) << "the window is gone; " << State();
    if ((info->width <= screen.width && info->height <= screen.height) || Clock::now() > deadline)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  RELIABILITY_FIGURE("%s: %dx%d after asking for %dx%d on a %dx%d screen", huge.name, info->width,
                     info->height, huge.size, huge.size, screen.width, screen.height);
  EXPECT_LE(info->width, screen.width);
  EXPECT_LE(info->height, screen.height);
  EXPECT_GT(info->width, 640) << "held to the screen, not to where it was";

  ASSERT_TRUE(KeepsPresenting(Clock::now(), 2));
  // What of the window is on the screen (it keeps its origin) shows the colour: the program draws
  // the whole of its client area at the size it was held to.
  const int shownWidth = std::min(info->width, screen.width - info->x);
  const int shownHeight = std::min(info->height, screen.height - info->y);
  std::optional<e2e::ColourCheck> check;
  const auto drawnBy = e2e::After(kPictureBound);
  do {
    check = e2e::CheckColour(x(), window, kTestColour, 0, 0, shownWidth, shownHeight);
    if (check && check->others == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < drawnBy);
  ASSERT_TRUE(check.has_value()) << "its pixels cannot be read; " << State();
  EXPECT_EQ(check->others, 0) << "first other pixel at " << check->firstX << "," << check->firstY;

  const auto figures = ReadProcessFigures(program_->pid());
  ASSERT_TRUE(figures.has_value());
  RELIABILITY_FIGURE("%s: at most %ld kB resident", huge.name, figures->peakResidentKb);
  EXPECT_LT(figures->peakResidentKb, kPeakResidentBoundKb);

  const Ending ending = CloseAndWait(window);
  EXPECT_TRUE(EndedWithZero(ending));
}

// The OpenGL device draws into a child window whose size only it sets: Mesa's software swap,
// which takes the drawable's size from the server at each swap, never sees the huge size (with
// the window itself, it made an image of it, and at 32767 aborted inside libxcb).
INSTANTIATE_TEST_SUITE_P(
    , ResizedFromOutside,
    ::testing::Values(HugeSize{"MitShm16384", &kReferenceDevice, {}, 16384},
                      HugeSize{"MitShm32767", &kReferenceDevice, {}, 32767},
                      HugeSize{
                          "SdlSurface32767", &kReferenceDevice, {"-extension", "MIT-SHM"}, 32767},
                      HugeSize{"OpenGl16384", &kOpenGlDevice, {}, 16384},
                      HugeSize{"OpenGl32767", &kOpenGlDevice, {}, 32767}),
    RowName());

// ---------------------------------------------------------------------------------------------
// The X server has MIT-SHM but the system refuses segments of a frame's size (a small
// kernel.shmmax; here a preloaded shmget that fails above 4096 bytes, for this process alone):
// the reference device shows its frames another way, as on a server without MIT-SHM, and the
// window is drawn.

// The sanitizers' runtime checks that it comes first among the libraries; the preloaded one is
// put before it, which is harmless here (it neither allocates nor is instrumented).
Variables WithPreloaded(Variables variables, const std::string& library) {
  variables.emplace("LD_PRELOAD", library);
  const char* asan = std::getenv("ASAN_OPTIONS");
  variables.emplace("ASAN_OPTIONS",
                    std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  return variables;
}

class SharedMemoryTooSmall : public ProgramTest {};

TEST_F(SharedMemoryTooSmall, FallsBackAndDraws) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(StartProgram(
      WithPreloaded({{"RELIABILITY_SHM_LIMIT", "4096"}}, RELIABILITY_SHM_LIMIT_LIBRARY)));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  EXPECT_TRUE(ShowsTestColour(window, 640, 480));
  // The device line names the way it shows frames: not the shared images it could not have.
  const std::string output = Output();
  const auto device = output.find("device: ");
  ASSERT_NE(device, std::string::npos) << output;
  const std::string line = output.substr(device, output.find('\n', device) - device);
  EXPECT_EQ(line.find("MIT-SHM"), std::string::npos) << line;
  EXPECT_NE(line.find("reference"), std::string::npos) << line;
  // One line that says what happens instead; none that says frames are lost.
  EXPECT_NE(output.find("shows its frames through the SDL window surface instead"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("frames are"), std::string::npos) << output;
  const Ending ending = CloseAndWait(window);
  EXPECT_TRUE(EndedWithZero(ending));
}

// ---------------------------------------------------------------------------------------------
// RLIMIT_NPROC leaves no room for llvmpipe's rasterising threads: the OpenGL device still draws
// (on one thread), and SIGTERM ends it with 0 as usual. The limit counts all of a user's threads
// and does not bind root, so a test running as root runs the program as nobody.

class ThreadLimit : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  ~ThreadLimit() override {
    if (!authority_.empty()) std::remove(authority_.c_str());
    if (!programCopy_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(programCopy_).parent_path(), ignored);
    }
  }

  // The checkout may lie where nobody cannot reach (a directory of mktemp's is its owner's
  // alone): nobody runs a copy of the program, in a directory anyone can read.
  std::string ProgramForNobody() {
    std::string directory = "/tmp/test-program-nobody-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) return "";
    chmod(directory.c_str(), 0755);
    const std::string copy = directory + "/test-program";
    std::error_code error;
    std::filesystem::copy_file(BuiltProgram(), copy, error);
    if (error) return "";
    programCopy_ = copy;
    return copy;
  }

  // The test's servers admit only holders of its cookie, in an Xauthority file that only its user
  // can read: nobody gets a copy of its own.
  std::string AuthorityForNobody() {
    const char* own = std::getenv("XAUTHORITY");
    if (own == nullptr) return "";
    std::string path = "/tmp/test-program-nobody-auth-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return "";
    authority_ = path;
    const std::string cookie = e2e::ReadFile(own);
    const bool written =
        write(fd, cookie.data(), cookie.size()) == static_cast<ssize_t>(cookie.size());
    fchmod(fd, 0644);
    close(fd);
    return written ? path : "";
  }

  std::string authority_;
  std::string programCopy_;
};

TEST_P(ThreadLimit, OpenGlDrawsAndEndsOnSigterm) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  std::vector<std::string> launcher;
  Variables variables = kOpenGlDevice.variables;
  std::string program;
  if (geteuid() == 0) {
    launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    if (const std::string authority = AuthorityForNobody(); !authority.empty())
      variables.emplace("XAUTHORITY", authority);
    program = ProgramForNobody();
    ASSERT_FALSE(program.empty()) << "no copy of the program for nobody";
  }
  launcher.insert(launcher.end(), {"prlimit", "--nproc=" + std::to_string(GetParam())});
  // LeakSanitizer's check at the end needs a thread of its own.
  const char* asan = std::getenv("ASAN_OPTIONS");
  variables.emplace("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":detect_leaks=0");
  ASSERT_NO_FATAL_FAILURE(StartProgram(variables, launcher, program));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  EXPECT_TRUE(ShowsTestColour(window, 640, 480));
  EXPECT_TRUE(KeepsPresenting(Clock::now(), 2));
  const Ending ending = SignalAndWait(SIGTERM);
  RELIABILITY_FIGURE("RLIMIT_NPROC %d: ended %.3f s after SIGTERM", GetParam(), ending.seconds);
  EXPECT_TRUE(EndedWithZero(ending));
}

INSTANTIATE_TEST_SUITE_P(, ThreadLimit, ::testing::Values(1, 4, 8),
                         [](const auto& info) { return "Nproc" + std::to_string(info.param); });

// ---------------------------------------------------------------------------------------------
// SIGINT or SIGTERM while the "Error" box is up: the box goes, and the program ends as after the
// box, with 1. The box is brought up by a server the program cannot draw on at all: 8-bit
// pseudo-colour, no MIT-SHM, no GLX.

class SignalWhileErrorBox : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalWhileErrorBox, EndsWithOne) {
  ASSERT_NO_FATAL_FAILURE(
      StartServer({"-screen", "0", "1280x1024x8", "-extension", "MIT-SHM", "-extension", "GLX"}));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(e2e::WaitForViewable(x(), "Error", e2e::After(kWindowBound)).has_value())
      << "no error box; " << State();
  const Ending ending = SignalAndWait(GetParam());
  RELIABILITY_FIGURE("signal %d: ended %.3f s later", GetParam(), ending.seconds);
  ASSERT_TRUE(ending.status.has_value()) << "still running; " << State();
  EXPECT_TRUE(ending.status->exited && ending.status->code == 1) << ending.status->Describe();
  // The box went with it: nothing titled "Error" is left on the screen.
  const auto deadline = e2e::After(kExitBound);
  while (!e2e::FindByTitle(x(), "Error").empty() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(e2e::FindByTitle(x(), "Error").empty()) << "the box outlived the program";
}

INSTANTIATE_TEST_SUITE_P(, SignalWhileErrorBox, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "Term" : "Int");
                         });

}  // namespace
}  // namespace reliability
