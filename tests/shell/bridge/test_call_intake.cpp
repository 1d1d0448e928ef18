// A call becomes the same command call and caller whichever transport brought it; only a local
// caller's arguments are read and only its uploads taken.

#include "bridge/call_intake.h"

#include <gtest/gtest.h>

#include <optional>

#include "bridge/texts.h"

namespace shell::bridge {
namespace {

using Json = nlohmann::json;

// Records what take_call did: any answer it gave instead of dispatching, whether it dispatched,
// the call's JSON or byte payload, the arguments beside bytes, and the caller it built.
struct Outcome {
  std::optional<ipc::Answer> answer;
  bool dispatched = false;
  Json payload_json;
  std::optional<ipc::SegmentedBytes> payload_bytes;
  Json byte_args;
  std::optional<gate::Caller> caller;
};

class CallIntake : public testing::Test {
 protected:
  // Both labels are "main", and the dispatched caller carries the window label.
  CallIntake() {
    view_.window_label = "main";
    view_.webview_label = "main";
  }

  // Sends one fixed call through take_call with the given origin and argument source. The reply
  // channel captures an early answer and the dispatch callback copies what reached the command.
  // The tests read outcome as soon as this returns, so both callbacks are expected to run inside
  // take_call.
  Outcome take(acl::CallOrigin origin, const Receive& receive) {
    Outcome outcome;
    ipc::ReplyChannel reply([&outcome](ipc::Answer answer) { outcome.answer = std::move(answer); });
    take_call(IncomingCall{"plugin:fs|write", std::move(origin), &view_, std::move(reply)}, receive, AppHandle{},
              [&outcome](ipc::CommandCall& call, const gate::Caller& caller) {
                outcome.dispatched = true;
                if (auto* json = std::get_if<Json>(&call.payload)) outcome.payload_json = *json;
                if (auto* bytes = std::get_if<ipc::SegmentedBytes>(&call.payload)) outcome.payload_bytes = *bytes;
                outcome.byte_args = call.byte_args;
                outcome.caller = caller;
                EXPECT_EQ(call.name, "plugin:fs|write");
              });
    return outcome;
  }

  // Adds one chunk at offset 0; when its size equals total, the upload is complete.
  void upload(std::uint64_t id, std::uint64_t total, const ipc::Bytes& chunk) {
    ASSERT_TRUE(view_.uploads.add(id, 0, total, chunk, UploadAssembler::Clock::now()));
  }

  ViewState view_;
};

const Json handle_args = {{"rid", 3}};
const ipc::Bytes three_bytes = {1, 2, 3};

// A Receive that returns the same Received value each time it is asked.
Receive sent(Received received) {
  return [received] { return std::expected<Received, std::string_view>(received); };
}

// The upload id in ByteArgs is looked up in the view's assembler. Its bytes become the payload,
// the JSON beside them becomes byte_args, and the upload leaves the assembler.
TEST_F(CallIntake, ALocalCallerTakesItsUploadWithTheArgumentsBesideIt) {
  upload(7, 3, three_bytes);
  auto outcome = take(acl::CallOrigin::local(), sent(ByteArgs{handle_args, UploadId{7}}));
  ASSERT_TRUE(outcome.dispatched);
  EXPECT_EQ(outcome.payload_bytes, ipc::SegmentedBytes(three_bytes));
  EXPECT_EQ(outcome.byte_args, handle_args);
  EXPECT_EQ(outcome.caller->window_label, "main");
  EXPECT_EQ(outcome.caller->origin.kind, acl::CallOrigin::Kind::local);
  EXPECT_EQ(view_.uploads.open_uploads(), 0u) << "taken, not copied";
}

TEST_F(CallIntake, BytesSentInlineAndJsonArgumentsReachTheCommandAsSent) {
  auto bytes = take(acl::CallOrigin::local(), sent(ByteArgs{handle_args, ipc::SegmentedBytes(three_bytes)}));
  ASSERT_TRUE(bytes.dispatched);
  EXPECT_EQ(bytes.payload_bytes, ipc::SegmentedBytes(three_bytes));
  EXPECT_EQ(bytes.byte_args, handle_args);

  // With plain JSON arguments the payload is that JSON and byte_args stays null.
  auto json = take(acl::CallOrigin::local(), sent(Received(Json{{"path", "/tmp/a.pdf"}})));
  ASSERT_TRUE(json.dispatched);
  EXPECT_EQ(json.payload_json, Json({{"path", "/tmp/a.pdf"}}));
  EXPECT_TRUE(json.byte_args.is_null()) << "no bytes, so nothing beside them";
}

// For a remote origin the Receive is never called. The call reaches dispatch with null payload and
// byte_args, and upload 7 stays complete in the view.
TEST_F(CallIntake, ARemoteCallerReachesTheGateWithNothingItSentAndTouchesNoUpload) {
  upload(7, 3, three_bytes);
  bool read = false;
  auto outcome = take(acl::CallOrigin::remote("https://example.org/"), [&read] {
    read = true;
    return std::expected<Received, std::string_view>(ByteArgs{handle_args, UploadId{7}});
  });
  EXPECT_FALSE(read);
  ASSERT_TRUE(outcome.dispatched) << "the gate refuses it";
  EXPECT_TRUE(outcome.payload_json.is_null());
  EXPECT_TRUE(outcome.byte_args.is_null());
  EXPECT_EQ(outcome.caller->origin.kind, acl::CallOrigin::Kind::remote);
  EXPECT_EQ(outcome.caller->origin.url, "https://example.org/");
  EXPECT_TRUE(view_.uploads.take(7)) << "the upload is still the view's own";
}

// Upload 8 holds 3 of its 10 bytes. Each case is answered with its sentence as a rejection and
// never dispatched.
TEST_F(CallIntake, WhatCannotBeReadOrTakenRejectsTheCallBeforeTheGate) {
  upload(8, 10, three_bytes);
  struct Case {
    const char* what;
    Receive receive;
    std::string_view sentence;
  } cases[] = {
      {"unknown upload", sent(ByteArgs{handle_args, UploadId{99}}), text::unknown_payload},
      {"incomplete upload", sent(ByteArgs{handle_args, UploadId{8}}), text::unknown_payload},
      {"unreadable arguments",
       [] { return std::expected<Received, std::string_view>(std::unexpected(text::not_json)); }, text::not_json},
  };
  for (const auto& c : cases) {
    auto outcome = take(acl::CallOrigin::local(), c.receive);
    EXPECT_FALSE(outcome.dispatched) << c.what;
    ASSERT_TRUE(outcome.answer) << c.what;
    EXPECT_EQ(*outcome.answer, ipc::Answer(std::unexpected(Json(c.sentence)))) << c.what;
  }
  // Asking for incomplete upload 8 removed it, so the view holds no uploads.
  EXPECT_EQ(view_.uploads.open_uploads(), 0u) << "an incomplete upload a call asked for is dropped";
}

}  // namespace
}  // namespace shell::bridge
