// Mesa's ways that winport works around, each with its reason.
#include "mesa_quirks.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace winport::window_system {
namespace {

// Mesa's llvmpipe starts a rasterising thread per processor (at most 32) when its first context is
// made, and when the system refuses them (RLIMIT_NPROC, which counts every thread of the user) it
// goes on without them and waits for them forever: the first frame never comes, and a SIGTERM,
// which reaches the program as a close request between frames, is never taken. Where the limit
// would not leave room for them, llvmpipe is asked to rasterise on the calling thread
// (LP_NUM_THREADS=0, read when the driver starts), unless the environment says otherwise.
constexpr long kLlvmpipeMostThreads = 32;
// Besides the rasterisers: Mesa's own queues and SDL's.
constexpr long kOtherThreads = 4;

void* WaitOnPipe(void* readEnd) {
  char byte;
  const ssize_t got = read(*static_cast<int*>(readEnd), &byte, 1);
  static_cast<void>(got);
  return nullptr;
}

// Whether `count` more threads can run at once, tried for real: the limit counts the threads of
// every process of the user, which only the system knows.
bool ThreadsCanStart(long count) {
  int ends[2];
  if (pipe(ends) != 0) return true;  // cannot tell
  std::vector<pthread_t> threads;
  for (long i = 0; i < count; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, WaitOnPipe, &ends[0]) != 0) break;
    threads.push_back(thread);
  }
  // Closing the write end ends every read.
  close(ends[1]);
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
  close(ends[0]);
  return static_cast<long>(threads.size()) == count;
}

void KeepLlvmpipeWithinThreadLimit() {
  rlimit limit = {};
  if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  if (std::getenv("LP_NUM_THREADS") != nullptr) return;
  const long processors = std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, kLlvmpipeMostThreads);
  if (!ThreadsCanStart(processors + kOtherThreads)) setenv("LP_NUM_THREADS", "0", 0);
}

}  // namespace

bool AddressSpaceLimited() {
  rlimit limit = {};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

void KeepMesaWithinThreadLimit() {
  static const bool done = (KeepLlvmpipeWithinThreadLimit(), true);
  static_cast<void>(done);
}

}  // namespace winport::window_system
