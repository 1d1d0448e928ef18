#pragma once
// The one way a call of the page enters the host, whichever transport brought it: the endpoint
// says who the engine's evidence shows the caller to be and how to read what it sent; the intake
// makes the command call and its caller from that and hands both to the gate.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "acl/authority.h"
#include "app_handle.h"
#include "bridge/view_state.h"
#include "gate/call_gate.h"
#include "ipc/command_call.h"

namespace shell::bridge {

// Bytes that came ahead of the call in chunks, under this id of the view's uploads.
struct UploadId {
  std::uint64_t value = 0;
};

// The JSON arguments beside a byte payload (null when none came), and the bytes.
struct ByteArgs {
  nlohmann::json args;
  std::variant<UploadId, ipc::SegmentedBytes> bytes;
};

using Received = std::variant<nlohmann::json, ByteArgs>;

// Reads what the caller sent, or says why it could not be read.
using Receive = std::function<std::expected<Received, std::string_view>()>;

using Dispatch = std::function<void(ipc::CommandCall& call, const gate::Caller& caller)>;

struct IncomingCall {
  std::string name;
  // Decided from what the engine reports, never from what the page sent.
  acl::CallOrigin origin;
  // The view the call came on; nullptr only for a remote caller on a view the shell did not create.
  ViewState* view = nullptr;
  ipc::ReplyChannel reply;
};

// Only a local caller's arguments are read and only its upload taken: a remote caller is refused
// by the gate whatever it sent, so what it sent goes no further and no upload of the view is
// touched. What cannot be read or taken rejects the call before it reaches the gate.
void take_call(IncomingCall incoming, const Receive& receive, const AppHandle& app, const Dispatch& dispatch);

}  // namespace shell::bridge
