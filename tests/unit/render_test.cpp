// A frame: clear the bound view to the program's colour (opaque black, as tests/support/program.h
// has it), present without waiting; nothing else, whatever the frame time and whatever the last
// Present answered.
#include <cmath>
#include <cstdio>
#include <vector>

#include "fake_test.h"
#include "tests/support/program.h"

namespace unit {
namespace {

// "0000ff" for a clear colour's red, green and blue, as UNORM stores them.
std::string Hex(const std::array<FLOAT, 4>& colour) {
  // Clamping comes before scaling, so a channel outside 0 to 1 still prints as two digits: 1.5
  // gives ff and -0.2 gives 00. In between it rounds to nearest: 0.5 becomes 127.5, then 128,
  // printed as 80. A NaN also ends as 00, since fmax returns its other argument.
  const auto channel = [](FLOAT value) {
    return static_cast<unsigned>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
  };
  // Six hex digits and the terminator take seven bytes; the clamp above keeps each channel to two
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", channel(colour[0]), channel(colour[1]),
                channel(colour[2]));
  return text;
}

void ExpectTheProgramsFrame(const fake::ClearRenderTargetViewCall& clear,
                            const fake::PresentCall& present) {
  EXPECT_EQ(clear.view, fake::RenderTargetView());
  // Packed as 0xRRGGBB with no alpha, which is expected to be 1. For instance 0x336699 would
  // unpack to 0.2, 0.4, 0.6.
  const std::uint32_t rgb = program::kClearColour;
  const std::array<FLOAT, 4> expected = {static_cast<FLOAT>((rgb >> 16) & 0xff) / 255.0f,
                                         static_cast<FLOAT>((rgb >> 8) & 0xff) / 255.0f,
                                         static_cast<FLOAT>(rgb & 0xff) / 255.0f, 1.0f};
  // Half a step of 1/255 is the tolerance, so float rounding passes but a neighbouring 8-bit value
  // does not. The four channels are folded into one flag so that a mismatch gives one message with
  // both whole colours; a NaN channel compares false and fails.
  bool same = true;
  for (std::size_t i = 0; i < 4; ++i)
    same = same && std::fabs(clear.color[i] - expected[i]) < 0.5f / 255.0f;
  EXPECT_TRUE(same) << "the program clears to " << Hex(clear.color) << " (alpha " << clear.color[3]
                    << "), expected " << Hex(expected) << " (the program sets it in "
                    << program::kClearColourSetIn << "; its tests read it from "
                    << program::kClearColourExpectedIn << ")";
  EXPECT_EQ(present.syncInterval, 0u);
  EXPECT_EQ(present.flags, 0u);
}

struct ElapsedRow {
  const char* name;
  float elapsedSeconds;
};

class RenderTest : public FakePlatformTest, public ::testing::WithParamInterface<ElapsedRow> {};

TEST_P(RenderTest, ClearsToItsColourThenPresentsAtOnce) {
  // The log comes back emptied, so the names compared below are those of Render alone.
  Application application = StartedApplication();

  application.Render(GetParam().elapsedSeconds);

  EXPECT_EQ(log().Names(), (Names{kClear, kPresent}));
  const auto clears = log().All<fake::ClearRenderTargetViewCall>();
  const auto presents = log().All<fake::PresentCall>();
  // These stop the test on a wrong count, because the elements are indexed next.
  ASSERT_EQ(clears.size(), 1u);
  ASSERT_EQ(presents.size(), 1u);
  ExpectTheProgramsFrame(clears[0], presents[0]);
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
    // Adds the frame's index to failures raised inside the shared helper, which would otherwise
    // look alike for all three frames.
    SCOPED_TRACE(frame);
    ExpectTheProgramsFrame(clears[frame], presents[frame]);
  }
  // RunWinMain's log still holds the start-up calls, so a count of 1 means no frame bound the view
  // again.
  EXPECT_EQ(Count(kSetTargets), 1) << "bound once, before the loop";
  EXPECT_EQ(Count(kSetViewports), 1) << "set once, before the loop";
}

// DXGI_STATUS_OCCLUDED is a success code other than S_OK, so the rows cover plain success,
// qualified success and failure.
INSTANTIATE_TEST_SUITE_P(Results, PresentResultTest,
                         ::testing::Values(PresentRow{"ok", S_OK},
                                           PresentRow{"occluded", DXGI_STATUS_OCCLUDED},
                                           PresentRow{"invalid_call", DXGI_ERROR_INVALID_CALL},
                                           PresentRow{"failed", E_FAIL}),
                         RowName{});

}  // namespace
}  // namespace unit
