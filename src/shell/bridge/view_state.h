#pragma once
// What the bridge keeps per web view: its labels, the secret of its current document and the
// byte payloads on their way in.

#include <string>
#include <string_view>

#include "bridge/upload_assembler.h"

namespace shell::bridge {

struct ViewState {
  std::string window_label;
  std::string webview_label;
  // Made by the relay of the document the view shows and known only to that document's bridge;
  // empty from the moment a new document commits until its relay registers one.
  std::string token;
  UploadAssembler uploads;

  // Everything of the previous document stops working at once.
  void forget_document();
  // The first secret a document registers is its own; later ones, or malformed ones, are refused.
  bool register_token(std::string_view candidate);
};

}  // namespace shell::bridge
