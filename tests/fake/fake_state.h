// The fake's state, shared by its Win32 and Direct3D halves.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "fake_platform.h"

namespace fake::internal {

struct State {
  Script script;
  Log log;

  // The message queue: what the current drain has left, and where the script stands.
  std::deque<Message> queue;
  bool inDrain = false;
  std::size_t nextDrain = 0;
  bool quitPosted = false;
  int quitCode = 0;

  std::size_t nextTick = 0;

  // Registered classes by name, and the program's window with its class's procedure.
  std::map<std::string, WNDPROC> classes;
  HWND window = NULL;
  WNDPROC windowProcedure = nullptr;

  int presents = 0;
};

State& GetState();

template <class T>
void Record(T call) {
  auto& calls = GetState().log.calls;
  if (calls.size() >= kMaxCalls) throw Runaway();
  calls.emplace_back(std::move(call));
}

inline std::optional<std::string> CopyString(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// Pops the next scripted result; S_OK once the queue is empty.
inline HRESULT NextResult(std::deque<HRESULT>& results) {
  if (results.empty()) return S_OK;
  const HRESULT result = results.front();
  results.pop_front();
  return result;
}

// Gives the fake COM objects back their initial reference counts.
void ResetObjects();

}  // namespace fake::internal
