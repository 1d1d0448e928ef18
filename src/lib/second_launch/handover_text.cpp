/*
 * Renders one second launch as text. Each argument and the working directory are quoted with
 * escapes, the arguments are joined as a list, and every argument carrying the link prefix is
 * reported on a line of its own. quoted_form walks the text one character at a time with GLib's
 * decoder. It copies printable characters through as their original bytes, escapes the rest, and
 * replaces undecodable bytes with U+FFFD.
 */
#include "second_launch/handover_text.h"

#include <glib.h>

#include <cstdio>

namespace app_lib {

namespace {

// Separators other than the blank, controls, format characters, private-use, surrogate and
// unassigned code points are invisible or break the line, so they are written as numbers.
bool prints(gunichar character) {
  // Classifies by Unicode general category; U+00A0 is a space separator but not ' ', so it gets
  // escaped.
  switch (g_unichar_type(character)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
      return false;
    case G_UNICODE_SPACE_SEPARATOR:
      return character == ' ';
    default:
      return true;
  }
}

void append_escaped(std::string& out, gunichar character) {
  switch (character) {
    case '\\': out += "\\\\"; return;
    case '"': out += "\\\""; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case '\0': out += "\\0"; return;
    default: {
      char number[16];
      const int length = std::snprintf(number, sizeof number, "\\u{%x}", static_cast<unsigned>(character));
      out.append(number, static_cast<std::size_t>(length));
    }
  }
}

}  // namespace

std::string quoted_form(std::string_view text) {
  std::string out = "\"";
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    // GLib's decoder takes a NUL for a cut-off sequence.
    if (*at == '\0') {
      append_escaped(out, 0);
      ++at;
      continue;
    }
    // Returns -1 for an invalid sequence and -2 for one cut off by the end of the text.
    const gunichar character = g_utf8_get_char_validated(at, end - at);
    if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
      // Only valid UTF-8 arrives over the bus; a stray byte still shows, as a replacement.
      out += "\xEF\xBF\xBD";
      // Skips a single byte, so the next byte starts a fresh decode; a lone 0xFF followed by "a"
      // gives U+FFFD then a.
      ++at;
      continue;
    }
    const char* next = g_utf8_next_char(at);
    if (character == '\\' || character == '"' || !prints(character)) {
      append_escaped(out, character);
    } else {
      // Copies the character's original UTF-8 bytes unchanged.
      out.append(at, next);
    }
    at = next;
  }
  out += '"';
  return out;
}

std::string list_form(const std::vector<std::string>& elements) {
  std::string out = "[";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted_form(elements[i]);
  }
  out += ']';
  return out;
}

bool is_deep_link(std::string_view argument) { return argument.starts_with(deep_link_prefix); }

std::string handover_lines(const std::vector<std::string>& arguments, std::string_view working_directory) {
  std::string lines;
  lines.append(text::second_launch_detected).append("\n");
  lines.append(text::arguments_label).append(list_form(arguments)).append("\n");
  lines.append(text::directory_label).append(quoted_form(working_directory)).append("\n");
  for (const auto& argument : arguments) {
    // The link is printed raw here, not quoted like in the list above.
    if (is_deep_link(argument)) lines.append(text::deep_link_found).append(argument).append("\n");
  }
  return lines;
}

}  // namespace app_lib
