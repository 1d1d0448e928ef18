#include "second_launch/second_launch.h"

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "second_launch/handover_text.h"
#include "second_launch/standard_output.h"

namespace app_lib {

void report_second_launch(shell::app::Runtime& runtime, const std::vector<std::string>& arguments,
                          const std::string& working_directory) {
  // Never waits for standard output: lines a slow, stuck or vanished reader cannot take are lost,
  // and the links still go to the page.
  write_standard_output(handover_lines(arguments, working_directory));
  for (const auto& argument : arguments) {
    if (is_deep_link(argument)) runtime.emit_all(std::string(deep_link_event), nlohmann::json::array({argument}));
  }
}

}  // namespace app_lib
