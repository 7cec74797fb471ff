#include "fake_state.h"

#include <utility>

namespace fake {

namespace internal {

State& GetState() {
  static State state;
  return state;
}

}  // namespace internal

using internal::GetState;

void Reset() {
  GetState() = internal::State{};
  internal::ResetObjects();
}

Script& GetScript() {
  return GetState().script;
}
Log& GetLog() {
  return GetState().log;
}

void Note(std::string label) {
  internal::Record(NoteCall{std::move(label)});
}

void Post(Message message) {
  GetState().queue.push_back(message);
}

void QuitAfterPresents(int presents, int exitCode) {
  GetScript().onPresent = [presents, exitCode](int count) {
    if (count == presents) Post(Quit(exitCode));
  };
}

std::string Name(const Call& call) {
  return std::visit(
      [](const auto& typed) -> std::string {
        using T = std::decay_t<decltype(typed)>;
        if constexpr (std::is_same_v<T, RefCountCall>)
          return typed.interfaceName + (typed.addRef ? "::AddRef" : "::Release");
        else if constexpr (std::is_same_v<T, UnexpectedCall>)
          return typed.method;
        else if constexpr (std::is_same_v<T, NoteCall>)
          return typed.label;
        else
          return T::kName;
      },
      call);
}

std::vector<std::string> Log::Names() const {
  std::vector<std::string> names;
  names.reserve(calls.size());
  for (const Call& call : calls) names.push_back(Name(call));
  return names;
}

}  // namespace fake
