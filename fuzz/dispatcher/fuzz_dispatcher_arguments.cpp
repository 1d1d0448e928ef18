// Feeds arbitrary payloads to the host dispatcher. The first byte picks the command name (one
// of the three, or a near miss), the second whether the payload is raw bytes; the rest is the
// payload, parsed as JSON when it parses. With an empty runtime scope no command may succeed,
// so nothing on disk can change whatever the paths say.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dispatcher/dispatcher.h"
#include "fs_scope/runtime_scope.h"
#include "pdf_save_transaction/rejection.h"

namespace {

using nlohmann::json;

constexpr std::string_view NAMES[] = {
    "prepare_pdf_save_transaction", "commit_pdf_save_transaction", "discard_pdf_save_transaction",
    "Prepare_pdf_save_transaction", "commit_pdf_save_transaction ", "discard_pdf_save_transactio",
};

// What the argument step must say for this payload, or nothing when both keys hold strings.
std::string expected_argument_error(const shell::ipc::Payload& payload, std::string_view name) {
  for (const std::string_view key : {"destinationPath", "temporaryPath"}) {
    const std::string head =
        "invalid args `" + std::string(key) + "` for command `" + std::string(name) + "`: ";
    const auto* arguments = std::get_if<json>(&payload);
    if (arguments == nullptr) {
      return head + "command " + std::string(name) + " expected a value for key " + std::string(key) +
             " but the IPC call used a bytes payload";
    }
    if (!arguments->is_object() || !arguments->contains(key)) {
      return head + "command " + std::string(name) + " missing required key " + std::string(key);
    }
    if (!(*arguments)[std::string(key)].is_string()) return head + "invalid type: ";  // the rest is checked below
  }
  return {};
}

void check_float_text(const std::string& rejection, const json& payload) {
  constexpr std::string_view marker = "invalid type: floating point `";
  const auto at = rejection.find(marker);
  if (at == std::string::npos) return;
  const auto start = at + marker.size();
  const auto text = rejection.substr(start, rejection.find('`', start) - start);
  if (text.find_first_of("eE") != std::string::npos || text.find('.') == std::string::npos) std::abort();
  const auto key = rejection.starts_with("invalid args `destinationPath`") ? "destinationPath" : "temporaryPath";
  if (std::strtod(text.c_str(), nullptr) != payload[key].get<double>()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view name = NAMES[data[0] % std::size(NAMES)];
  const bool as_bytes = (data[1] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

  shell::ipc::Payload payload;
  if (as_bytes) {
    payload = shell::ipc::Bytes(rest.begin(), rest.end());
  } else {
    auto parsed = json::parse(rest, nullptr, false);
    payload = parsed.is_discarded() ? json(std::string(rest)) : std::move(parsed);
  }
  const auto expected = expected_argument_error(payload, name);

  std::vector<shell::ipc::Answer> answers;
  shell::AppHandle app;
  app.fs_scope = std::make_shared<shell::fs::RuntimeScope>();
  shell::ipc::CommandCall call{std::string(name), payload,
                               shell::ipc::ReplyChannel([&](shell::ipc::Answer a) { answers.push_back(std::move(a)); }),
                               app};
  const bool handled = app_lib::dispatch_host_command(call);
  const bool known = data[0] % std::size(NAMES) < 3;
  if (handled != known) std::abort();
  if (!known) {
    if (!answers.empty()) std::abort();
    return 0;
  }
  if (answers.size() != 1 || answers.front().has_value()) std::abort();  // nothing is allowed, nothing succeeds
  const auto& rejection = answers.front().error();
  if (!rejection.is_string()) std::abort();
  const auto text = rejection.get<std::string>();
  if (expected.empty()) {
    if (std::ranges::find(pdf_save_transaction::SENTENCES, text) == pdf_save_transaction::SENTENCES.end()) std::abort();
  } else {
    if (!text.starts_with(expected)) std::abort();
    if (text.size() != expected.size() && !text.ends_with(", expected a string")) std::abort();
    if (const auto* arguments = std::get_if<json>(&payload)) check_float_text(text, *arguments);
  }
  return 0;
}
