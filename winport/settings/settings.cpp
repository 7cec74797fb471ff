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

QuotedValue::QuotedValue(const char* value) {
  std::size_t at = 0;
  const auto put = [&](const char* piece) {
    const std::size_t length = std::strlen(piece);
    std::memcpy(text_ + at, piece, length);
    at += length;
  };
  put("\"");
  const std::size_t length = std::strlen(value);
  for (std::size_t i = 0; i < length && i < kQuotedChars; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    char escaped[8] = {};
    switch (c) {
      case '\n':
        put("\\n");
        break;
      case '\t':
        put("\\t");
        break;
      case '"':
        put("\\\"");
        break;
      case '\\':
        put("\\\\");
        break;
      default:
        if (c < 0x20 || c > 0x7e) {
          std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        } else {
          escaped[0] = static_cast<char>(c);
        }
        put(escaped);
    }
  }
  put("\"");
  if (length > kQuotedChars) {
    char note[48];
    std::snprintf(note, sizeof note, "... (%zu characters)", length);
    put(note);
  }
  text_[at] = '\0';
}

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
                 SettingVariable(name), QuotedValue(value).c_str());
  }
  return false;
}


}  // namespace winport
