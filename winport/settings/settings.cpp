#include "settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace winport {
namespace {

constexpr char kPrefix[] = "WINPORT_";
constexpr char kOldPrefix[] = "STANDIN_";

// Settings are read once each at start-up; the names are short, so a fixed buffer is enough.
constexpr std::size_t kMaxVariable = 64;

bool Compose(char (&out)[kMaxVariable], const char* prefix, const char* name) {
  return std::snprintf(out, sizeof out, "%s%s", prefix, name) < static_cast<int>(sizeof out);
}

// Whether a bad value of this setting is to be reported now: the first time only, since some
// settings are read again with each object that uses them (each swap chain reads FPS).
bool FirstReport(const char* name) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  return reported.insert(name).second;
}

}  // namespace

const char* ReadSetting(const char* name) {
  char variable[kMaxVariable];
  if (Compose(variable, kPrefix, name)) {
    if (const char* value = std::getenv(variable); value != nullptr) return value;
  }
  if (Compose(variable, kOldPrefix, name)) return std::getenv(variable);
  return nullptr;
}

const char* SettingVariable(const char* name) {
  // Names the variable that holds the value: the old one only when the new one is unset.
  static thread_local std::string variable;
  variable = std::string(kPrefix) + name;
  if (std::getenv(variable.c_str()) == nullptr &&
      std::getenv((std::string(kOldPrefix) + name).c_str()) != nullptr) {
    variable = std::string(kOldPrefix) + name;
  }
  return variable.c_str();
}

bool ReadSwitch(const char* name) {
  const char* value = ReadSetting(name);
  if (value == nullptr || *value == '\0' || std::strcmp(value, "0") == 0) return false;
  if (std::strcmp(value, "1") == 0) return true;
  if (FirstReport(name)) {
    std::fprintf(stderr, "winport: %s takes 0 or 1, not %s; it is left off\n",
                 SettingVariable(name), QuotedForMessage(value).c_str());
  }
  return false;
}

std::string QuotedForMessage(const char* value) {
  // Enough for a path.
  constexpr std::size_t kMostShown = 100;
  std::string quoted = "\"";
  const std::size_t length = std::strlen(value);
  for (std::size_t i = 0; i < length && i < kMostShown; ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(byte);
    } else if (byte == '\n') {
      quoted += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      quoted += escape;
    } else {
      quoted += static_cast<char>(byte);
    }
  }
  quoted += '"';
  if (length > kMostShown) quoted += "... (" + std::to_string(length) + " characters)";
  return quoted;
}

}  // namespace winport
