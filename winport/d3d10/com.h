// Owning pointers to winport's COM objects, in the manner of DXVK's Com<T>, and the one guard that
// keeps C++ allocation failures from crossing the COM boundary.
//
// Com<T> owns a COM reference (AddRef and Release); Com<T, false> owns a hold (Hold and Unhold),
// the reference that the application's count never shows (see com_object.h). Either is released
// when the holder goes, so no path out of a function, an exception included, leaks or over-releases
// what it took.
#pragma once

#include <windows.h>

#include <new>
#include <utility>

namespace winport::d3d10 {

template <typename T, bool Public = true>
class Com {
 public:
  Com() = default;
  explicit Com(T* object) : object_(object) { Take(); }
  Com(const Com& other) : object_(other.object_) { Take(); }
  Com(Com&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~Com() { Drop(); }

  Com& operator=(Com other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes `object` before dropping the old one, so that setting an object again keeps it alive.
  void Reset(T* object = nullptr) { *this = Com(object); }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // A new COM reference for the caller, for handing the object out through an out parameter.
  T* Ref() const {
    if (object_ != nullptr) object_->AddRef();
    return object_;
  }

 private:
  void Take() {
    if (object_ == nullptr) return;
    if constexpr (Public) {
      object_->AddRef();
    } else {
      object_->Hold();
    }
  }
  void Drop() {
    if (object_ == nullptr) return;
    if constexpr (Public) {
      object_->Release();
    } else {
      object_->Unhold();
    }
  }

  T* object_ = nullptr;
};

// Runs the work of one COM entry point that allocates. A C++ exception must not reach the caller,
// which may be C or built by another compiler; running out of memory is E_OUTOFMEMORY on Windows.
// Whatever the work made before failing is released by its holders.
template <typename Work>
HRESULT CatchOutOfMemory(Work&& work) noexcept {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The same for a method that returns nothing: Windows gives it no way to fail, so running out of
// memory leaves the call without effect beyond what was done before.
template <typename Work>
void IgnoreOutOfMemory(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace winport::d3d10
