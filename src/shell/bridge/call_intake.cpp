/*
 * Builds a command call from a page call that has already arrived. For a local caller it reads the
 * arguments through the transport's reader, taking any bytes either from an upload the view holds
 * or straight from the request. It then pairs the call with a caller named by the view's labels
 * and hands both to dispatch.
 */
#include "bridge/call_intake.h"

#include <utility>

namespace shell::bridge {

namespace {

std::expected<void, std::string_view> take_arguments(const Receive& receive, ViewState& view, ipc::CommandCall& call) {
  auto received = receive();
  if (!received) return std::unexpected(received.error());
  if (auto* json = std::get_if<nlohmann::json>(&*received)) {
    call.payload = std::move(*json);
    return {};
  }
  auto& sent = std::get<ByteArgs>(*received);
  if (auto* upload = std::get_if<UploadId>(&sent.bytes)) {
    auto taken = view.uploads.take(upload->value);
    if (!taken) return std::unexpected(taken.error());
    call.payload = std::move(*taken);
  } else {
    call.payload = std::move(std::get<ipc::SegmentedBytes>(sent.bytes));
  }
  call.byte_args = std::move(sent.args);
  return {};
}

}  // namespace

void take_call(IncomingCall incoming, const Receive& receive, const AppHandle& app, const Dispatch& dispatch) {
  ViewState* view = incoming.view;
  // The payload starts as null, so a remote call reaches the gate with no arguments.
  ipc::CommandCall call{std::move(incoming.name), nlohmann::json(), std::move(incoming.reply), app};
  if (incoming.origin.kind == acl::CallOrigin::Kind::local) {
    if (auto taken = take_arguments(receive, *view, call); !taken) return call.reply.reject(taken.error());
  }
  // A null view gives empty labels; only a remote caller can have one, since the local path above
  // dereferences the view.
  gate::Caller caller{view ? view->window_label : std::string(), view ? view->webview_label : std::string(),
                      std::move(incoming.origin)};
  dispatch(call, caller);
}

}  // namespace shell::bridge
