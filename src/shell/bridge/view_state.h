#pragma once
// What the bridge keeps per web view: its labels, the secret of its current document and the
// byte payloads on their way in and out.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/upload_assembler.h"

namespace shell::bridge {

// Byte answers of JSON calls, waiting for the page to fetch them; each is taken once.
class Downloads {
 public:
  static constexpr std::size_t max_waiting = 16;

  // The id under which the page fetches the bytes; 0 when too many are waiting already.
  [[nodiscard]] std::uint64_t put(ipc::Bytes bytes);
  [[nodiscard]] std::optional<ipc::Bytes> take(std::uint64_t id);
  void clear() { waiting_.clear(); }

 private:
  std::map<std::uint64_t, ipc::Bytes> waiting_;
  std::uint64_t next_ = 1;
};

struct ViewState {
  std::string window_label;
  std::string webview_label;
  // Made by the relay of the document the view shows and known only to that document's bridge;
  // empty from the moment a new document commits until its relay registers one.
  std::string token;
  UploadAssembler uploads;
  // Shared with the answers still on their way, which may outlive the view.
  std::shared_ptr<Downloads> downloads = std::make_shared<Downloads>();

  // Everything of the previous document stops working at once.
  void forget_document();
  // The first secret a document registers is its own; later ones, or malformed ones, are refused.
  bool register_token(std::string_view candidate);
};

}  // namespace shell::bridge
