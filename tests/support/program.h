// What the program (app/, render/) shows, as its own tests expect it: read from here by the
// end-to-end and Wayland tests of d3d10-tutorial, and by nothing that tests winport (those run
// tests/support/test_program.cpp, which draws what each test asks for).
#pragma once

#include <cstdint>

namespace program {

constexpr const char* kTitle = "Varnholt Direct3D 10 Tutorial";
constexpr const char* kWindowClass = "BRELM";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The colour every frame is cleared to, 0xRRGGBB. The program sets it in Application::Render;
// when that changes, this changes with it, and until then only the tests of the program's frames
// fail, at once, each naming both colours and this place.
constexpr std::uint32_t kClearColour = 0x000000;
constexpr const char* kClearColourSetIn = "render/render.cpp (Application::Render)";
constexpr const char* kClearColourExpectedIn = "tests/support/program.h (program::kClearColour)";

}  // namespace program
