/*
 * Exercises run_on_thread, which runs a job on a new named thread with a requested stack size, or
 * returns the system's error text when that thread cannot be created. It also exercises
 * build_context_or_exit, which returns the built context or, on failure, prints a failure report
 * naming the thread and exits with status 101.
 */
#include "startup/context_thread.h"

#include <pthread.h>

#include <gtest/gtest.h>

namespace {

TEST(ContextThread, RunsTheJobOnAThreadWithExactlyTheStackAsked) {
  std::size_t stack = 0;
  pthread_t runner{};
  char name[16] = {};
  const auto ran = app_lib::run_on_thread(
      [&] {
        runner = pthread_self();
        pthread_attr_t attributes;
        // pthread_getattr_np reads the running thread's actual attributes, so the stack size seen
        // here is the one that was applied.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
      },
      app_lib::context_thread_stack_size, app_lib::context_thread_name);
  ASSERT_TRUE(ran.has_value()) << ran.error();
  // context_thread_stack_size is expected to be 8 MiB exactly, not rounded.
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_FALSE(pthread_equal(runner, pthread_self()));
  EXPECT_STREQ(name, app_lib::context_thread_name);
}

TEST(ContextThread, AThreadThatCannotBeMadeIsAnErrorWithTheSystemsText) {
  bool ran_job = false;
  // A 2^46-byte stack (64 TiB) cannot be created, so the job must never run and the error must
  // carry some text.
  const auto ran = app_lib::run_on_thread([&] { ran_job = true; }, std::size_t{1} << 46, "too-big");
  ASSERT_FALSE(ran.has_value());
  EXPECT_FALSE(ran.error().empty());
  EXPECT_FALSE(ran_job);
}

TEST(ContextThread, BuildsTheProductContext) {
  const context::ApplicationContext built = app_lib::build_context_or_exit();
  EXPECT_EQ(built.config.product_name, "Parchmint");
  EXPECT_NE(built.authority, nullptr);
}

TEST(ContextThreadDeathTest, AFailedBuildReportsAndEndsWith101) {
  // Version "4.0" lacks its patch number, so parsing stops at byte 3 and the build fails.
  const auto bad = [] { return context::build_application_context_from({context::builtin_dev_url, "4.0", "main"}); };
  EXPECT_EXIT((void)app_lib::build_context_or_exit(bad), ::testing::ExitedWithCode(101),
              "^thread 'gen-context' failed: unexpected error result: version: unexpected end of input while "
              "parsing patch version number at byte 3, at [^\n]*context_thread_test.cpp:[0-9]+:[0-9]+\n"
              "the generated application context failed during its creation\n$");
}

}  // namespace
