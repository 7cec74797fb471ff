// A frame: clear the bound view to opaque black, present without waiting; nothing else, whatever
// the frame time and whatever the last Present answered.
#include <vector>

#include "fake_test.h"

namespace unit {
namespace {

void ExpectBlackFrame(const fake::ClearRenderTargetViewCall& clear,
                      const fake::PresentCall& present) {
  EXPECT_EQ(clear.view, fake::RenderTargetView());
  EXPECT_EQ(clear.color, (std::array<FLOAT, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(present.syncInterval, 0u);
  EXPECT_EQ(present.flags, 0u);
}

struct ElapsedRow {
  const char* name;
  float elapsedSeconds;
};

class RenderTest : public FakePlatformTest, public ::testing::WithParamInterface<ElapsedRow> {};

TEST_P(RenderTest, ClearsToOpaqueBlackThenPresentsAtOnce) {
  Application application = StartedApplication();

  application.Render(GetParam().elapsedSeconds);

  EXPECT_EQ(log().Names(), (Names{kClear, kPresent}));
  const auto clears = log().All<fake::ClearRenderTargetViewCall>();
  const auto presents = log().All<fake::PresentCall>();
  ASSERT_EQ(clears.size(), 1u);
  ASSERT_EQ(presents.size(), 1u);
  ExpectBlackFrame(clears[0], presents[0]);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, RenderTest,
                         ::testing::Values(ElapsedRow{"zero", 0.0f}, ElapsedRow{"frame", 0.016f},
                                           ElapsedRow{"seconds", 5.0f}),
                         RowName{});

struct PresentRow {
  const char* name;
  HRESULT result;
};

class PresentResultTest : public FakePlatformTest,
                          public ::testing::WithParamInterface<PresentRow> {};

// The loop draws the next frame the same way whatever Present answered; here the window is
// closed as the third frame is presented.
TEST_P(PresentResultTest, NextFrameIsTheSame) {
  script().present = {GetParam().result, GetParam().result, GetParam().result};
  fake::QuitAfterPresents(3);

  EXPECT_EQ(RunWinMain(), 0);

  const auto clears = log().All<fake::ClearRenderTargetViewCall>();
  const auto presents = log().All<fake::PresentCall>();
  ASSERT_EQ(clears.size(), 3u);
  ASSERT_EQ(presents.size(), 3u);
  for (std::size_t frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    ExpectBlackFrame(clears[frame], presents[frame]);
  }
  EXPECT_EQ(Count(kSetTargets), 1) << "bound once, before the loop";
  EXPECT_EQ(Count(kSetViewports), 1) << "set once, before the loop";
}

INSTANTIATE_TEST_SUITE_P(Results, PresentResultTest,
                         ::testing::Values(PresentRow{"ok", S_OK},
                                           PresentRow{"occluded", DXGI_STATUS_OCCLUDED},
                                           PresentRow{"invalid_call", DXGI_ERROR_INVALID_CALL},
                                           PresentRow{"failed", E_FAIL}),
                         RowName{});

}  // namespace
}  // namespace unit
