/*
 * Runs one program under test on an X server of its own and judges it from outside: by the colour
 * its window shows, the fps lines it prints and how it ends. StartServer comes before whatever
 * uses the display or the test's own connection, such as the window search and the close request.
 * StartProgram then creates the child and the fps log that the later waits read. Failed checks
 * carry State(), so that the program's output appears beside the reason.
 */
#include "program_fixture.h"

#include "window_checks.h"

#include <signal.h>

#include <thread>

namespace reliability {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

void ProgramTest::StartServer(const std::vector<std::string>& arguments) {
  server_ = std::make_unique<e2e::Xvfb>(arguments, scratch_.Path("xvfb.log"));
  // A failed ASSERT returns from this function only; the caller goes on unless it checks for fatal
  // failures itself.
  ASSERT_TRUE(server_->ok()) << server_->error();
  x_ = std::make_unique<e2e::XConnection>(server_->display().c_str());
  ASSERT_TRUE(x_->ok()) << "cannot connect to " << server_->display();
}

void ProgramTest::StartWindowManager() {
  windowManager_ = std::make_unique<WindowManager>(server_->display(), scratch_);
  ASSERT_TRUE(windowManager_->ok()) << windowManager_->error();
}

void ProgramTest::StartProgram(Variables variables, const std::vector<std::string>& launcher,
                               const std::string& program) {
  // emplace leaves an existing entry alone, so a DISPLAY or WINPORT_FPS that the caller passes
  // wins over these.
  if (server_) variables.emplace("DISPLAY", server_->display());
  variables.emplace("WINPORT_FPS", "1");
  // The launcher's words come first, so it is what gets run and the program becomes its argument;
  // with an empty launcher the program itself is argv[0].
  std::vector<std::string> argv = launcher;
  argv.push_back(program.empty() ? BuiltProgram() : program);
  // Room for six hex digits and the terminator: 0x00ff10 becomes "00ff10", its leading zeros kept.
  char colour[8];
  std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(kTestColour));
  argv.push_back(colour);
  program_ = std::make_unique<e2e::ChildProcess>(argv, e2e::Environment(variables),
                                                 scratch_.Path("program.log"));
  ASSERT_TRUE(program_->started()) << program_->error();
  fps_ = std::make_unique<FpsLog>(*program_);
}

std::string ProgramTest::BuiltProgram() {
  return RELIABILITY_TEST_PROGRAM;
}

std::string ProgramTest::State() {
  // A program that was never started also reads as "ended".
  std::string state = program_ && program_->Running() ? "still running" : "ended";
  return "program " + state + "; its output:\n" + Output();
}

Window ProgramTest::WaitForWindow(Seconds bound) {
  return e2e::WaitForWindow(x(), kTitle, bound, *program_);
}

::testing::AssertionResult ProgramTest::ShowsTestColour(Window window, int width, int height,
                                                        Seconds bound) {
  ::testing::AssertionResult result =
      e2e::ShowsColour(x(), window, kTestColour, width, height, bound);
  if (!result) result << "; " << State();
  return result;
}

::testing::AssertionResult ProgramTest::FpsLinesCome(Clock::time_point since, std::size_t count,
                                                     bool positiveOnly, Seconds bound) {
  const auto deadline = e2e::After(bound);
  for (;;) {
    fps_->Poll();
    // Counted before the check that the program runs, so that lines from one that has just ended
    // still count.
    if (fps_->CountSince(since, positiveOnly) >= count) return ::testing::AssertionSuccess();
    if (!program_->Running() || Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  // Brings the figures in the message up to date.
  fps_->Poll();
  return ::testing::AssertionFailure()
         << fps_->CountSince(since, positiveOnly) << " of " << count << " fps lines"
         << (positiveOnly ? " with N > 0" : "") << " within " << bound.count()
         << " s (values: " << fps_->ValuesSince(since) << "); " << State();
}

Ending ProgramTest::CloseAndWait(Window window, Seconds bound) {
  // Taken before the request, so the time spent sending it counts towards both the bound and the
  // reported seconds.
  const auto start = Clock::now();
  Ending ending;
  if (!e2e::SendCloseRequest(x(), window)) {
    ADD_FAILURE() << "the close request could not be sent (window gone); " << State();
  }
  // Waits even if the request failed, since ADD_FAILURE does not return. An empty status means the
  // program outlived the bound.
  ending.status = program_->WaitUntil(start + std::chrono::duration_cast<Clock::duration>(bound));
  ending.seconds = SecondsSince(start);
  return ending;
}

Ending ProgramTest::SignalAndWait(int signal, Seconds bound) {
  const auto start = Clock::now();
  Ending ending;
  program_->Signal(signal);
  ending.status = program_->WaitUntil(start + std::chrono::duration_cast<Clock::duration>(bound));
  ending.seconds = SecondsSince(start);
  return ending;
}

::testing::AssertionResult ProgramTest::EndedWithZero(const Ending& ending) {
  if (!ending.status) {
    return ::testing::AssertionFailure()
           << "still running " << ending.seconds << " s after being asked to end; " << State();
  }
  // An exit code counts only for a normal exit, so death by a signal fails here whatever the code
  // holds.
  if (!ending.status->exited || ending.status->code != 0) {
    return ::testing::AssertionFailure() << ending.status->Describe() << "; its output:\n"
                                         << Output();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace reliability
