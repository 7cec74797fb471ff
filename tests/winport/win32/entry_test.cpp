// main() of winport: WinMain gets the program's module, no previous instance, the arguments
// as one command line (quoted as Windows' parser reads them back) and SW_SHOWDEFAULT, and
// its result is the exit code.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../../support/row_name.h"

#include <string>
#include <vector>

namespace win32_test {
namespace {

struct ProbeRun {
  int exitCode = -1;
  std::string output;
};

ProbeRun RunProbe(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string program = ENTRY_PROBE;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  ProbeRun run;
  if (pipe(pipeFds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[512];
    ssize_t count;
    while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, count);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  close(pipeFds[0]);
  return run;
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* commandLine;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, ReachesWinMain) {
  const ProbeRun run = RunProbe(GetParam().arguments);
  EXPECT_EQ(run.exitCode, 42);
  EXPECT_EQ(run.output, std::string("instance module\nprevious null\nshow 10\n[") +
                            GetParam().commandLine + "]\n");
}

INSTANTIATE_TEST_SUITE_P(
    , CommandLine,
    ::testing::Values(CommandLineCase{"None", {}, ""},
                      CommandLineCase{"Plain", {"one", "two"}, "one two"},
                      CommandLineCase{"Blanks", {"two words", "x"}, "\"two words\" x"},
                      CommandLineCase{"Empty", {""}, "\"\""},
                      CommandLineCase{"Quote", {"say \"hi\""}, R"("say \"hi\"")"},
                      CommandLineCase{"TrailingBackslash", {"a dir\\"}, R"("a dir\\")"},
                      CommandLineCase{"InnerBackslash", {"a\\b"}, R"(a\b)"}),
    RowName{});

}  // namespace
}  // namespace win32_test
