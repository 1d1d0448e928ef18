#include "plugins/store/store_values.h"

namespace shell::store {

namespace {

using Json = nlohmann::json;
using Serializer = nlohmann::detail::serializer<Json>;

// Counts what the serializer would write, keeping none of it.
class Counter final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  explicit Counter(std::size_t& count) : count_(count) {}
  void write_character(char) override { ++count_; }
  void write_characters(const char*, std::size_t length) override { count_ += length; }

 private:
  std::size_t& count_;
};

constexpr unsigned indent = 2;

// A text of printable ASCII without quotes or backslashes is written as it is: the serializer's
// work for each byte is left for the texts that need it, and the large values of a store are
// mostly such texts.
const std::string* plain_text(const Json& value) {
  if (!value.is_string()) return nullptr;
  const auto& text = value.get_ref<const std::string&>();
  for (const char c : text) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\' || (c & 0x80) != 0) return nullptr;
  }
  return &text;
}

// `"key": value` as it stands one level inside the object.
void write_entry(Serializer& out, nlohmann::detail::output_adapter_t<char>& raw, std::string_view key,
                 const Json& value) {
  raw->write_characters("  ", 2);
  out.dump(Json(key), true, false, indent, indent);
  raw->write_characters(": ", 2);
  if (const std::string* text = plain_text(value)) {
    raw->write_character('"');
    raw->write_characters(text->data(), text->size());
    raw->write_character('"');
  } else {
    out.dump(value, true, false, indent, indent);
  }
}

}  // namespace

Entries entries_of(Json object) {
  Entries entries;
  for (auto& [key, value] : object.get_ref<Json::object_t&>()) {
    const std::size_t size = entry_size(key, value);
    entries.emplace(key, std::make_shared<const StoredValue>(StoredValue{std::move(value), size}));
  }
  return entries;
}

std::size_t entry_size(std::string_view key, const Json& value) {
  std::size_t count = 0;
  nlohmann::detail::output_adapter_t<char> raw = std::make_shared<Counter>(count);
  Serializer out(raw, ' ');
  write_entry(out, raw, key, value);
  // ",\n" after each entry but the last, which has "\n" and takes the "}" line's place in the count.
  return count + 2;
}

std::size_t file_size(const Entries& entries) {
  std::size_t size = empty_file_size;
  for (const auto& [key, value] : entries) size += value->size;
  return size;
}

std::string file_text(const Entries& entries, std::size_t size) {
  if (entries.empty()) return "{}";
  std::string text;
  text.reserve(size);
  nlohmann::detail::output_adapter_t<char> raw = std::make_shared<nlohmann::detail::output_string_adapter<char>>(text);
  Serializer out(raw, ' ');
  raw->write_characters("{\n", 2);
  bool first = true;
  for (const auto& [key, value] : entries) {
    if (!std::exchange(first, false)) raw->write_characters(",\n", 2);
    write_entry(out, raw, key, value->json);
  }
  raw->write_characters("\n}", 2);
  return text;
}

}  // namespace shell::store
