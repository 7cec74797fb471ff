// SIGINT and SIGTERM end the program within a second in every state. SDL turns them into SDL_QUIT,
// which reaches the program as a close request the next time it takes messages; but a thread that
// is stuck inside a call to the window system (the X server stopped, a compositor that does not
// answer) never takes it, and the signal that a Linux user sends to end a program would do nothing.
// So each signal is also watched from a thread of its own: when the program's thread is inside one
// call to the window system from before the signal until a bound after it, the process ends as the
// signal's default would, with one line. A program that is busy in its own code, or that takes the
// close request and goes on (declining it, as Windows lets it), is left alone.
#pragma once

#include "window_system/window_system_call.h"

namespace winport::window_system {

// After SDL has installed its handlers (SDL video runs): handlers that pass each signal on to
// SDL's, and the watching thread. Once.
void WatchEndingSignals();

// The program's thread has taken SDL_QUIT (the close request of a signal).
void EndingSignalTaken();
// The program's thread is about to take events: when it took a signal's close request before,
// it has gone round its loop since, by its own choice, and is no longer watched for that signal.
void EventsPumped();

}  // namespace winport::window_system
