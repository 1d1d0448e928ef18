/*
 * Checks that a ReplyChannel passes only its first answer to the callback: the later reject and
 * resolve are dropped, and answered() turns true.
 */
#include "ipc/command_call.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell::ipc {
namespace {

TEST(ReplyChannel, TakesOnlyTheFirstAnswer) {
  std::vector<Answer> answers;
  ReplyChannel reply([&](Answer a) { answers.push_back(std::move(a)); });
  EXPECT_FALSE(reply.answered());
  reply.resolve(nullptr);
  reply.reject("late");
  reply.resolve(1);
  EXPECT_TRUE(reply.answered());
  EXPECT_EQ(answers, std::vector<Answer>{Answer{nullptr}});
}

}  // namespace
}  // namespace shell::ipc
