#include "weston_session.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace wayland_test {
namespace {

constexpr const char* kSocket = "wayland-test";
constexpr int kOutputWidth = 1024;
constexpr int kOutputHeight = 768;
constexpr int kCursorRoom = 64;  // a pointer image reaches less far from its hot spot
constexpr e2e::Seconds kStartBound{30};
constexpr e2e::Seconds kQueryBound{10};

// A white desktop with no panel, no animations and no idle fade: whatever is black on the output
// is the program's.
constexpr const char* kConfig =
    "[core]\n"
    "idle-time=0\n"
    "[shell]\n"
    "background-color=0xffffffff\n"
    "panel-position=none\n"
    "locking=false\n"
    "animation=none\n"
    "close-animation=none\n"
    "startup-animation=none\n"
    "focus-animation=none\n"
    // The tests' keys are pressed and let go at once; on a loaded machine the client may still
    // take them apart by more than the repeat delay and repeat the key (SDL repeats on the
    // client's side), so repeating is off (a rate of 0).
    "[keyboard]\n"
    "repeat-rate=0\n";

// "position: (209, 287) -> (849, 767)"
bool ParsePosition(const std::string& line, ToplevelView* view) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const auto at = line.find("position:");
  if (at == std::string::npos ||
      std::sscanf(line.c_str() + at, "position: (%d, %d) -> (%d, %d)", &x0, &y0, &x1, &y1) != 4) {
    return false;
  }
  view->x = x0;
  view->y = y0;
  view->width = x1 - x0;
  view->height = y1 - y0;
  return true;
}

}  // namespace

WestonSession::WestonSession(const e2e::ScratchDirectory& scratch)
    : scratch_(scratch), runtimeDirectory_(scratch.Path("runtime")) {
  xvfb_ = std::make_unique<e2e::Xvfb>(std::vector<std::string>{}, scratch_.Path("xvfb.log"));
  if (!xvfb_->ok()) {
    error_ = xvfb_->error();
    return;
  }
  x_ = std::make_unique<e2e::XConnection>(xvfb_->display().c_str());
  if (!x_->ok()) {
    error_ = "cannot connect to " + xvfb_->display();
    return;
  }
  std::ofstream(scratch_.Path("weston.ini")) << kConfig;
  // weston wants its runtime directory private (mode 0700), as mkdtemp makes it.
  std::filesystem::create_directory(runtimeDirectory_);
  std::filesystem::permissions(runtimeDirectory_, std::filesystem::perms::owner_all);
  weston_ = std::make_unique<e2e::ChildProcess>(
      std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman",
                               "--width=" + std::to_string(kOutputWidth),
                               "--height=" + std::to_string(kOutputHeight),
                               std::string("--socket=") + kSocket, "--idle-time=0", "--debug",
                               "--config=" + scratch_.Path("weston.ini")},
      e2e::Environment({{"DISPLAY", xvfb_->display()},
                        {"XDG_RUNTIME_DIR", runtimeDirectory_},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"WAYLAND_SOCKET", std::nullopt}}),
      scratch_.Path("weston.log"));
  if (!weston_->started()) {
    error_ = weston_->error();
    return;
  }
  if (!WaitUntilReady()) {
    error_ += "; weston's log:\n" + weston_->Output();
  }
}

WestonSession::~WestonSession() = default;

