// Winport's settings: environment variables named WINPORT_<name>. Each is also read under its
// older name, STANDIN_<name>, so that scripts written before the rename keep working; the new name
// wins when both are set.
#pragma once

#include <string>

namespace winport {

// The setting's text, or nullptr when it is set under neither name.
const char* ReadSetting(const char* name);

// The full variable name a setting was read under (for messages about its value).
const char* SettingVariable(const char* name);

// A switch: unset, empty or "0" is off, "1" is on. Any other value leaves the switch off and is
// reported on standard error, naming the variable and the values it takes, the first time that
// setting is read (later reads of it stay quiet).
bool ReadSwitch(const char* name);

// A value from outside (a setting, an environment variable) as a message shows it: in double
// quotes, at most a few dozen characters of it (then "..." and its length), with quotes,
// backslashes, newlines, escape sequences and other bytes that are not printable ASCII written as
// escapes, so that no value can fill the terminal or speak to it.
std::string QuotedForMessage(const char* value);

}  // namespace winport
