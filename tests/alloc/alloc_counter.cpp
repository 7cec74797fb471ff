// A heap allocation counter for one run of a program, loaded into it with LD_PRELOAD.
//
// It stands in front of the C library's allocator (malloc, calloc, realloc, the aligned forms) and
// of operator new, so that every heap allocation of every thread passes through it, and in front of
// the calls a presenter makes exactly once per frame (XShmPutImage for the CPU device,
// glXSwapBuffers for the OpenGL device, and two more that a presenter might use), so that it
// knows the frame number. Once ALLOC_COUNTER_WARMUP frames have been presented (default 200) it
// counts the allocations made over the next ALLOC_COUNTER_FRAMES frames (default 5000), then writes
// the file named by ALLOC_COUNTER_REPORT (written elsewhere and renamed, so it appears whole):
//
//   frames 5000
//   frame_call XShmPutImage
//   allocations 0                  in the counted frames, by anyone, and what they add up to:
//   bytes 0
//   frees 0
//   in_frame_call_allocations 0    inside the per-frame call, on its thread (the presenting
//                                  library's own: Mesa's, inside glXSwapBuffers)
//   gl_driver_allocations 0        elsewhere, with the OpenGL driver on the stack
//   xcb_allocations 0              elsewhere, made by libxcb itself (see below)
//   xlib_queue_allocations 0       elsewhere, Xlib growing its event queue's pool of entries
//   other_allocations 0            the rest: the program, winport, SDL, the rest of Xlib
//   allocations_before 812         before the counted frames: proof that the allocator really
//   new_before 25                  goes through here, operator new too
//   stack other 1 ...              the call stacks of the first few "other" allocations
//   stack in_frame_call ...        the first call stack of each of the other kinds
//
// libxcb, under Xlib, reads every event and reply from the server into a block it allocates (with
// a second block for its queue entry), and Xlib frees both once it has copied the event; it has no
// way to be handed memory of our own. A presenter that waits for the server's word that a frame is
// done (a ShmCompletion event) therefore makes libxcb allocate for each frame. Those are counted
// apart, by the address malloc returns to, so that a test can hold them to what one event a frame
// costs and everything else to zero.
//
// Without ALLOC_COUNTER_REPORT it only passes calls on. Nothing here allocates on the heap.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

extern "C" {
// glibc's own allocator under its internal names: calling these never comes back here.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

constexpr int kStacks = 4;
constexpr int kStackDepth = 24;
constexpr int kRanges = 32;

struct Stack {
  void* frames[kStackDepth];
  int depth;
};

// Whom a counted allocation is for, in the order it is decided.
enum Kind {
  kFrameCall,  // inside the per-frame present call, on its thread: the presenting library's own
  kGlDriver,   // elsewhere, with the OpenGL driver on the stack (e.g. glClear checking the window)
  kXcb,        // elsewhere, made by libxcb itself: the block an event or reply is read into
  kXlibQueue,  // elsewhere, Xlib adding an entry to its event queue's pool (_XEnq)
  kOther,      // everything else: the program, winport, SDL, the rest of Xlib
  kKinds
};

constexpr const char* kKindNames[kKinds] = {"in_frame_call", "gl_driver", "xcb", "xlib_queue",
                                            "other"};

// Executable code of a library that a kind is told by.
struct Range {
  std::uintptr_t begin;
  std::uintptr_t end;
  Kind kind;
};

struct State {
  bool enabled = false;
  long warmup = 200;
  long window = 5000;
  char reportPath[4096] = {};

  std::atomic<long> frames{0};
  std::atomic<bool> counting{false};
  std::atomic<long> allocations{0};
  std::atomic<long> bytes{0};
  std::atomic<long> frees{0};
  std::atomic<long> allocationsBefore{0};
  std::atomic<long> newBefore{0};
  const char* frameCall = "none";

  // Found when counting starts: SDL loads Xlib (and with it libxcb) and OpenGL at run time.
  Range ranges[kRanges] = {};
  int rangeCount = 0;

  std::atomic<long> byKind[kKinds] = {};
  // The first stack of each kind; for kOther, the first kStacks.
  std::atomic<int> stacksTaken[kKinds] = {};
  Stack firstStacks[kKinds] = {};
  Stack otherStacks[kStacks] = {};
};

State state;

// Set while this thread is inside the counter itself (taking a stack may allocate, the first time),
// so that those allocations are neither counted nor recorded again.
__thread int insideCounter __attribute__((tls_model("initial-exec"))) = 0;
// Set while this thread is inside a counted per-frame call, so that one call made through another
// is one frame.
__thread int insideFrameCall __attribute__((tls_model("initial-exec"))) = 0;

long EnvironmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 ? value : fallback;
}