// Ready when weston's output window is on the Xvfb and shows the white background: then the
// shell runs and anything drawn later is on top of it.
bool WestonSession::WaitUntilReady() {
  const auto deadline = e2e::After(kStartBound);
  for (;;) {
    if (!weston_->Running()) {
      error_ = "weston ended";
      return false;
    }
    if (output_ == 0) {
      const auto windows = e2e::FindByTitle(x_->get(), "Weston Compositor - screen0");
      if (!windows.empty()) output_ = windows.front();
    }
    if (output_ != 0) {
      // weston draws its pointer from the start, at the output's centre until it moves. Moved to
      // the top left corner it covers only that corner: the rest must be white.
      MovePointer(0, 0);
      const auto right =
          CheckOutput(0xffffff, kCursorRoom, 0, kOutputWidth - kCursorRoom, kOutputHeight);
      const auto below =
          CheckOutput(0xffffff, 0, kCursorRoom, kCursorRoom, kOutputHeight - kCursorRoom);
      if (right && right->others == 0 && below && below->others == 0) return true;
    }
    if (e2e::Clock::now() >= deadline) {
      error_ = "weston did not show its white desktop within " +
               std::to_string(static_cast<int>(kStartBound.count())) + " s";
      const auto check = CheckOutput(0xffffff, 0, 0, kOutputWidth, kOutputHeight);
      if (check) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06x", check->firstColour);
        error_ += " (" + std::to_string(check->others) + " other pixels, the first at " +
                  std::to_string(check->firstX) + "," + std::to_string(check->firstY) + ": " +
                  colour + ")";
      } else {
        error_ += output_ == 0 ? " (no output window)" : " (its output cannot be read)";
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::vector<std::string> WestonSession::ProgramEnvironment(
    std::map<std::string, std::optional<std::string>> changes) const {
  changes.emplace("DISPLAY", std::nullopt);
  changes.emplace("WAYLAND_DISPLAY", kSocket);
  changes.emplace("XDG_RUNTIME_DIR", runtimeDirectory_);
  return e2e::Environment(changes);
}

std::optional<ToplevelView> WestonSession::FindToplevel(const std::string& title) {
  const std::string path = scratch_.Path("scene-graph.txt");
  const auto status =
      e2e::RunToEnd({"weston-debug", "scene-graph"}, ProgramEnvironment(), path, kQueryBound);
  if (!status || !status->exited || status->code != 0) return std::nullopt;
  // "View 0 (role xdg_toplevel, PID 1, surface ID 29, top-level window 'T' of BRELM, 0x...):"
  // then indented lines about that view, up to the next "View" or "Layer".
  std::istringstream lines(e2e::ReadFile(path));
  std::string line;
  const std::string marker = "top-level window '" + title + "'";
  std::optional<ToplevelView> found;
  while (std::getline(lines, line)) {
    const auto trimmed = line.substr(line.find_first_not_of(" \t") == std::string::npos
                                         ? line.size()
                                         : line.find_first_not_of(" \t"));
    if (trimmed.rfind("View ", 0) == 0 || trimmed.rfind("Layer ", 0) == 0) {
      if (found) break;
      const auto at = line.find(marker);
      if (at == std::string::npos) continue;
      found = ToplevelView{};
      found->title = title;
      const std::string rest = line.substr(at + marker.size());
      if (rest.rfind(" of ", 0) == 0) {
        const auto end = rest.find(", 0x");
        found->appId = rest.substr(4, end == std::string::npos ? std::string::npos : end - 4);
      }
      continue;
    }
    if (!found) continue;
    if (trimmed.rfind("position:", 0) == 0) ParsePosition(trimmed, &*found);
    if (trimmed == "SHM buffer") found->shmBuffer = true;
  }
  return found;
}

std::optional<e2e::ColourCheck> WestonSession::CheckOutput(std::uint32_t rgb, int x, int y,
                                                           int width, int height) {
  if (output_ == 0) return std::nullopt;
  return e2e::CheckColour(x_->get(), output_, rgb, x, y, width, height);
}

bool WestonSession::MovePointer(int x, int y) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (output_ == 0 || !XTestQueryExtension(x_->get(), &event, &error, &major, &minor)) {
    return false;
  }
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(x_->get(), output_, x_->root(), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(x_->get(), -1, rootX, rootY, CurrentTime);
  XSync(x_->get(), False);
  return true;
}

bool WestonSession::MovePointerOffOutput() {
  int event = 0, error = 0, major = 0, minor = 0;
  if (output_ == 0 || !XTestQueryExtension(x_->get(), &event, &error, &major, &minor)) {
    return false;
  }
  // The Xvfb's screen is larger than the output window at its corner: its far corner is outside.
  Screen* screen = DefaultScreenOfDisplay(x_->get());
  XTestFakeMotionEvent(x_->get(), -1, WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1,
                       CurrentTime);
  XSync(x_->get(), False);
  return true;
}

bool WestonSession::MovePointerAwayFrom(int x, int y, int width, int height) {
  // The rectangle leaves more room on one side than the other in each direction; the corner
  // between the two larger rooms is at least half the free space away from it.
  const bool left = x > kOutputWidth - (x + width);
  const bool top = y > kOutputHeight - (y + height);
  return MovePointer(left ? 0 : kOutputWidth - 1, top ? 0 : kOutputHeight - 1);
}

bool WestonSession::Click(int x, int y) {
  if (!MovePointer(x, y)) return false;
  XTestFakeButtonEvent(x_->get(), 1, True, CurrentTime);
  XTestFakeButtonEvent(x_->get(), 1, False, CurrentTime);
  XSync(x_->get(), False);
  return true;
}

bool WestonSession::PressChord(const std::vector<unsigned long>& keysyms) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (output_ == 0 || !XTestQueryExtension(x_->get(), &event, &error, &major, &minor)) {
    return false;
  }
  std::vector<KeyCode> codes;
  for (const unsigned long keysym : keysyms) {
    const KeyCode code = XKeysymToKeycode(x_->get(), keysym);
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (const KeyCode code : codes) XTestFakeKeyEvent(x_->get(), code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    XTestFakeKeyEvent(x_->get(), *code, False, CurrentTime);
  }
  XSync(x_->get(), False);
  return true;
}

void WestonSession::Kill() {
  if (weston_) weston_->Signal(SIGKILL);
}

}  // namespace wayland_test
