/*
 * Turns the page's dialog arguments into checked chooser and message requests, and turns a
 * chooser's pick back into JSON. Every reader returns either the value or the sentence to reject
 * with. Each builder stops at the first failing field, so the page hears about one mistake at a
 * time. Optional texts fall back to a default when absent and are refused when over their byte
 * limit.
 */
#include "plugins/dialog/dialog_requests.h"

#include <filesystem>
#include <system_error>

#include <glib.h>

#include "ascii/ascii_case.h"
#include "core/arguments.h"

namespace shell::dialog {
namespace {

using Json = nlohmann::json;

// Error sentences lead with the argument's name: "title" joined with too_long gives "title is too
// long".
std::string sentence(std::string_view name, std::string_view rest) { return std::string(name) + std::string(rest); }

// An absent argument gives the fallback. A present one longer than limit bytes is refused, so a
// 300-byte label fails against 256.
Parsed<std::string> bounded_text(const Json& args, std::string_view name, std::size_t limit, std::string fallback) {
  auto text = core::optional_text_argument(args, name);
  if (!text) return std::unexpected(text.error());
  if (!text->has_value()) return fallback;
  if ((*text)->size() > limit) return std::unexpected(sentence(name, text::too_long));
  return std::move(**text);
}

Parsed<bool> flag(const Json& options, std::string_view name) {
  auto found = options.find(name);
  // Absent and null both mean false. A string such as "true" is refused rather than converted.
  if (found == options.end() || found->is_null()) return false;
  if (!found->is_boolean()) return std::unexpected(sentence(name, text::not_a_flag));
  return found->get<bool>();
}

Parsed<Json> options_of(const Json& args) {
  auto found = args.find("options");
  // An absent or null options value becomes an empty object, so each later lookup simply finds
  // nothing.
  if (found == args.end() || found->is_null()) return Json::object();
  if (!found->is_object()) return std::unexpected(std::string(text::options_not_object));
  return *found;
}

Parsed<FileFilter> filter_of(const Json& entry) {
  if (!entry.is_object()) return std::unexpected(std::string(text::filters_not_list));
  FileFilter filter;
  // The filter name is optional and defaults to empty.
  auto name = bounded_text(entry, "name", max_label_bytes, "");
  if (!name) return std::unexpected(name.error());
  filter.name = std::move(*name);
  auto extensions = entry.find("extensions");
  // extensions is required and must be a list. It may hold at most max_extensions entries, each a
  // string no longer than max_label_bytes.
  if (extensions == entry.end() || !extensions->is_array()) return std::unexpected(std::string(text::filters_not_list));
  if (extensions->size() > max_extensions) return std::unexpected(std::string(text::too_many_filters));
  for (const auto& extension : *extensions) {
    if (!extension.is_string() || extension.get_ref<const std::string&>().size() > max_label_bytes) {
      return std::unexpected(std::string(text::bad_extension));
    }
    auto pattern = extension_pattern(extension.get_ref<const std::string&>());
    // An extension that no pattern can hold literally refuses the whole request, not just this
    // filter.
    if (!pattern) return std::unexpected(std::string(text::bad_extension));
    filter.patterns.push_back(std::move(*pattern));
  }
  return filter;
}

Parsed<std::vector<FileFilter>> filters_of(const Json& options) {
  std::vector<FileFilter> filters;
  auto found = options.find("filters");
  if (found == options.end() || found->is_null()) return filters;
  if (!found->is_array()) return std::unexpected(std::string(text::filters_not_list));
  // The entry count is checked before any entry is read, and the first bad entry's error is
  // returned.
  if (found->size() > max_filters) return std::unexpected(std::string(text::too_many_filters));
  for (const auto& entry : *found) {
    auto filter = filter_of(entry);
    if (!filter) return std::unexpected(filter.error());
    filters.push_back(std::move(*filter));
  }
  return filters;
}

// Where the chooser starts and, for a save, the name it proposes. A folder is only ever absolute:
// a relative one would depend on the host's working directory.
Parsed<void> place_default_path(const Json& options, ChooserRequest& request) {
  auto path = bounded_text(options, "defaultPath", max_path_bytes, "");
  if (!path) return std::unexpected(path.error());
  // A NUL byte is refused because folder and name are later handed on as C strings, where it would
  // cut them short.
  if (path->find('\0') != std::string::npos) return std::unexpected(std::string(text::bad_default_path));
  if (path->empty()) return {};
  const std::filesystem::path given(*path);
  std::error_code error;
  // An error from is_directory, for example a missing path, counts as not a directory.
  if (given.is_absolute() && std::filesystem::is_directory(given, error)) {
    request.folder = given.string();
    return {};
  }
  // On save, "/data/report.pdf" starts the chooser in /data and proposes report.pdf. On open only
  // the folder is kept. A relative "report.pdf" on save only proposes the name.
  if (given.is_absolute() && given.has_parent_path()) request.folder = given.parent_path().string();
  if (request.action == ChooserAction::save && given.has_filename()) request.name = given.filename().string();
  return {};
}

Parsed<ChooserRequest> chooser_request(const Json& args, ChooserAction action, bool with_choice_flags) {
  auto options = options_of(args);
  if (!options) return std::unexpected(options.error());
  ChooserRequest request;
  request.action = action;
  // Only open reads directory and multiple, so a save never asks for several picks or a folder.
  if (with_choice_flags) {
    auto directory = flag(*options, "directory");
    if (!directory) return std::unexpected(directory.error());
    auto multiple = flag(*options, "multiple");
    if (!multiple) return std::unexpected(multiple.error());
    // directory turns an open into a folder pick, and multiple applies either way.
    if (*directory) request.action = ChooserAction::open_directory;
    request.multiple = *multiple;
  }
  auto title = bounded_text(*options, "title", max_title_bytes, "");
  if (!title) return std::unexpected(title.error());
  request.title = std::move(*title);
  auto filters = filters_of(*options);
  if (!filters) return std::unexpected(filters.error());
  request.filters = std::move(*filters);
  // The default path is placed last so that it sees the final action; a directory open therefore
  // never proposes a name.
  if (auto placed = place_default_path(*options, request); !placed) return std::unexpected(placed.error());
  return request;
}

}  // namespace

Parsed<ChooserRequest> open_request(const Json& args) { return chooser_request(args, ChooserAction::open_file, true); }

Parsed<ChooserRequest> save_request(const Json& args) { return chooser_request(args, ChooserAction::save, false); }

std::optional<std::string> extension_pattern(std::string_view extension) {
  if (extension == "*") return std::string("*");
  // The forbidden set is given an explicit length of 7 so that its trailing NUL byte counts too; a
  // backslash is refused as well.
  if (extension.empty() || extension.find_first_of(std::string_view("/*?[]\\\0", 7)) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string pattern = "*.";
  for (char c : extension) {
    // Only characters whose lower and upper forms differ get a bracket pair, so "7z" gives
    // "*.7[zZ]".
    if (ascii::lower(c) != ascii::upper(c)) {
      pattern += '[';
      pattern += ascii::lower(c);
      pattern += ascii::upper(c);
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

Parsed<Json> chooser_answer(const std::optional<std::vector<std::string>>& picked, bool multiple) {
  // A cancel and an empty pick both answer null.
  if (!picked || picked->empty()) return Json(nullptr);
  Json paths = Json::array();
  for (const std::string& path : *picked) {
    // Every path must be valid UTF-8 to go into a JSON string, and one bad path refuses the whole
    // answer.
    if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
      return std::unexpected(std::string(text::picked_not_utf8));
    }
    paths.push_back(path);
  }
  // Without multiple, only the first path is returned.
  return multiple ? paths : paths.front();
}

Parsed<MessageRequest> message_request(const Json& args, MessageStyle style) {
  MessageRequest request;
  auto message = core::text_argument(args, "message");
  if (!message) return std::unexpected(message.error());
  // message is required, unlike the other texts, and may run up to max_message_bytes.
  if (message->size() > max_message_bytes) return std::unexpected(sentence("message", text::too_long));
  request.message = std::move(*message);
  auto title = bounded_text(args, "title", max_title_bytes, "");
  if (!title) return std::unexpected(title.error());
  request.title = std::move(*title);
  auto kind = bounded_text(args, "kind", max_label_bytes, "info");
  if (!kind) return std::unexpected(kind.error());
  // kind defaults to info. Only the three exact lowercase names are accepted, so "Info" is
  // refused.
  if (*kind == "info") request.kind = MessageKind::info;
  else if (*kind == "warning") request.kind = MessageKind::warning;
  else if (*kind == "error") request.kind = MessageKind::error;
  else return std::unexpected(std::string(text::unknown_kind));
  const bool asks = style == MessageStyle::ask;
  // ask defaults its confirming button to Yes, while message and confirm default it to Ok.
  auto ok = bounded_text(args, "okLabel", max_label_bytes, std::string(asks ? text::default_yes : text::default_ok));
  if (!ok) return std::unexpected(ok.error());
  request.ok_label = std::move(*ok);
  // message leaves cancel_label empty, which gives it one button. ask defaults the second label to
  // No and confirm defaults it to Cancel.
  if (style != MessageStyle::message) {
    auto cancel =
        bounded_text(args, "cancelLabel", max_label_bytes, std::string(asks ? text::default_no : text::default_cancel));
    if (!cancel) return std::unexpected(cancel.error());
    request.cancel_label = std::move(*cancel);
  }
  return request;
}

std::string literal_label(std::string_view label) {
  std::string literal;
  for (char c : label) {
    literal += c;
    // Each underscore is doubled so it shows as typed: "file_name" becomes "file__name".
    if (c == '_') literal += '_';
  }
  return literal;
}

}  // namespace shell::dialog
