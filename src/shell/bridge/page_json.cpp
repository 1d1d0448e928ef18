/*
 * Parses page JSON through nlohmann's SAX interface. Each event is forwarded to the library's own
 * DOM builder while the nesting is counted, so a value nested too deeply stops the parse before it
 * is built. parse_page_json refuses oversized text first, then tells a value that is too deep from
 * malformed text. page_json_sentence maps each error to its sentence.
 */
#include "bridge/page_json.h"

#include <string>

#include "bridge/texts.h"

namespace shell::bridge {

namespace {

using Json = nlohmann::json;

// Builds the value as the library's own reader does, and stops at the first level too deep.
class BoundedReader final : public nlohmann::json_sax<Json> {
 public:
  // The DOM builder is made with exceptions off, so a failure makes it return false instead of
  // throwing.
  explicit BoundedReader(Json& into) : dom_(into, false) {}

  bool null() override { return dom_.null(); }
  bool boolean(bool value) override { return dom_.boolean(value); }
  bool number_integer(number_integer_t value) override { return dom_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) override { return dom_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) override { return dom_.number_float(value, text); }
  bool string(string_t& value) override { return dom_.string(value); }
  bool binary(binary_t& value) override { return dom_.binary(value); }
  bool key(string_t& value) override { return dom_.key(value); }
  bool start_object(std::size_t size) override { return enter() && dom_.start_object(size); }
  bool end_object() override { return leave() && dom_.end_object(); }
  bool start_array(std::size_t size) override { return enter() && dom_.start_array(size); }
  bool end_array() override { return leave() && dom_.end_array(); }
  // Records the syntax error and returns false, which stops the parse; the error position and text
  // are not used.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    malformed_ = true;
    return false;
  }

  [[nodiscard]] bool too_deep() const { return too_deep_; }
  [[nodiscard]] bool malformed() const { return malformed_; }

 private:
  // With a limit of 128, the 128th nested opening is accepted. The 129th sets too_deep_ and
  // returns false, which aborts the parse. The flag stays set, so later calls also refuse.
  bool enter() {
    if (++depth_ > max_page_json_depth) too_deep_ = true;
    return !too_deep_;
  }
  bool leave() {
    --depth_;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
  bool malformed_ = false;
};

}  // namespace

std::string_view page_json_sentence(PageJsonError error) {
  switch (error) {
    case PageJsonError::too_deep: return text::too_deep;
    case PageJsonError::too_large: return text::message_too_large;
    // not_json, and any value outside the listed ones, falls through to the not_json sentence.
    case PageJsonError::not_json: break;
  }
  return text::not_json;
}

std::expected<nlohmann::json, PageJsonError> parse_page_json(std::string_view text) {
  if (text.size() > max_page_message_size) return std::unexpected(PageJsonError::too_large);
  Json value;
  BoundedReader reader(value);
  // The strict flag requires the text to hold exactly one value with nothing after it, and
  // comments count as errors.
  bool parsed = Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, true, false);
  // Too deep is checked first because that abort also makes sax_parse return false, and it would
  // otherwise be reported as not JSON.
  if (reader.too_deep()) return std::unexpected(PageJsonError::too_deep);
  if (!parsed || reader.malformed()) return std::unexpected(PageJsonError::not_json);
  return value;
}

}  // namespace shell::bridge
