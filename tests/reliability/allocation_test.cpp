// Memory running out, dealt by a preloaded allocator (failing_malloc.cpp): one allocation failing
// at any point of start-up, and every allocation failing for a second while frames are presented.
// Whatever fails, the program ends as one that cannot go on does, or goes on as if nothing had
// happened: never a signal, never a wait without end. Each run has an X server of its own and a
// bound on every wait; the outcome asserted is the exit code or signal, the time to end, and what
// the program said.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_fixture.h"
#include "window_checks.h"

namespace reliability {
namespace {

// The sanitizers' runtime checks that it comes first among the libraries; the preloaded one is
// put before it, which is harmless here (it is not instrumented).
Variables WithFailingAllocator(Variables variables) {
  variables.emplace("LD_PRELOAD", RELIABILITY_FAILING_MALLOC_LIBRARY);
  const char* asan = std::getenv("ASAN_OPTIONS");
  variables.emplace("ASAN_OPTIONS",
                    std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  return variables;
}

bool SaysMemoryRanOut(std::string output) {
  std::transform(output.begin(), output.end(), output.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return output.find("out of memory") != std::string::npos;
}

// How one run with a failing allocation ended, as a user would see it.
struct Outcome {
  enum Kind { kClosedWithZero, kEndedWithOne, kErrorBoxThenOne, kOther } kind = kOther;
  std::string detail;  // for kOther: what went wrong
  double seconds = 0;  // from the start to its end
};

// The marks the allocator logs ("<call> <allocations before it>"), in the order they came.
using Marks = std::vector<std::pair<std::string, long>>;

Marks ReadMarks(const std::string& path) {
  Marks marks;
  std::istringstream lines(e2e::ReadFile(path));
  std::string name;
  long count = 0;
  while (lines >> name >> count) marks.emplace_back(name, count);
  return marks;
}

// The allocations of one phase of start-up: [from, to], every `stride`th of them.
struct Range {
  long from = 0;
  long to = 0;
  long stride = 1;
};

// A phase, as the marks of an undisturbed run bound it: from the `fromIndex`th mark named `from`
// (0 for the process's start) to the `toIndex`th named `to`.
struct Phase {
  const char* name;
  const char* from;  // nullptr: the process's first allocation
  int fromIndex;
  const char* to;
  int toIndex;
  // How many allocations of the phase are failed at most: a long phase is sampled evenly.
  long most;
};
void PrintTo(const Phase& phase, std::ostream* out) {
  *out << phase.name;
}

std::optional<long> FindMark(const Marks& marks, const char* name, int index) {
  int seen = 0;
  for (const auto& [mark, count] : marks) {
    if (mark == name && seen++ == index) return count;
  }
  return std::nullopt;
}

// One run of the program on a server of its own, through the reliability fixture.
class OneRun : public ProgramTest {
 public:
  void TestBody() override {}

  // Runs the program on a server of its own with `variables`, and ends it as its state asks:
  // presenting, a close request (then 0 is expected); the error box up, SIGTERM (then 1, as
  // after the box); ended by itself, 1 with a line saying memory ran out or the box's text.
  Outcome Run(const Variables& variables, const std::string& allocationLog = {}) {
    Outcome outcome;
    StartServer();
    if (::testing::Test::HasFatalFailure()) return outcome;
    StartProgram(variables);
    if (::testing::Test::HasFatalFailure()) return outcome;
    const auto start = Clock::now();
    const auto seconds = [&] {
      return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto deadline = e2e::After(kWindowBound);
    for (;;) {
      if (const auto status = program_->WaitUntil(Clock::now()); status.has_value()) {
        outcome.seconds = seconds();
        const std::string output = Output();
        const bool said =
            SaysMemoryRanOut(output) ||
            output.find("Error: Failed to create device and swap chain.") != std::string::npos;
        if (status->exited && status->code == 1 && said) {
          outcome.kind = Outcome::kEndedWithOne;
        } else {
          outcome.detail = status->Describe() + (said ? "" : ", saying nothing of memory");
        }
        break;
      }
      if (!e2e::FindByTitle(x(), "Error").empty()) {
        const Ending ending = SignalAndWait(SIGTERM);
        outcome.seconds = seconds();
        if (ending.status && ending.status->exited && ending.status->code == 1) {
          outcome.kind = Outcome::kErrorBoxThenOne;
        } else {
          outcome.detail = "the error box up, then " +
                           (ending.status ? ending.status->Describe() : "still running");
        }
        break;
      }
      const std::vector<Window> windows = e2e::FindByTitle(x(), kTitle);
      if (!windows.empty() && Output().find("first present:") != std::string::npos) {
        const Ending ending = CloseAndWait(windows.front());
        outcome.seconds = seconds();
        if (ending.status && ending.status->exited && ending.status->code == 0) {
          outcome.kind = Outcome::kClosedWithZero;
        } else if (ending.status && ending.status->exited && ending.status->code == 1 &&
                   SaysMemoryRanOut(Output())) {
          // The allocation failed at the first frames: it ended as at start-up.
          outcome.kind = Outcome::kEndedWithOne;
        } else {
          outcome.detail = "presenting, then on a close request " +
                           (ending.status ? ending.status->Describe() : "still running");
        }
        break;
      }
      if (Clock::now() >= deadline) {
        outcome.seconds = seconds();
        outcome.detail = "neither a window presenting, nor the error box, nor an end within " +
                         std::to_string(static_cast<int>(kWindowBound.count())) + " s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (outcome.kind == Outcome::kOther) {
      outcome.detail += "; its output:\n" + Output();
      if (!allocationLog.empty())
        outcome.detail += "allocator's log:\n" + e2e::ReadFile(allocationLog);
    }
    return outcome;
  }
};

class AllocationFails : public ::testing::TestWithParam<Phase> {
 protected:
  static Outcome RunOnce(const Variables& variables, const std::string& allocationLog = {}) {
    OneRun run;
    return run.Run(variables, allocationLog);
  }

  e2e::ScratchDirectory scratch_;
};

TEST_P(AllocationFails, AtAnyPointOfThePhase) {
#ifdef RELIABILITY_SANITIZED
  GTEST_SKIP() << "AddressSanitizer's allocator is not the C library's, which the shim fails";
#endif
  const Phase& phase = GetParam();
  // Where the phase lies in this build with these libraries: one run that fails nothing.
  const std::string marksPath = scratch_.Path("marks.log");
  const Outcome undisturbed =
      RunOnce(WithFailingAllocator({{"RELIABILITY_ALLOCATION_LOG", marksPath}}));
  ASSERT_EQ(undisturbed.kind, Outcome::kClosedWithZero) << undisturbed.detail;
  const Marks marks = ReadMarks(marksPath);
  const std::optional<long> from =
      phase.from == nullptr ? std::optional<long>(1) : FindMark(marks, phase.from, phase.fromIndex);
  const std::optional<long> to = FindMark(marks, phase.to, phase.toIndex);
  ASSERT_TRUE(from.has_value() && to.has_value() && *from <= *to)
      << "the phase's marks are not where they were; the allocator's log:\n"
      << e2e::ReadFile(marksPath);
  const long length = *to - *from + 1;
  const Range range{*from, *to, (length + phase.most - 1) / phase.most};

  int closed = 0;
  int endedWithOne = 0;
  int boxes = 0;
  double slowest = 0;
  for (long n = range.from; n <= range.to; n += range.stride) {
    const std::string log = scratch_.Path("failed-" + std::to_string(n) + ".log");
    const Outcome outcome =
        RunOnce(WithFailingAllocator({{"RELIABILITY_FAIL_ALLOCATION", std::to_string(n)},
                                      {"RELIABILITY_ALLOCATION_LOG", log}}),
                log);
    slowest = std::max(slowest, outcome.seconds);
    switch (outcome.kind) {
      case Outcome::kClosedWithZero:
        ++closed;
        break;
      case Outcome::kEndedWithOne:
        ++endedWithOne;
        break;
      case Outcome::kErrorBoxThenOne:
        ++boxes;
        break;
      case Outcome::kOther:
        ADD_FAILURE() << "allocation " << n << " failing: " << outcome.detail;
        break;
    }
    if (HasFatalFailure()) return;
  }
  RELIABILITY_FIGURE(
      "%s: allocations %ld to %ld, every %ld: %d closed with 0, %d ended with 1 "
      "saying so, %d the error box; slowest %.2f s",
      phase.name, range.from, range.to, range.stride, closed, endedWithOne, boxes, slowest);
}

// Every allocation of a phase, or of SDL's long video start (13,000 allocations, mostly D-Bus's and
// the input method's) an even sample, so that a case stays within its time on a loaded machine: a
// run takes up to a second (its own server, the program, its end), five past a deadline.
constexpr long kEvery = 1000;
constexpr long kSampled = 30;

// Start-up of the reference device through MIT-SHM, as the calls of winport's that open each phase
// bound it: the program's own start and RegisterClassExA, the witness connection, SDL's hints,
// SDL's video start (its connections each in full, the rest sampled), the window, the MIT-SHM
// surface's own connection, and the device up to its first frame.
INSTANTIATE_TEST_SUITE_P(
    , AllocationFails,
    ::testing::Values(
        Phase{"ProgramStart", nullptr, 0, "xcb_connect", 0, kEvery},
        Phase{"WitnessConnection", "xcb_connect", 0, "xcb_connect.done", 0, kEvery},
        Phase{"SdlHints", "xcb_connect.done", 0, "SDL_InitSubSystem", 0, kEvery},
        Phase{"SdlFirstConnection", "XOpenDisplay", 0, "XOpenDisplay.done", 0, kEvery},
        Phase{"SdlSecondConnection", "XOpenDisplay", 1, "XOpenDisplay.done", 1, kEvery},
        Phase{"SdlVideoStart", "XOpenDisplay.done", 1, "SDL_InitSubSystem.done", 0, kSampled},
        Phase{"Window", "SDL_InitSubSystem.done", 0, "SDL_CreateWindow.done", 0, kEvery},
        Phase{"SurfaceConnection", "XOpenDisplay", 2, "XOpenDisplay.done", 2, kEvery},
        Phase{"Device", "XOpenDisplay.done", 2, "XShmPutImage", 0, 80}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Every allocation fails for a second while frames are presented. libxcb, which allocates for each
// event it reads, closes the connection then: the program ends with 1 and a line that says memory
// ran out (not that the server went away, which it did not); or, on a way to the screen that
// needs no allocation in that second, it goes on and a close ends it with 0.

class AllocationsFailForASecond : public ProgramTest,
                                  public ::testing::WithParamInterface<Device> {};

TEST_P(AllocationsFailForASecond, WhilePresenting) {
#ifdef RELIABILITY_SANITIZED
  GTEST_SKIP() << "AddressSanitizer's allocator is not the C library's, which the shim fails";
#endif
  ASSERT_NO_FATAL_FAILURE(StartServer());
  Variables variables = GetParam().variables;
  variables.emplace("RELIABILITY_FAIL_ALL_MS", "1000");
  ASSERT_NO_FATAL_FAILURE(StartProgram(WithFailingAllocator(variables)));
  const Window window = WaitForWindow();
  ASSERT_NE(window, None);
  ASSERT_TRUE(ShowsTestColour(window));
  const auto start = Clock::now();
  program_->Signal(SIGUSR1);
  // The second, then the usual bound for ending.
  const auto status = program_->WaitUntil(
      start + std::chrono::duration_cast<Clock::duration>(Seconds(1) + kExitBound));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!status.has_value()) {
    // Still running: it must still present, and close as usual.
    ASSERT_TRUE(KeepsPresenting(Clock::now(), 1)) << "went on without presenting";
    const Ending ending = CloseAndWait(window);
    RELIABILITY_FIGURE("%s: went on presenting; ended %.3f s after the close request",
                       GetParam().name, ending.seconds);
    EXPECT_TRUE(EndedWithZero(ending));
    return;
  }
  RELIABILITY_FIGURE("%s: ended %.3f s after allocations began to fail", GetParam().name, seconds);
  const std::string output = Output();
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe() << "; " << output;
  EXPECT_TRUE(SaysMemoryRanOut(output)) << output;
  EXPECT_EQ(output.find("connection to the X server was lost"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(, AllocationsFailForASecond,
                         ::testing::Values(kReferenceDevice, kOpenGlDevice),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
