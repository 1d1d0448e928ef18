#pragma once
// The host's second-launch callback: reports a hand-over on standard output and passes each link
// of the application's scheme to the page.

#include <string>
#include <vector>

namespace shell::app {
class Runtime;
}

namespace app_lib {

// Runs on the single-instance plugin's connection thread, one hand-over at a time. It never
// shows, raises or focuses a window; events reach the page through the main loop.
void report_second_launch(shell::app::Runtime& runtime, const std::vector<std::string>& arguments,
                          const std::string& working_directory);

}  // namespace app_lib
