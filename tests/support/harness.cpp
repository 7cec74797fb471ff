#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// How often a wait looks again. Short against every bound used here, long enough not to compete
// for the CPU with the programs under test.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const auto& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

ExitStatus FromWaitStatus(int status) {
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

// Starts `argv` in a process group of its own. The child's signal dispositions are reset: a test
// run from a shell in the background inherits SIGINT ignored, and the program must see it.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            posix_spawn_file_actions_t* actions, std::string* error) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD}) sigaddset(&defaults, s);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  auto args = Pointers(argv);
  auto env = Pointers(environment);
  const int result = posix_spawnp(&pid, args[0], actions, &attributes, args.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    *error = "cannot start " + argv[0] + ": " + std::strerror(result);
    return -1;
  }
  return pid;
}

// One authorization cookie for every server this process starts, in an Xauthority file named by
// XAUTHORITY for this process and everything it starts. A server takes the lowest display number
// that is free, so the number of a server a test has just killed soon belongs to another test's
// server; a program of the first test that connects only then (it was slow to start) would come
// up on the second test's screen, where that test could take its window for its own program's and
// close it. With a cookie of its own per process, such a program is refused, as by a dead server.
class Cookie {
 public:
  Cookie() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/d3d10-tutorial-e2e-auth-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    std::random_device random;
    std::string secret;
    for (int i = 0; i < 16; ++i) secret += static_cast<char>(random() & 0xff);
    // An Xauthority entry: family, address, display number, name and data, each but the family
    // with a 16-bit big-endian length first. The wildcard family with an empty number matches
    // every display, whatever number the server takes.
    std::string entry = {'\xff', '\xff'};
    for (const std::string& field :
         {std::string(), std::string(), std::string("MIT-MAGIC-COOKIE-1"), secret}) {
      entry += static_cast<char>(field.size() >> 8);
      entry += static_cast<char>(field.size() & 0xff);
      entry += field;
    }
    const bool written =
        write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    close(fd);
    if (!written) {
      unlink(pattern.c_str());
      return;
    }
    path_ = pattern;
    setenv("XAUTHORITY", path_.c_str(), 1);
  }
  ~Cookie() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  Cookie(const Cookie&) = delete;
  Cookie& operator=(const Cookie&) = delete;

  // Empty when no file could be written: servers then admit every local client, as before.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const Cookie& ProcessCookie() {
  static const Cookie cookie;
  return cookie;
}

}  // namespace

std::string ExitStatus::Describe() const {
  if (exited) return "exit code " + std::to_string(code);
  return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (changes.count(name) == 0) result.push_back(variable);
  }
  for (const auto& [name, value] : changes) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::string& outputPath)
    : outputPath_(outputPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_ = Spawn(argv, environment, &actions, &error_);
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || status_) return;
  // Still running, or ended but not reaped: either way its process group id is still ours.
  kill(-pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = FromWaitStatus(status);
  return !status_;
}

void ChildProcess::Signal(int signal) {
  if (Running()) kill(pid_, signal);
}

std::optional<ExitStatus> ChildProcess::WaitUntil(Clock::time_point deadline) {
  while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
  Running();
  return status_;
}

std::string ChildProcess::Output() const {
  return ReadFile(outputPath_);
}

std::optional<ExitStatus> RunToEnd(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& environment,
                                   const std::string& outputPath, Seconds bound) {
  ChildProcess child(argv, environment, outputPath);
  if (!child.started()) return std::nullopt;
  return child.WaitUntil(After(bound));
}

Xvfb::Xvfb(const std::vector<std::string>& extraArguments, const std::string& logPath) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // The server writes its display number to this descriptor once it accepts connections.
  constexpr int kDisplayFd = 3;
  std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp", "-wr",
                                   // A reset when the last client leaves would drop a client that
                                   // connects at that moment.
                                   "-noreset"};
  if (const std::string& cookie = ProcessCookie().path(); !cookie.empty()) {
    argv.insert(argv.end(), {"-auth", cookie});
  }
  argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
  pid_ = Spawn(argv, Environment({}), &actions, &error_);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);

  std::string number;
  const auto deadline = After(Seconds(20));
  while (pid_ > 0 && error_.empty()) {
    pollfd readable{fds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, 50);
    if (ready > 0) {
      char c = 0;
      const ssize_t n = read(fds[0], &c, 1);
      if (n == 1 && c != '\n') {
        number += c;
        continue;
      }
      if (n == 1 && !number.empty()) {
        display_ = ":" + number;
        break;
      }
      error_ = "Xvfb ended before naming its display; its log:\n" + ReadFile(logPath);
    } else if (Clock::now() >= deadline) {
      error_ = "Xvfb named no display within 20 s; its log:\n" + ReadFile(logPath);
    }
  }
  close(fds[0]);
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = After(Seconds(5));
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

ScratchDirectory::ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/d3d10-tutorial-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::map<std::string, std::optional<std::string>> WithoutWayland(const ScratchDirectory& scratch) {
  const std::string runtime = scratch.Path("runtime");
  std::error_code ignored;
  std::filesystem::create_directory(runtime, ignored);
  return {{"WAYLAND_DISPLAY", std::nullopt},
          {"WAYLAND_SOCKET", std::nullopt},
          {"XDG_RUNTIME_DIR", runtime}};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string OpenGLLibrariesMapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  std::string found;
  while (std::getline(maps, line)) {
    const auto slash = line.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string name = line.substr(slash + 1);
    const bool openGL = name.rfind("libGL", 0) == 0 || name.rfind("libEGL", 0) == 0 ||
                        name.find("_dri.so") != std::string::npos || name.rfind("libLLVM", 0) == 0;
    if (openGL && found.find(name + "\n") == std::string::npos) found += name + "\n";
  }
  return found;
}

}  // namespace e2e
