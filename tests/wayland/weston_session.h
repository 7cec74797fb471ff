// A Wayland session of a test's own: weston 10 with its X11 backend in a private Xvfb (weston's
// headless backend has no input seat, and SDL 2.26 crashes in its start-up without one). The test
// sees what the compositor shows: its scene graph (weston-debug, which --debug allows) for windows,
// their app ids and buffers, and its output window on the Xvfb for pixels.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "x11_window.h"

namespace wayland_test {

// A top-level window as the compositor's scene graph lists it.
struct ToplevelView {
  std::string title;
  std::string appId;
  int x = 0;  // on the output, which is the whole of weston's output window
  int y = 0;
  int width = 0;
  int height = 0;
  bool shmBuffer = false;  // its surface shows a wl_shm buffer
};

class WestonSession {
 public:
  // Starts Xvfb and weston in `scratch` (also weston's XDG_RUNTIME_DIR). Check `error()`.
  explicit WestonSession(const e2e::ScratchDirectory& scratch);
  ~WestonSession();
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;

  const std::string& error() const { return error_; }

  // The environment of a program on this compositor alone: WAYLAND_DISPLAY and XDG_RUNTIME_DIR
  // set, DISPLAY removed, then `changes` on top.
  std::vector<std::string> ProgramEnvironment(
      std::map<std::string, std::optional<std::string>> changes = {}) const;

  // The scene graph's top-level window with this title, or nothing.
  std::optional<ToplevelView> FindToplevel(const std::string& title);

  // The colours of a rectangle of the output compared with `rgb`.
  std::optional<e2e::ColourCheck> CheckOutput(std::uint32_t rgb, int x, int y, int width,
                                              int height);

  // Moves the pointer (whose image weston draws on the output) to a corner far from a rectangle.
  bool MovePointerAwayFrom(int x, int y, int width, int height);

  // Moves the pointer to a point of the output, through the X server's XTest.
  bool MovePointer(int x, int y);

  // Moves the pointer off the output window, onto the bare X screen beside it.
  bool MovePointerOffOutput();

  // A click of the left button at a point of the output, through the X server's XTest.
  bool Click(int x, int y);

  // Presses the keys (X keysyms) in order and lets them go in reverse, through the X server's
  // XTest into weston's output window, which hands them to the client with the keyboard focus.
  bool PressChord(const std::vector<unsigned long>& keysyms);

  // Ends the compositor at once (SIGKILL), as a crash does.
  void Kill();

  const std::string& Display() const { return xvfb_->display(); }

 private:
  bool WaitUntilReady();

  const e2e::ScratchDirectory& scratch_;
  std::string runtimeDirectory_;
  std::string error_;
  std::unique_ptr<e2e::Xvfb> xvfb_;
  std::unique_ptr<e2e::XConnection> x_;
  std::unique_ptr<e2e::ChildProcess> weston_;
  Window output_ = 0;
};

}  // namespace wayland_test
