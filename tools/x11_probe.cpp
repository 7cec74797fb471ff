// x11-probe: what the X server knows about a window.
//   x11-probe find TITLE [SECONDS]   prints the id of a viewable window titled TITLE, waiting for
//                                    it up to SECONDS (default 0); exit 1 when there is none
//   x11-probe describe WINDOW        prints its title, WM_CLASS, position, size and map state
//   x11-probe colour WINDOW RRGGBB   exit 0 when every pixel of the window is that colour, else
//                                    prints how many are not and the first of them; exit 1
//   x11-probe picture WINDOW [SECONDS]  prints what the window shows ("0000ff, 640x480"), once
//                                    it shows one colour to its edges or SECONDS (default 0) have
//                                    passed; exit 1 when its pixels cannot be read
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "x11_window.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: x11-probe find TITLE [SECONDS]\n"
               "       x11-probe describe WINDOW\n"
               "       x11-probe colour WINDOW RRGGBB\n"
               "       x11-probe picture WINDOW [SECONDS]\n");
  return 2;
}

int Find(Display* display, const std::string& title, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  const auto window = e2e::WaitForViewable(display, title, deadline);
  if (!window) {
    std::fprintf(stderr, "x11-probe: no viewable window titled \"%s\" after %g s\n", title.c_str(),
                 seconds);
    return 1;
  }
  std::printf("%s\n", e2e::FormatWindowId(*window).c_str());
  return 0;
}

int DescribeWindow(Display* display, Window window) {
  const auto info = e2e::Describe(display, window);
  if (!info) {
    std::fprintf(stderr, "x11-probe: no window %s\n", e2e::FormatWindowId(window).c_str());
    return 1;
  }
  std::printf("window %s\ntitle \"%s\"\nclass \"%s\", \"%s\"\nposition %d,%d\nsize %dx%d\n%s\n",
              e2e::FormatWindowId(window).c_str(), info->title.c_str(), info->resName.c_str(),
              info->resClass.c_str(), info->x, info->y, info->width, info->height,
              info->viewable ? "viewable" : "not viewable");
  return 0;
}

int Colour(Display* display, Window window, const std::string& colourText) {
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(colourText.c_str(), &end, 16);
  if (colourText.size() != 6 || *end != '\0') return Usage();
  const auto check = e2e::CheckColour(display, window, static_cast<std::uint32_t>(rgb));
  if (!check) {
    std::fprintf(stderr, "x11-probe: cannot read window %s (gone, or not viewable)\n",
                 e2e::FormatWindowId(window).c_str());
    return 1;
  }
  if (check->others != 0) {
    std::printf("%ld of %dx%d pixels are not %06lx; the first, at %d,%d, is %06x\n", check->others,
                check->width, check->height, rgb, check->firstX, check->firstY, check->firstColour);
    return 1;
  }
  std::printf("all %dx%d pixels are %06lx\n", check->width, check->height, rgb);
  return 0;
}

// One frame of one colour is what a program that clears and presents shows; a picture of more
// than one colour is reported as it is once the time is up (a program that draws more, or frames
// still arriving).
int ShowPicture(Display* display, Window window, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  for (;;) {
    const auto picture = e2e::ReadPicture(display, window);
    if (!picture) {
      std::fprintf(stderr, "x11-probe: cannot read window %s (gone, or not viewable)\n",
                   e2e::FormatWindowId(window).c_str());
      return 1;
    }
    if (picture->oneColour() || std::chrono::steady_clock::now() >= deadline) {
      std::printf("%s\n", e2e::DescribePicture(*picture).c_str());
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string verb = argv[1];
  e2e::XConnection x;
  if (!x.ok()) {
    std::fprintf(stderr, "x11-probe: cannot open display '%s'\n", XDisplayName(nullptr));
    return 2;
  }
  if (verb == "find" && argc <= 4)
    return Find(x.get(), argv[2], argc == 4 ? std::atof(argv[3]) : 0);
  const auto window = e2e::ParseWindowId(argv[2]);
  if (!window) return Usage();
  if (verb == "describe" && argc == 3) return DescribeWindow(x.get(), *window);
  if (verb == "colour" && argc == 4) return Colour(x.get(), *window, argv[3]);
  if (verb == "picture" && argc <= 4)
    return ShowPicture(x.get(), *window, argc == 4 ? std::atof(argv[3]) : 0);
  return Usage();
}
