/*
 * Tests the route for calls that name no plugin. route_to_ipc_handler hands the call to the
 * application's handler, and answers "Command <name> not found" itself when the handler is empty
 * or returns false. ReplyChannel keeps only its first answer, and is_plugin_command needs the
 * exact lowercase "plugin:" prefix.
 */
#include "shell/ipc/ipc_handler_routing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shell::ipc {
namespace {

using nlohmann::json;

TEST(IpcHandlerRouting, TheShellAnswersExactlyWhatTheHandlerDeclines) {
  const IpcHandler none;
  const IpcHandler declining = [](CommandCall&) { return false; };
  const IpcHandler answering = [](CommandCall& call) {
    call.reply.resolve(json{{"handled", call.name}});
    return true;
  };
  struct Case {
    const IpcHandler* handler;
    Answer expected;
  };
  // An empty handler and one that declines both get the same not-found text, which carries the
  // call's name. An answering handler's value reaches the channel unchanged, and each case gets
  // exactly one answer.
  const Case cases[] = {
      {&none, std::unexpected(json("Command save it not found"))},
      {&declining, std::unexpected(json("Command save it not found"))},
      {&answering, json{{"handled", "save it"}}},
  };
  for (const auto& c : cases) {
    auto answers = std::make_shared<std::vector<Answer>>();
    CommandCall call{"save it", json::object(), ReplyChannel([answers](Answer a) { answers->push_back(std::move(a)); }),
                     {}};
    route_to_ipc_handler(call, *c.handler);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->front(), c.expected);
  }
}

TEST(ReplyChannel, TakesOnlyTheFirstAnswer) {
  std::vector<Answer> answers;
  ReplyChannel reply([&](Answer a) { answers.push_back(std::move(a)); });
  EXPECT_FALSE(reply.answered());
  // Once the first resolve is taken, the later reject and resolve are dropped, and answered()
  // stays true.
  reply.resolve(nullptr);
  reply.reject("late");
  reply.resolve(1);
  EXPECT_TRUE(reply.answered());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers.front(), Answer{nullptr});
}

// The prefix match is case-sensitive and needs the colon. "plugin|fs" and a plain name are not
// plugin commands.
TEST(IpcHandlerRouting, OnlyThePluginPrefixMarksAPluginCommand) {
  EXPECT_TRUE(is_plugin_command("plugin:fs|open"));
  EXPECT_FALSE(is_plugin_command("Plugin:fs|open"));
  EXPECT_FALSE(is_plugin_command("plugin|fs"));
  EXPECT_FALSE(is_plugin_command("prepare_pdf_save_transaction"));
}

}  // namespace
}  // namespace shell::ipc
