// Workarounds for Mesa's software renderer (llvmpipe), which runs under GLX and EGL alike.
#pragma once

namespace winport::window_system {

// Whether the process's address space is limited (RLIMIT_AS, `ulimit -v`). Mesa's software
// renderer fails to load under a small limit and crashes inside its first context under some
// larger ones (1500 MB here, not 1200 or 2000), so it is not used under any: the reference device,
// which runs under every limit tried down to 30 MB, takes over.
bool AddressSpaceLimited();

// Keeps llvmpipe from waiting forever for threads the system refuses it (see mesa_quirks.cpp).
// Once per process, before the OpenGL driver is loaded.
void KeepMesaWithinThreadLimit();

}  // namespace winport::window_system
