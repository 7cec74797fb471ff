// Loaded into the program with LD_PRELOAD: the C library's allocator fails when told to, as it does
// when memory runs out (NULL, errno ENOMEM). A real shortage cannot be had on demand at a chosen
// moment of a run; `ulimit -v` fails whatever is large, not a chosen allocation.
//
//   RELIABILITY_FAIL_ALLOCATION=N   the Nth allocation of the process (counted from 1, over every
//                                   thread) fails; every other one succeeds.
//   RELIABILITY_FAIL_ALL_MS=T       once the process gets SIGUSR1, every allocation fails for T ms.
//   RELIABILITY_ALLOCATION_LOG=F    appends to F one line per mark: "<name> <allocations so far>",
//                                   at the calls of winport that open its start-up phases (see
//                                   Mark below), and "failed <N>" with the call stack of the
//                                   allocation that was made to fail, and of a fault that ends
//                                   the program, so a test can say where.
//
// operator new goes through malloc in libstdc++, so C++ allocations fail too, as std::bad_alloc.
// Nothing here allocates on the heap.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

std::atomic<long> allocations{0};
long failAt = 0;  // 0: no single failure
long failAllMs = 0;
// While now (CLOCK_MONOTONIC, ns) is below this, every allocation fails. Set by the signal.
std::atomic<std::int64_t> failAllUntil{0};
int logFd = -1;
// Set on a thread while it takes a stack, whose first use may allocate.
__thread int inside __attribute__((tls_model("initial-exec"))) = 0;

std::int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long NumberFrom(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

void Log(const char* name, long count) {
  if (logFd < 0) return;
  char line[128];
  const int length = std::snprintf(line, sizeof line, "%s %ld\n", name, count);
  if (length > 0) (void)!write(logFd, line, static_cast<std::size_t>(length));
}

// The program's own fault handlers come later and pass on what they do not take to the handler
// before them: a fault that reaches this one ends the program as it would have, after its stack is
// logged.
void LogFault(int signal) {
  Log("fault", signal);
  void* frames[48];
  const int depth = backtrace(frames, 48);
  backtrace_symbols_fd(frames, depth, logFd);
  ::signal(signal, SIG_DFL);
}

void StartFailingAll(int) {
  failAllUntil.store(NowNs() + failAllMs * 1000000);
}

__attribute__((constructor)) void Start() {
  failAt = NumberFrom("RELIABILITY_FAIL_ALLOCATION");
  failAllMs = NumberFrom("RELIABILITY_FAIL_ALL_MS");
  if (const char* path = std::getenv("RELIABILITY_ALLOCATION_LOG"))
    logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // The first backtrace() loads the unwinder, which allocates: now, not at the failure.
  void* frames[2];
  ++inside;
  backtrace(frames, 2);
  --inside;
  if (logFd >= 0) {
    for (const int fault : {SIGSEGV, SIGBUS, SIGABRT}) ::signal(fault, LogFault);
  }
  if (failAllMs > 0) {
    struct sigaction action = {};
    action.sa_handler = StartFailingAll;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
  }
}

// Whether this allocation is the one to fail.
bool Fails() {
  if (inside != 0) return false;
  const long count = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  bool fails = count == failAt;
  if (!fails) {
    const std::int64_t until = failAllUntil.load(std::memory_order_relaxed);
    fails = until != 0 && NowNs() < until;
  }
  if (!fails) return false;
  if (count == failAt && logFd >= 0) {
    Log("failed", count);
    void* frames[32];
    ++inside;
    const int depth = backtrace(frames, 32);
    backtrace_symbols_fd(frames, depth, logFd);
    --inside;
  }
  errno = ENOMEM;
  return true;
}

// The next definition of `name`, past this library.
template <typename Function>
Function Next(const char* name) {
  ++inside;  // dlsym may allocate
  auto* function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  --inside;
  return function;
}

// Marks a call of winport that starts a phase, with the allocations made before it.
void Mark(const char* name) {
  Log(name, allocations.load(std::memory_order_relaxed));
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  return Fails() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  return Fails() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* old, std::size_t size) {
  // realloc(p, 0) frees and allocates nothing; a failed realloc leaves the old block as it was.
  if (old != nullptr && size == 0) return __libc_realloc(old, size);
  return Fails() ? nullptr : __libc_realloc(old, size);
}

extern "C" void free(void* pointer) {
  __libc_free(pointer);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size) {
  return Fails() ? nullptr : __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return Fails() ? nullptr : __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (Fails()) return ENOMEM;
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return ENOMEM;
  *out = pointer;
  return 0;
}

extern "C" void* valloc(std::size_t size) {
  return Fails() ? nullptr : __libc_valloc(size);
}

extern "C" void* pvalloc(std::size_t size) {
  return Fails() ? nullptr : __libc_pvalloc(size);
}

// ---- Marks: calls that winport makes itself into shared libraries (its own code cannot be
// interposed). Declared with their libraries' signatures, the types spelled as what they are.

struct _XDisplay;
struct SDL_Window;

extern "C" _XDisplay* XOpenDisplay(const char* name) {
  using Function = _XDisplay* (*)(const char*);
  static Function next = Next<Function>("XOpenDisplay");
  Mark("XOpenDisplay");
  _XDisplay* display = next(name);
  Mark("XOpenDisplay.done");
  return display;
}

// The witness connection, which winport opens through libxcb alone (Xlib opens its own through
// xcb_connect_to_display_with_auth_info).
struct xcb_connection_t;
extern "C" xcb_connection_t* xcb_connect(const char* name, int* screen) {
  using Function = xcb_connection_t* (*)(const char*, int*);
  static Function next = Next<Function>("xcb_connect");
  Mark("xcb_connect");
  xcb_connection_t* connection = next(name, screen);
  Mark("xcb_connect.done");
  return connection;
}

extern "C" int SDL_InitSubSystem(std::uint32_t flags) {
  using Function = int (*)(std::uint32_t);
  static Function next = Next<Function>("SDL_InitSubSystem");
  Mark("SDL_InitSubSystem");
  const int result = next(flags);
  Mark("SDL_InitSubSystem.done");
  return result;
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                                        std::uint32_t flags) {
  using Function = SDL_Window* (*)(const char*, int, int, int, int, std::uint32_t);
  static Function next = Next<Function>("SDL_CreateWindow");
  Mark("SDL_CreateWindow");
  SDL_Window* window = next(title, x, y, w, h, flags);
  Mark("SDL_CreateWindow.done");
  return window;
}

// The first frame: the reference device shows it through MIT-SHM.
extern "C" int XShmPutImage(_XDisplay* display, unsigned long drawable, void* gc, void* image,
                            int srcX, int srcY, int dstX, int dstY, unsigned int width,
                            unsigned int height, int sendEvent) {
  using Function = int (*)(_XDisplay*, unsigned long, void*, void*, int, int, int, int,
                           unsigned int, unsigned int, int);
  static Function next = Next<Function>("XShmPutImage");
  static std::atomic<bool> first{true};
  if (first.exchange(false)) Mark("XShmPutImage");
  return next(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, sendEvent);
}
