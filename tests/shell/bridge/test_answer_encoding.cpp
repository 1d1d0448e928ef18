// Both transports carry the same encoded answer: JSON text written one way, bytes and files as
// they came, and the relay's reply text made from it.

#include "bridge/answer_encoding.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include "bridge/ipc_message.h"

namespace shell::bridge {
namespace {

using Json = nlohmann::json;

// A JSON answer is written as text with bytes that are not UTF-8 replaced rather than refused, so
// the page always gets parseable text. The relay puts "+" before a resolved value and "-" before a
// rejection.
TEST(AnswerEncoding, JsonValuesAndRejectionsBecomeTheTextThePageParses) {
  auto value = encode_answer(ipc::Answer(Json{{"name", "a\xff"}, {"size", 3}}));
  ASSERT_TRUE(std::holds_alternative<JsonText>(value));
  EXPECT_EQ(std::get<JsonText>(value).text, "{\"name\":\"a\xef\xbf\xbd\",\"size\":3}") << "not UTF-8: replaced";
  EXPECT_FALSE(std::get<JsonText>(value).rejected);
  EXPECT_EQ(relay_reply(std::get<JsonText>(value)), "+" + std::get<JsonText>(value).text);

  // A rejection keeps its sentence as a quoted JSON string after the "-", and rejection_text gives
  // the same reply. A bytes reply is "=" followed by the byte count.
  auto refused = encode_answer(std::unexpected(Json("forbidden path: /etc")));
  ASSERT_TRUE(std::holds_alternative<JsonText>(refused));
  EXPECT_TRUE(std::get<JsonText>(refused).rejected);
  EXPECT_EQ(relay_reply(std::get<JsonText>(refused)), "-\"forbidden path: /etc\"");
  EXPECT_EQ(relay_reply(rejection_text("forbidden path: /etc")), "-\"forbidden path: /etc\"");
  EXPECT_EQ(relay_bytes_reply(42), "=42");
}

TEST(AnswerEncoding, BytesAndFilesTravelAsTheyCame) {
  auto bytes = encode_answer(ipc::Answer(ipc::Bytes{0, 255, 7}));
  ASSERT_TRUE(std::holds_alternative<ipc::Bytes>(bytes));
  EXPECT_EQ(std::get<ipc::Bytes>(bytes), (ipc::Bytes{0, 255, 7}));

  // The descriptor comes out with the same number, so the encoder passes the open file along
  // instead of reading it. The size 9 is carried as given, not checked against the file.
  int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  auto file = encode_answer(ipc::Answer(ipc::FileBytes{FileDescriptor(fd), 9}));
  ASSERT_TRUE(std::holds_alternative<ipc::FileBytes>(file));
  EXPECT_EQ(std::get<ipc::FileBytes>(file).fd.get(), fd) << "the same open file, never read here";
  EXPECT_EQ(std::get<ipc::FileBytes>(file).size, 9u);
}

}  // namespace
}  // namespace shell::bridge
