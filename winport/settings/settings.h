// Winport's settings: environment variables named WINPORT_<name>. Each is also read under its
// older name, STANDIN_<name>, so that scripts written before the rename keep working; the new name
// wins when both are set.
#pragma once

#include <cstddef>
#include <string>

namespace winport {

// A value as a message about it quotes it: in double quotes, at most the first kQuotedChars
// characters, control characters, quotes, backslashes and bytes above 0x7e escaped (\n, \t, \",
// \\, \xHH), and a longer value's length said after it. A value may be anything the environment
// holds: 100,000 characters, newlines, terminal escape sequences, none of which belong in the
// program's standard error as they are.
class QuotedValue {
 public:
  // Enough for a path.
  static constexpr std::size_t kQuotedChars = 100;
  explicit QuotedValue(const char* value);
  const char* c_str() const { return text_; }
  std::string str() const { return text_; }

 private:
  // Each character escaped at most four times over, the quotes, and the length note.
  char text_[kQuotedChars * 4 + 64];
};

// The setting's text, or nullptr when it is set under neither name.
const char* ReadSetting(const char* name);

// The full variable name a setting was read under (for messages about its value, which quote it
// with QuotedValue).
const char* SettingVariable(const char* name);

// A switch: unset, empty or "0" is off, "1" is on. Any other value leaves the switch off and is
// reported on standard error, naming the variable and the values it takes, the first time that
// setting is read (later reads of it stay quiet).
bool ReadSwitch(const char* name);

}  // namespace winport