__attribute__((constructor)) void Start() {
  const char* path = std::getenv("ALLOC_COUNTER_REPORT");
  if (path == nullptr || *path == '\0' || std::strlen(path) + 8 >= sizeof state.reportPath) return;
  std::strcpy(state.reportPath, path);
  state.warmup = EnvironmentNumber("ALLOC_COUNTER_WARMUP", state.warmup);
  state.window = EnvironmentNumber("ALLOC_COUNTER_FRAMES", state.window);
  // The first backtrace() loads the unwinder, which allocates: do it now, not in a counted frame.
  void* frames[2];
  insideCounter = 1;
  backtrace(frames, 2);
  insideCounter = 0;
  state.enabled = true;
}

// Which kind a library's code tells, by its file name; kOther for none.
Kind KindOfLibrary(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  if (std::strncmp(name, "libxcb.so", 9) == 0) return kXcb;
  // glvnd's dispatch libraries, Mesa's GLX and its drivers.
  for (const char* prefix :
       {"libGL.so", "libGLX.so", "libGLX_", "libGLdispatch.so", "libglapi.so"}) {
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return kGlDriver;
  }
  return std::strstr(name, "_dri.so") != nullptr ? kGlDriver : kOther;
}

// Records the executable segments of those libraries among the loaded objects, without allocating.
void FindLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name == nullptr) return 0;
        const Kind kind = KindOfLibrary(info->dlpi_name);
        for (int i = 0; kind != kOther && i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
          if (state.rangeCount == kRanges) return 1;
          const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          state.ranges[state.rangeCount++] = Range{begin, begin + segment.p_memsz, kind};
        }
        return 0;
      },
      nullptr);
}

Kind KindOfAddress(const void* address) {
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  for (int i = 0; i < state.rangeCount; ++i) {
    if (value >= state.ranges[i].begin && value < state.ranges[i].end) return state.ranges[i].kind;
  }
  return kOther;
}

Kind Classify(const Stack& stack, void* caller) {
  if (insideFrameCall != 0) return kFrameCall;
  for (int i = 0; i < stack.depth; ++i) {
    if (KindOfAddress(stack.frames[i]) == kGlDriver) return kGlDriver;
  }
  if (caller == nullptr) return kOther;
  if (KindOfAddress(caller) == kXcb) return kXcb;
  // Xlib keeps the entries of its event queue for reuse and makes a new one only when more events
  // wait at once than ever before: a pool growing to its size, not an allocation per frame.
  Dl_info symbol;
  if (dladdr(caller, &symbol) != 0 && symbol.dli_sname != nullptr &&
      std::strcmp(symbol.dli_sname, "_XEnq") == 0) {
    return kXlibQueue;
  }
  return kOther;
}

// `caller` is the address the allocating function returns to (nullptr: operator new, which the C
// libraries never call).
void Counted(std::size_t size, bool viaNew, void* caller) {
  if (!state.enabled || insideCounter != 0) return;
  if (!state.counting.load(std::memory_order_relaxed)) {
    if (state.frames.load(std::memory_order_relaxed) < state.warmup) {
      state.allocationsBefore.fetch_add(1, std::memory_order_relaxed);
      if (viaNew) state.newBefore.fetch_add(1, std::memory_order_relaxed);
    }
    return;
  }
  state.allocations.fetch_add(1, std::memory_order_relaxed);
  state.bytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  Stack stack;
  insideCounter = 1;
  stack.depth = backtrace(stack.frames, kStackDepth);
  insideCounter = 0;
  const Kind kind = Classify(stack, caller);
  state.byKind[kind].fetch_add(1, std::memory_order_relaxed);
  const int taken = state.stacksTaken[kind].fetch_add(1, std::memory_order_relaxed);
  if (taken == 0) state.firstStacks[kind] = stack;
  if (kind == kOther && taken < kStacks) state.otherStacks[taken] = stack;
}

void CountedFree(void* pointer) {
  if (pointer != nullptr && state.enabled && insideCounter == 0 &&
      state.counting.load(std::memory_order_relaxed)) {
    state.frees.fetch_add(1, std::memory_order_relaxed);
  }
}

void WriteLine(int fd, const char* format, long value) {
  char line[128];
  const int length = std::snprintf(line, sizeof line, format, value);
  if (length > 0) (void)!write(fd, line, static_cast<std::size_t>(length));
}

