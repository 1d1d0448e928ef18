/*
 * Tests ListenerRegistry, which files each listener under a web view label, an event name and an
 * optional target label, and returns the new listener's id from listen. reached lists the
 * listeners an emit would reach, and is_valid_event_name screens event names.
 */
#include <gtest/gtest.h>

#include "events/listener_registry.h"

namespace shell::events {
namespace {

std::vector<std::uint64_t> ids(const std::vector<const Listener*>& listeners) {
  std::vector<std::uint64_t> out;
  for (const Listener* listener : listeners) out.push_back(listener->id);
  return out;
}

// With no target, reached gives every listener of the event in listen order. With target "other",
// it gives the listeners aimed at "other" plus those registered in "other" without a target. An
// unknown target reaches none. unlisten needs the registering label, and forget_webview drops all
// of one label's listeners.
TEST(ListenerRegistry, EmitReachesEveryListenerAndEmitToOnlyItsTarget) {
  ListenerRegistry registry;
  auto in_main = registry.listen("main", "ping", std::nullopt, 1);
  auto for_other = registry.listen("main", "ping", "other", 2);
  auto in_other = registry.listen("other", "ping", std::nullopt, 3);
  registry.listen("main", "pong", std::nullopt, 4);
  EXPECT_EQ(ids(registry.reached("ping", std::nullopt)), (std::vector{in_main, for_other, in_other}));
  EXPECT_EQ(ids(registry.reached("ping", "other")), (std::vector{for_other, in_other}));
  EXPECT_EQ(ids(registry.reached("ping", "nobody")), std::vector<std::uint64_t>{});

  EXPECT_FALSE(registry.unlisten("other", "ping", in_main)) << "only the web view that listens can unlisten";
  EXPECT_TRUE(registry.unlisten("main", "ping", in_main));
  registry.forget_webview("other");
  EXPECT_EQ(ids(registry.reached("ping", std::nullopt)), std::vector{for_other});
}

TEST(ListenerRegistry, EventNames) {
  // Accepted names here use letters, digits, '-', '/', ':' and '_'. An empty name, a space, a
  // semicolon, a quote and a non-ASCII letter are each refused.
  for (const char* good : {"deep-link-received", "a/b:c_d", "X1"}) EXPECT_TRUE(is_valid_event_name(good)) << good;
  for (const char* bad : {"", "has space", "semi;colon", "quote\"", "ü"}) EXPECT_FALSE(is_valid_event_name(bad)) << bad;
}

}  // namespace
}  // namespace shell::events
