// What an end-to-end test starts and must clean up: child processes (the program, Wine) and a
// private X server. Every wait here polls a condition against a deadline; nothing sleeps in the
// hope that something has happened meanwhile.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

inline Clock::time_point After(Seconds seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(seconds);
}

// How a process ended, as waitpid reports it.
struct ExitStatus {
  bool exited = false;  // ended by exit(); `code` holds its status
  int code = 0;
  int signal = 0;  // otherwise the signal that ended it
  std::string Describe() const;
};

// The environment of this process with some variables set (a value) or removed (no value).
std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes);

// A child process in a process group of its own, with standard output and error written to one
// file. The destructor kills the group and reaps it when it is still running.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& outputPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when it could not be started; `error()` says why.
  bool started() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  bool Running();
  void Signal(int signal);
  // Waits until it has ended or the deadline passes; nothing when it is still running.
  std::optional<ExitStatus> WaitUntil(Clock::time_point deadline);
  // What it has written so far to standard output and error.
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  std::string outputPath_;
  std::string error_;
};

// Runs a command to its end within a bound: its exit status, or nothing when it had to be killed.
std::optional<ExitStatus> RunToEnd(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& environment,
                                   const std::string& outputPath, Seconds bound);

// A private Xvfb on a display number that the server picks itself (-displayfd), so that tests
// running side by side never collide. 24-bit screen, 1280x1024, white root window (-wr): X windows
// start with no background here, so whatever a program has not drawn shows white, never black.
// Its log goes to `logPath`.
class Xvfb {
 public:
  Xvfb(const std::vector<std::string>& extraArguments, const std::string& logPath);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }  // ":N"
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

// A fresh directory for one test's logs; removed with everything in it by the destructor.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The environment changes that leave a program no Wayland compositor: none named, no socket handed
// down, and none at libwayland's default ($XDG_RUNTIME_DIR/wayland-0), which it tries when
// WAYLAND_DISPLAY is unset; XDG_RUNTIME_DIR becomes an empty directory in `scratch`.
std::map<std::string, std::optional<std::string>> WithoutWayland(const ScratchDirectory& scratch);

std::string ReadFile(const std::string& path);

// The OpenGL libraries (libGL, libGLX, libEGL, a Mesa driver, libLLVM) the process has mapped, one
// per line; "" when none.
std::string OpenGLLibrariesMapped(pid_t pid);

}  // namespace e2e