void WriteReport() {
  // Start() made sure the path leaves room for the suffix.
  char partial[sizeof state.reportPath + 8];
  std::snprintf(partial, sizeof partial, "%s.part", state.reportPath);
  const int fd = open(partial, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteLine(fd, "frames %ld\n", state.window);
  (void)!write(fd, "frame_call ", 11);
  (void)!write(fd, state.frameCall, std::strlen(state.frameCall));
  (void)!write(fd, "\n", 1);
  WriteLine(fd, "allocations %ld\n", state.allocations.load());
  WriteLine(fd, "bytes %ld\n", state.bytes.load());
  WriteLine(fd, "frees %ld\n", state.frees.load());
  for (int kind = 0; kind < kKinds; ++kind) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%s_allocations %ld\n", kKindNames[kind],
                                     state.byKind[kind].load());
    if (length > 0) (void)!write(fd, line, static_cast<std::size_t>(length));
  }
  WriteLine(fd, "allocations_before %ld\n", state.allocationsBefore.load());
  WriteLine(fd, "new_before %ld\n", state.newBefore.load());
  // Symbol names go straight to the descriptor, without allocating.
  const int others = state.stacksTaken[kOther].load();
  for (int i = 0; i < others && i < kStacks; ++i) {
    WriteLine(fd, "stack other %ld\n", i + 1);
    backtrace_symbols_fd(state.otherStacks[i].frames, state.otherStacks[i].depth, fd);
  }
  for (int kind = 0; kind < kOther; ++kind) {
    if (state.stacksTaken[kind].load() == 0) continue;
    (void)!write(fd, "stack ", 6);
    (void)!write(fd, kKindNames[kind], std::strlen(kKindNames[kind]));
    (void)!write(fd, "\n", 1);
    backtrace_symbols_fd(state.firstStacks[kind].frames, state.firstStacks[kind].depth, fd);
  }
  close(fd);
  rename(partial, state.reportPath);
}

// Counts one frame: `call` is the per-frame call being made. The counted frames run from the entry
// of the warm-up's last present to the entry of the present that ends the window, so they hold
// whole frames: the present itself, the message loop and the clear.
void Frame(const char* call) {
  if (!state.enabled || insideFrameCall++ != 0) return;
  const long frame = state.frames.fetch_add(1) + 1;
  if (frame == state.warmup) {
    state.frameCall = call;
    FindLibraries();
    state.counting.store(true);
  } else if (frame == state.warmup + state.window) {
    state.counting.store(false);
    insideCounter = 1;
    WriteReport();
    insideCounter = 0;
  }
}

void FrameDone() {
  if (state.enabled) --insideFrameCall;
}

// The next definition of `name` after this library, looked up once.
template <typename Function>
Function Next(std::atomic<Function>& cache, const char* name) {
  Function function = cache.load(std::memory_order_acquire);
  if (function == nullptr) {
    function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (function == nullptr) {
      std::fprintf(stderr, "alloc_counter: no %s after the counter\n", name);
      std::abort();
    }
    cache.store(function, std::memory_order_release);
  }
  return function;
}

void* AlignedOrNull(std::size_t alignment, std::size_t size, bool viaNew, void* caller) {
  void* pointer = __libc_memalign(alignment, size);
  if (pointer != nullptr) Counted(size, viaNew, caller);
  return pointer;
}

}  // namespace

// ---- The C library's allocator
// -------------------------------------------------------------------

extern "C" void* malloc(std::size_t size) {
  void* pointer = __libc_malloc(size);
  if (pointer != nullptr) Counted(size, false, __builtin_return_address(0));
  return pointer;
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  void* pointer = __libc_calloc(count, size);
  if (pointer != nullptr) Counted(count * size, false, __builtin_return_address(0));
  return pointer;
}

extern "C" void* realloc(void* old, std::size_t size) {
  // realloc(p, 0) frees; anything else may move the block, which is an allocation as far as a
  // frame loop is concerned.
  if (old != nullptr && size == 0) CountedFree(old);
  void* pointer = __libc_realloc(old, size);
  if (pointer != nullptr) Counted(size, false, __builtin_return_address(0));
  return pointer;
}

extern "C" void free(void* pointer) {
  CountedFree(pointer);
  __libc_free(pointer);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size) {
  return AlignedOrNull(alignment, size, false, __builtin_return_address(0));
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return AlignedOrNull(alignment, size, false, __builtin_return_address(0));
}

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* pointer = AlignedOrNull(alignment, size, false, __builtin_return_address(0));
  if (pointer == nullptr) return ENOMEM;
  *out = pointer;
  return 0;
}

