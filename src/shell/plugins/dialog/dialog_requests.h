#pragma once
// What the page asks the dialog plugin for, read from its arguments into the settings of a file
// chooser or a message dialog, and what a chooser's answer becomes. Free of GTK, so it tests
// without a display. Every text from the page is bounded; a wrong kind is refused, never guessed.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/arguments.h"

namespace shell::dialog {

namespace text {
inline constexpr std::string_view options_not_object = "options must be an object";
inline constexpr std::string_view not_a_flag = " must be true or false";
inline constexpr std::string_view too_long = " is too long";
inline constexpr std::string_view filters_not_list = "filters must be a list of {name, extensions}";
inline constexpr std::string_view too_many_filters = "filters holds too many entries";
inline constexpr std::string_view bad_extension =
    "a filter extension must be \"*\" or a name without \"/\", \"*\", \"?\", \"[\" or \"]\"";
inline constexpr std::string_view bad_default_path = "defaultPath must be a path without NUL bytes";
inline constexpr std::string_view unknown_kind = "kind must be \"info\", \"warning\" or \"error\"";
inline constexpr std::string_view picked_not_utf8 = "the picked path is not valid UTF-8";
inline constexpr std::string_view too_many_dialogs =
    "another dialog is open over the window and too many wait behind it";
inline constexpr std::string_view window_closed = "the window of the dialog is closed";
inline constexpr std::string_view default_ok = "Ok";
inline constexpr std::string_view default_cancel = "Cancel";
inline constexpr std::string_view default_yes = "Yes";
inline constexpr std::string_view default_no = "No";
}  // namespace text

// Bounds on what the page may send; the dialogs show texts, so these are generous.
inline constexpr std::size_t max_title_bytes = 1024;
inline constexpr std::size_t max_message_bytes = 64 * 1024;
inline constexpr std::size_t max_label_bytes = 256;
inline constexpr std::size_t max_filters = 64;
inline constexpr std::size_t max_extensions = 64;
inline constexpr std::size_t max_path_bytes = 4096;

using core::Parsed;

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // glob patterns, one per extension
};

enum class ChooserAction : std::uint8_t { open_file, open_directory, save };

struct ChooserRequest {
  ChooserAction action = ChooserAction::open_file;
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> folder;  // absolute: where the chooser starts
  std::optional<std::string> name;    // save only: the name it proposes
  bool multiple = false;
};

// `{"options": {title, filters, defaultPath, multiple, directory}}`; options absent or null means none.
[[nodiscard]] Parsed<ChooserRequest> open_request(const nlohmann::json& args);
// `{"options": {title, filters, defaultPath}}`.
[[nodiscard]] Parsed<ChooserRequest> save_request(const nlohmann::json& args);

// The pattern that matches files with the extension in any letter case ("pdf" -> "*.[pP][dD][fF]");
// "*" matches every file. None for an extension a pattern cannot hold literally.
[[nodiscard]] std::optional<std::string> extension_pattern(std::string_view extension);

// The answer to the page: null on cancel, the one path, or the list when several may be picked.
[[nodiscard]] Parsed<nlohmann::json> chooser_answer(const std::optional<std::vector<std::string>>& picked, bool multiple);

enum class MessageKind : std::uint8_t { info, warning, error };
enum class MessageStyle : std::uint8_t { message, ask, confirm };

struct MessageRequest {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::info;
  std::string ok_label;
  std::optional<std::string> cancel_label;  // none: the dialog has one button
};

// `{message, title, kind, okLabel, cancelLabel}`; `message` shows one button, `ask` Yes/No and
// `confirm` Ok/Cancel unless the labels say otherwise.
[[nodiscard]] Parsed<MessageRequest> message_request(const nlohmann::json& args, MessageStyle style);

// A label shown as sent: an underscore is not read as the mark of a keyboard shortcut.
[[nodiscard]] std::string literal_label(std::string_view label);

}  // namespace shell::dialog
