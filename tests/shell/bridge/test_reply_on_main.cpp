// A call's answer reaches the page on the main thread, once, and a dropped reply still ends the call.

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "bridge/reply_on_main.h"

namespace {

using shell::bridge::reply_on_main;
using shell::ipc::Answer;

struct Delivery {
  std::optional<Answer> answer;
  std::thread::id thread;
  int count = 0;
};

void record(Delivery*& delivery, Answer answer) {
  delivery->answer = std::move(answer);
  delivery->thread = std::this_thread::get_id();
  ++delivery->count;
}

void run_pending_sources() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(ReplyOnMain, DeliversTheFirstAnswerOnTheMainThreadFromAnyThread) {
  // As in the running program, the main thread owns the main context.
  ASSERT_TRUE(g_main_context_acquire(nullptr));
  Delivery delivery;
  auto channel = reply_on_main(&delivery, record);
  std::thread([&channel] {
    channel.resolve(7);
    channel.reject("late");
  }).join();
  EXPECT_EQ(delivery.count, 0) << "nothing is delivered off the main loop";
  run_pending_sources();
  ASSERT_EQ(delivery.count, 1);
  EXPECT_EQ(*delivery.answer, Answer(7));
  EXPECT_EQ(delivery.thread, std::this_thread::get_id());
  g_main_context_release(nullptr);
}

TEST(ReplyOnMain, ADroppedReplyEndsTheCallWithARejection) {
  Delivery delivery;
  { auto channel = reply_on_main(&delivery, record); }
  run_pending_sources();
  ASSERT_EQ(delivery.count, 1);
  EXPECT_EQ(*delivery.answer, Answer(std::unexpected(nlohmann::json("the command ended without an answer"))));
}

}  // namespace
