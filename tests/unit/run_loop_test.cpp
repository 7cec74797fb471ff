// The run loop, in an executable of its own: here Application::Render is this file's, which notes
// each frame and the time it was given, in place of the renderer's (the frame time is a float the
// platform never sees).
#include <climits>
#include <vector>

#include "fake_test.h"

namespace {
std::vector<float> frames;  // elapsedSeconds of each Render, in order
}  // namespace

void Application::Render(float elapsedSeconds) {
  frames.push_back(elapsedSeconds);
  fake::Note("Render");
}

namespace unit {
namespace {

class RunLoopTest : public FakePlatformTest {
 protected:
  RunLoopTest() { frames.clear(); }

  // Runs the loop for `passes` passes that find the queue empty, then one that finds WM_QUIT.
  static void RunFramesThenQuit(std::size_t passes) {
    script().drains.assign(passes, {});
    script().drains.push_back({fake::Quit(0)});
    Application application{};
    application.Run();
  }
};

// Each pass reads the clock, then empties the queue (translating and dispatching every message as
// it was removed, asking for any message of any window and removing it), then draws.
TEST_F(RunLoopTest, ReadsClockThenHandlesEveryMessageThenDraws) {
  script().drains = {{{WM_KEYDOWN, VK_SPACE, 0x00390001}, {WM_MOUSEMOVE, 0, MAKELPARAM(5, 6)}},
                     {fake::Quit(0)}};
  Application application{};
  application.Run();

  EXPECT_EQ(log().Names(), (Names{kTicks, kTicks, kPeek, kTranslate, kDispatch, kPeek, kTranslate,
                                  kDispatch, kPeek, "Render", kTicks, kPeek}));
  const auto peeks = log().All<fake::PeekMessageACall>();
  for (const auto& peek : peeks) {
    EXPECT_NE(peek.record, nullptr);
    EXPECT_EQ(peek.window, nullptr);
    EXPECT_EQ(peek.filterMin, 0u);
    EXPECT_EQ(peek.filterMax, 0u);
    EXPECT_EQ(peek.removeMessage, static_cast<UINT>(PM_REMOVE));
  }
  const auto translated = log().All<fake::TranslateMessageCall>();
  const auto dispatched = log().All<fake::DispatchMessageACall>();
  ASSERT_EQ(translated.size(), 2u);
  ASSERT_EQ(dispatched.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    for (const MSG& handled : {translated[i].message, dispatched[i].message}) {
      EXPECT_EQ(handled.hwnd, peeks[i].message.hwnd);
      EXPECT_EQ(handled.message, peeks[i].message.message);
      EXPECT_EQ(handled.wParam, peeks[i].message.wParam);
      EXPECT_EQ(handled.lParam, peeks[i].message.lParam);
    }
  }
}

// Removing WM_QUIT ends the loop at once: it is not handled, nothing more is removed, and no
// frame follows in that pass, whatever exit code it carries and wherever it lies in the queue.
struct QuitRow {
  const char* name;
  std::vector<fake::Drain> drains;
  std::size_t frames;
};

class QuitTest : public RunLoopTest, public ::testing::WithParamInterface<QuitRow> {};

TEST_P(QuitTest, EndsTheLoopBeforeThatPassFrame) {
  script().drains = GetParam().drains;
  Application application{};
  application.Run();

  EXPECT_EQ(frames.size(), GetParam().frames);
  const auto peeks = log().All<fake::PeekMessageACall>();
  ASSERT_FALSE(peeks.empty());
  EXPECT_EQ(peeks.back().message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(log().Names().back(), kPeek) << "nothing after removing WM_QUIT";
}

const fake::Message kKey{WM_KEYDOWN, 'A', 0x001E0001};

INSTANTIATE_TEST_SUITE_P(Quits, QuitTest,
                         ::testing::Values(QuitRow{"first_drain", {{fake::Quit(0)}}, 0},
                                           QuitRow{"after_a_message", {{kKey, fake::Quit(0)}}, 0},
                                           QuitRow{"before_a_message", {{fake::Quit(0), kKey}}, 0},
                                           QuitRow{"third_drain", {{}, {kKey}, {fake::Quit(0)}}, 2},
                                           QuitRow{"code_1", {{}, {fake::Quit(1)}}, 1},
                                           QuitRow{"code_minus_1", {{}, {fake::Quit(-1)}}, 1},
                                           QuitRow{"code_max", {{}, {fake::Quit(INT_MAX)}}, 1},
                                           QuitRow{"code_min", {{}, {fake::Quit(INT_MIN)}}, 1}),
                         RowName{});

// The frame time is the tick count's step from one pass's start to the next (the first from the
// reading on entry), taken modulo 2^32 and read as signed milliseconds.
struct ElapsedRow {
  const char* name;
  std::vector<DWORD> ticks;  // on entry, then one per pass
  std::vector<float> seconds;
};

class ElapsedTest : public RunLoopTest, public ::testing::WithParamInterface<ElapsedRow> {};

TEST_P(ElapsedTest, SecondsBetweenPassStarts) {
  script().ticks = GetParam().ticks;
  RunFramesThenQuit(GetParam().seconds.size());

  ASSERT_EQ(frames.size(), GetParam().seconds.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    EXPECT_FLOAT_EQ(frames[i], GetParam().seconds[i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, ElapsedTest,
    ::testing::Values(
        ElapsedRow{"equal_ticks", {7000, 7000, 7000, 7000}, {0.0f, 0.0f, 0.0f}},
        ElapsedRow{"first_from_entry_reading", {100000, 100030, 100046}, {0.030f, 0.016f}},
        ElapsedRow{"ordinary", {1000, 1000, 1016, 1033, 6033}, {0.0f, 0.016f, 0.017f, 5.0f}},
        ElapsedRow{"across_wrap", {0xFFFFFF00u, 0xFFFFFF00u, 0x00000010u}, {0.0f, 0.272f}},
        ElapsedRow{"at_wrap", {0xFFFFFFFFu, 0x00000000u}, {0.001f}},
        // Not something the clock does; it shows the step is read as signed.
        ElapsedRow{"behind_last_reading", {2000, 1990}, {-0.010f}}),
    RowName{});

}  // namespace
}  // namespace unit
