// The C entry point of a program built on winport: it calls the program's WinMain as the
// platform's start-up code does, and its result becomes the exit code.
#include <fcntl.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <string>

namespace {

// One argument as Windows' command-line parsing reads it back: quoted when it holds
// blanks or quotes (or is empty), with backslashes doubled only where they precede a quote.
void AppendArgument(std::string& line, const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = 2 * backslashes + 1;
    line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

// A program started with standard input, output or error closed would hand those numbers to the
// first files it opens: the X connection could become descriptor 2, and a diagnostic line would
// then be written into the X protocol stream. Windows programs have no such descriptors, so the
// closed ones are filled with /dev/null before anything else can take them.
void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open takes the lowest free number, which is `fd` while the ones below it are open.
    if (opened != fd && opened >= 0) close(opened);
  }
}

// Xlib, libxcb and SDL do not check every allocation: when one fails, some go on to use its null
// result (SIGSEGV) or assert that it is not null (SIGABRT). What ended the program then is memory
// running out, and it says so and ends as a program that cannot go on does, with 1. The failed
// allocation left ENOMEM in errno, which nothing on that thread has changed since. Any other fault
// goes on to the handler there was before (by default a core dump): returning runs the faulting
// instruction again, and abort() raises again, under it.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGABRT};
struct sigaction previousFault[std::size(kFaults)] = {};

void FaultedOutOfMemory(int signal) {
  if (errno == ENOMEM) {
    constexpr char kMessage[] =
        "winport: out of memory: a library did not survive a failed allocation; ending\n";
    const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    static_cast<void>(written);
    _exit(1);
  }
  for (std::size_t i = 0; i < std::size(kFaults); ++i) {
    if (kFaults[i] == signal) sigaction(signal, &previousFault[i], nullptr);
  }
}

void ReportFaultsAfterFailedAllocations() {
  struct sigaction action = {};
  action.sa_handler = FaultedOutOfMemory;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kFaults); ++i)
    sigaction(kFaults[i], &action, &previousFault[i]);
}

}  // namespace

int main(int argc, char** argv) {
  OpenMissingStandardDescriptors();
  ReportFaultsAfterFailedAllocations();
  // A write to a connection whose other end is gone (the X server died, a reader of standard
  // error went away) should fail with EPIPE and be handled where it is made; the default action
  // of SIGPIPE would end the program silently instead.
  std::signal(SIGPIPE, SIG_IGN);
  // WinMain's command line is the arguments after the program name, as one string.
  static std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    AppendArgument(commandLine, argv[i]);
  }
  return WinMain(GetModuleHandleA(NULL), NULL, commandLine.data(), SW_SHOWDEFAULT);
}
