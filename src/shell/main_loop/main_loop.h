#pragma once
// Work handed to the default main loop, from whichever thread. GTK and the web views are touched
// from the main thread only; these are the two ways to get there.

#include <functional>

namespace shell {

using MainLoopJob = std::move_only_function<void()>;

// Always queued, even from the main thread: for a caller that is inside a signal of what the job
// touches, or on a thread that may find the main context free and must not run the job itself.
void post_to_main_loop(MainLoopJob job);

// At once when called on the main thread, queued from any other.
void invoke_on_main_loop(MainLoopJob job);

}  // namespace shell
