// When the program cannot have a display, it says what it tried and why each failed, in one line,
// and ends with 1 at once: which X display, which Wayland socket, or that the process itself ran
// short (of file descriptors). Values from the environment appear short and escaped.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace reliability {
namespace {

struct Unreachable {
  const char* name;
  // Changes to the environment; "$RUNTIME" stands for an empty private runtime directory, and
  // "$DEAD" for an X display that nobody serves.
  Variables variables;
  // Run by /bin/sh before the program, which it then execs as "$0"; empty: started directly.
  const char* shell;
  std::vector<std::string> said;  // each must be in the output
};
void PrintTo(const Unreachable& row, std::ostream* out) {
  *out << row.name;
}

std::vector<Unreachable> Rows() {
  return {
      {"NothingSet",
       {{"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"XDG_RUNTIME_DIR", std::nullopt},
        {"WAYLAND_SOCKET", std::nullopt}},
       "",
       {"DISPLAY is not set", "XDG_RUNTIME_DIR is not set"}},
      {"BothDead",
       {{"DISPLAY", "$DEAD"},
        {"WAYLAND_DISPLAY", "wayland-9"},
        {"XDG_RUNTIME_DIR", "$RUNTIME"},
        {"WAYLAND_SOCKET", std::nullopt}},
       "",
       {"the X display \"$DEAD\" does not answer", "/wayland-9\": No such file or directory"}},
      {"WaylandSocketMissingByPath",
       {{"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", "/nonexistent/wayland-0"},
        {"WAYLAND_SOCKET", std::nullopt}},
       "",
       {"DISPLAY is not set", "the Wayland socket \"/nonexistent/wayland-0\""}},
      {"WaylandSocketJunk",
       {{"DISPLAY", std::nullopt}, {"WAYLAND_SOCKET", "junk"}, {"XDG_RUNTIME_DIR", "$RUNTIME"}},
       "",
       {"WAYLAND_SOCKET=\"junk\""}},
      {"OutOfDescriptors",
       {{"WAYLAND_DISPLAY", std::nullopt}, {"WAYLAND_SOCKET", std::nullopt}},
       // What the harness passes down (ctest holds descriptors open) is closed first, so that the
       // one descriptor left is free for the loader.
       "for fd in 3 4 5 6 7 8 9; do eval \"exec $fd>&-\"; done; ulimit -n 4; exec \"$0\"",
       {"run out of file descriptors"}},
  };
}

class NoDisplay : public ProgramTest, public ::testing::WithParamInterface<Unreachable> {};

std::string Substitute(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

TEST_P(NoDisplay, SaysWhatWasTriedAndEndsWithOne) {
  const Unreachable& row = GetParam();
#ifdef RELIABILITY_SANITIZED
  // UndefinedBehaviorSanitizer checks memory through a pipe of its own, which it cannot have
  // either, and reports every virtual call as bad.
  if (row.shell[0] != '\0') GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  // A live server for the case that has one (the descriptors run out after it answers); its
  // number, once it is gone, for the dead display.
  StartServer();
  const std::string live = server_->display();
  const std::string runtime = scratch_.Path("runtime");
  std::filesystem::create_directory(runtime);
  // A display number nobody serves: far above what the tests' servers take.
  const std::string dead = ":" + std::to_string(900 + getpid() % 90);

  Variables variables = {{"DISPLAY", live}};
  for (const auto& [name, value] : row.variables) {
    variables[name] = value ? std::optional<std::string>(Substitute(
                                  Substitute(*value, "$RUNTIME", runtime), "$DEAD", dead))
                            : std::nullopt;
  }
  std::vector<std::string> launcher;
  if (row.shell[0] != '\0') launcher = {"/bin/sh", "-c", row.shell};
  // The fixture adds DISPLAY when the case leaves it; a case that removes it keeps it removed.
  program_ = std::make_unique<e2e::ChildProcess>(
      [&] {
        std::vector<std::string> argv = launcher;
        argv.push_back(BuiltProgram());
        return argv;
      }(),
      e2e::Environment(variables), scratch_.Path("program.log"));
  ASSERT_TRUE(program_->started()) << program_->error();
  const auto status = program_->WaitUntil(e2e::After(kExitBound));
  ASSERT_TRUE(status.has_value()) << "still running " << kExitBound.count() << " s later; "
                                  << State();
  EXPECT_TRUE(status->exited && status->code == 1) << status->Describe() << "; " << State();
  const std::string output = Output();
  for (const std::string& said : row.said) {
    EXPECT_NE(output.find(Substitute(said, "$DEAD", dead)), std::string::npos)
        << "no \"" << said << "\" in:\n"
        << output;
  }
  // One line for the display, and the program's own error after it.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
}

INSTANTIATE_TEST_SUITE_P(, NoDisplay, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// A setting's bad value is quoted in its warning, short and escaped: a long value does not fill
// the terminal, and control characters in it do not reach it.
class BadSetting : public ProgramTest {};

TEST_F(BadSetting, IsQuotedShortAndEscaped) {
  e2e::ScratchDirectory& scratch = scratch_;
  const std::string runtime = scratch.Path("runtime");
  std::filesystem::create_directory(runtime);
  for (const std::string& value :
       {std::string(100000, 'x'), std::string("two\nlines"), std::string("\x1b[2Jcleared")}) {
    SCOPED_TRACE(value.substr(0, 12));
    const auto status = e2e::RunToEnd({BuiltProgram()},
                                      e2e::Environment({{"WINPORT_WINDOW_SYSTEM", value},
                                                        {"DISPLAY", std::nullopt},
                                                        {"WAYLAND_DISPLAY", std::nullopt},
                                                        {"WAYLAND_SOCKET", std::nullopt},
                                                        {"XDG_RUNTIME_DIR", runtime}}),
                                      scratch.Path("program.log"), kExitBound);
    ASSERT_TRUE(status.has_value());
    const std::string output = e2e::ReadFile(scratch.Path("program.log"));
    const std::string warning = output.substr(0, output.find('\n'));
    EXPECT_NE(warning.find("WINPORT_WINDOW_SYSTEM takes sdl or headless, not \""),
              std::string::npos)
        << warning;
    EXPECT_LT(warning.size(), 200u) << warning;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << "an escape sequence reached the output";
    EXPECT_EQ(output.find("two\nlines"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace reliability
