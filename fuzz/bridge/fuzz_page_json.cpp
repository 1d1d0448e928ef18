// What the page sends as JSON: any text is read within its bounds or refused, and a value that
// is read survives being copied and written out again, as every command's arguments are.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/answer_encoding.h"
#include "bridge/ipc_message.h"
#include "bridge/page_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto value = shell::bridge::parse_page_json(text)) {
    nlohmann::json copy = *value;
    (void)shell::bridge::json_text(copy);
  }
  if (auto call = shell::bridge::parse_ipc_message(text)) {
    (void)shell::bridge::json_text(call->args);
  }
  return 0;
}
