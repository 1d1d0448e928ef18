#pragma once
// What the bridge keeps per web view: its labels, its secret and its unfinished byte payloads.

#include <string>

#include "shell/bridge/upload_assembler.h"

namespace shell::bridge {

struct ViewState {
  std::string window_label;
  std::string webview_label;
  std::string token;  // known only to the bridge script injected into this view's main frame
  UploadAssembler uploads;
};

// 128 random bits from the kernel, as 32 hexadecimal digits.
[[nodiscard]] std::string new_view_token();

}  // namespace shell::bridge
