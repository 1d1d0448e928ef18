#include <gtest/gtest.h>

#include "plugins/store/store_values.h"

namespace shell::store {
namespace {

using Json = nlohmann::json;

// The file the store writes is the JSON library's own pretty print, and its size is counted right
// however the values nest, escape or spell their numbers.
TEST(StoreValues, TheCountedSizeIsTheWrittenTextsAndTheTextIsThePrettyPrint) {
  for (const Json& values : std::vector<Json>{
           Json::object(),
           {{"a", 1}},
           {{"", nullptr}},
           {{"b", {{"x", 1}, {"list", {1, "two", Json::array(), Json::object()}}}}, {"a", "é"}},
           {{"escapes \"\\\n\t\x01", "\x1f\"/\\ 𝄞 ✓"}, {"n", {-0.0, 1e300, 3.141592653589793, -7, 18446744073709551615u}}},
           {{"deep", {{"a", {{"b", {{"c", {1, {2, {3}}}}}}}}}}, {"t", true}, {"f", false}},
           {{"plain", " ~!#$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}"}, {"del", "\x7f"}, {"empty", ""}},
       }) {
    auto entries = entries_of(values);
    const std::size_t size = file_size(entries);
    const std::string text = file_text(entries, size);
    EXPECT_EQ(text, values.dump(2));
    EXPECT_EQ(size, text.size()) << text;
  }
}

TEST(StoreValues, TextThatIsNotUtf8CannotBeCounted) {
  EXPECT_THROW((void)entry_size("key", Json("\xff\xfe")), Json::type_error);
  EXPECT_THROW((void)entry_size("\xc3", Json(1)), Json::type_error);
}

}  // namespace
}  // namespace shell::store
