#pragma once
// The IPC endpoint of the page bridge: turns a POST under the app scheme into a command call,
// decides who made it from what the engine reports, and sends the answer back as the response.

#include <functional>

#include "bridge/view_state.h"
#include "gate/call_gate.h"
#include "ipc/command_call.h"
#include "webkit_compat.h"

namespace shell::bridge {

namespace text {
inline constexpr std::string_view bad_request = "malformed IPC request";
inline constexpr std::string_view unreadable = upload_text::unreadable;
inline constexpr std::string_view refused_chunk = "IPC payload refused";
inline constexpr std::string_view no_answer = "the command ended without an answer";
inline constexpr std::string_view bytes_unprepared = "the bytes of the answer could not be prepared";
inline constexpr std::string_view bytes_undelivered = "the bytes of the answer did not reach the page";
inline constexpr std::string_view page_gone = "the page that made the call is gone";
}  // namespace text

using Dispatch = std::function<void(ipc::CommandCall& call, const gate::Caller& caller)>;

// `view` is the state of the web view the request arrived on; nullptr for a view the shell did
// not create. Main thread only; the answer may come later from any thread.
void serve_ipc_request(WebKitURISchemeRequest* request, ViewState* view, const AppHandle& app,
                       const Dispatch& dispatch);

}  // namespace shell::bridge
