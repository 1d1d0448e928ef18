/*
 * Fixed sentences the bridge answers the page with when it refuses, so the same failure reads the
 * same whether the call came relayed or over the scheme.
 */
#pragma once
// The sentences the bridge answers the page with, whichever way the call came.

#include <string_view>

namespace shell::bridge::text {

// Failures of the request or message itself; page_json_sentence picks from the last three.
inline constexpr std::string_view bad_request = "malformed IPC request";
inline constexpr std::string_view not_json = "IPC payload is not valid JSON";
inline constexpr std::string_view too_deep = "IPC payload is nested too deeply";
inline constexpr std::string_view message_too_large = "IPC message is too large";

// Refusals concerning chunked byte payloads, such as limits, chunks that do not fit, and payloads
// that cannot be taken.
inline constexpr std::string_view payload_too_large = "IPC payload is too large";
inline constexpr std::string_view too_many_payloads = "too many IPC payloads in flight";
inline constexpr std::string_view over_budget = "too many IPC payload bytes in flight";
inline constexpr std::string_view bad_chunk = "IPC payload chunk does not fit its payload";
inline constexpr std::string_view unknown_payload = "IPC payload is unknown or incomplete";
inline constexpr std::string_view unreadable_payload = "IPC payload could not be read";
inline constexpr std::string_view refused_chunk = "IPC payload refused";

// Failures after the command ran: no_answer comes from an unanswered AnswerOnMain, and the rest
// come from delivering a byte answer.
inline constexpr std::string_view no_answer = "the command ended without an answer";
inline constexpr std::string_view bytes_unprepared = "the bytes of the answer could not be prepared";
inline constexpr std::string_view bytes_undelivered = "the bytes of the answer did not reach the page";
inline constexpr std::string_view page_gone = "the page that made the call is gone";

}  // namespace shell::bridge::text