extern "C" void* valloc(std::size_t size) {
  void* pointer = __libc_valloc(size);
  if (pointer != nullptr) Counted(size, false, __builtin_return_address(0));
  return pointer;
}

extern "C" void* pvalloc(std::size_t size) {
  void* pointer = __libc_pvalloc(size);
  if (pointer != nullptr) Counted(size, false, __builtin_return_address(0));
  return pointer;
}

// ---- operator new and delete
// --------------------------------------------------------------------- libstdc++'s own operator
// new calls malloc, which would be counted too; replacing it here counts new directly and keeps
// working for code whose new does not go through malloc.

namespace {

void* New(std::size_t size) {
  for (;;) {
    if (void* pointer = __libc_malloc(size == 0 ? 1 : size)) {
      Counted(size, true, nullptr);
      return pointer;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* NewAligned(std::size_t size, std::align_val_t alignment) {
  for (;;) {
    if (void* pointer = AlignedOrNull(static_cast<std::size_t>(alignment), size == 0 ? 1 : size,
                                      true, nullptr)) {
      return pointer;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

template <typename Allocate>
void* NoThrow(Allocate allocate) noexcept {
  try {
    return allocate();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return New(size);
}
void* operator new[](std::size_t size) {
  return New(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return NoThrow([&] { return New(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return NoThrow([&] { return New(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return NewAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return NewAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return NoThrow([&] { return NewAligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return NoThrow([&] { return NewAligned(size, alignment); });
}

void operator delete(void* pointer) noexcept {
  free(pointer);
}
void operator delete[](void* pointer) noexcept {
  free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  free(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
  free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
  free(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
  free(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
  free(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  free(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  free(pointer);
}

// ---- The per-frame presenting calls
// -------------------------------------------------------------- Declared here with their
// libraries' signatures (Xlib types spelled as what they are, so that no X or GL header is needed);
// each counts a frame and calls the real one.

struct _XDisplay;
struct _XGC;
struct _XImage;
struct SDL_Window;

extern "C" int XShmPutImage(_XDisplay* display, unsigned long drawable, _XGC* gc, _XImage* image,
                            int srcX, int srcY, int dstX, int dstY, unsigned int width,
                            unsigned int height, int sendEvent) {
  using Function = int (*)(_XDisplay*, unsigned long, _XGC*, _XImage*, int, int, int, int,
                           unsigned int, unsigned int, int);
  static std::atomic<Function> next{nullptr};
  Frame("XShmPutImage");
  const int result = Next(next, "XShmPutImage")(display, drawable, gc, image, srcX, srcY, dstX,
                                                dstY, width, height, sendEvent);
  FrameDone();
  return result;
}

// The real glXSwapBuffers as GL's own lookup answers it, for a presenter that finds it so (below).
using GlxSwapBuffers = void (*)(_XDisplay*, unsigned long);
std::atomic<GlxSwapBuffers> lookedUpGlxSwapBuffers{nullptr};

extern "C" void glXSwapBuffers(_XDisplay* display, unsigned long drawable) {
  static std::atomic<GlxSwapBuffers> next{nullptr};
  Frame("glXSwapBuffers");
  GlxSwapBuffers real = lookedUpGlxSwapBuffers.load();
  if (real == nullptr) real = Next(next, "glXSwapBuffers");
  real(display, drawable);
  FrameDone();
}

// A presenter that takes GL's functions from SDL gets them from the library SDL loaded on its own
// (not into the global scope), past any symbol put in front of it: glXSwapBuffers is handed out
// as the counted one above, which calls what SDL found.
extern "C" void* SDL_GL_GetProcAddress(const char* name) {
  using Function = void* (*)(const char*);
  static std::atomic<Function> next{nullptr};
  void* found = Next(next, "SDL_GL_GetProcAddress")(name);
  if (found == nullptr || std::strcmp(name, "glXSwapBuffers") != 0) return found;
  lookedUpGlxSwapBuffers.store(reinterpret_cast<GlxSwapBuffers>(found));
  return reinterpret_cast<void*>(&glXSwapBuffers);
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Function = void (*)(SDL_Window*);
  static std::atomic<Function> next{nullptr};
  Frame("SDL_GL_SwapWindow");
  Next(next, "SDL_GL_SwapWindow")(window);
  FrameDone();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  using Function = int (*)(SDL_Window*);
  static std::atomic<Function> next{nullptr};
  Frame("SDL_UpdateWindowSurface");
  const int result = Next(next, "SDL_UpdateWindowSurface")(window);
  FrameDone();
  return result;
}
