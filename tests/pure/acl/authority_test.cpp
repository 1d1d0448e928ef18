// Decisions and scopes of the authority over a small table built for each behaviour.

#include "acl/authority.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "acl/texts.h"

namespace {

using namespace context::acl;
using shell::acl::Authority;
using shell::acl::CallOrigin;
using shell::acl::MatchedGrants;

// Builds a grant for the given window patterns, with an optional scope reference, webview patterns
// and an origin context that defaults to local. The braces follow CommandGrant's field order:
// context, windows, webviews, ref.
CommandGrant grant(std::vector<std::string> windows, std::optional<std::uint64_t> ref = std::nullopt,
                   std::vector<std::string> webviews = {}, GrantContext context = GrantContext::local()) {
  return {std::move(context), std::move(windows), std::move(webviews), ref};
}

// Produces a map scope value {"path": text}, the shape the scope tests later compare as JSON.
ScopeValue path(std::string text) {
  ScopeValue::Map map;
  map.emplace("path", ScopeValue::text(std::move(text)));
  return ScopeValue::map(std::move(map));
}

// Creation fails on patterns that do not parse; in that case the test is marked failed and the
// caller gets a null authority.
std::shared_ptr<Authority> make(GrantTable table) {
  auto authority = Authority::create({}, std::move(table));
  EXPECT_TRUE(authority.has_value());
  return authority ? *authority : nullptr;
}

// open_path carries references 1, 2, 1 so that repeated references can be observed. store|get is
// granted twice, and fs|read is allowed for main but denied for other. view|reload pairs window
// side with webview panel-?, remote|ping is granted only to one remote URL pattern, and
// broken|scope refers to reference 9, which scopes_by_ref lacks.
GrantTable sample_table() {
  GrantTable table;
  table.allowed["plugin:window|maximize"] = {grant({"main"})};
  table.allowed["plugin:opener|open_path"] = {grant({"main"}, 1), grant({"main"}, 2), grant({"main"}, 1)};
  table.allowed["plugin:store|get"] = {grant({"main"}), grant({"main"})};
  table.allowed["plugin:fs|read"] = {grant({"main"})};
  table.denied["plugin:fs|read"] = {grant({"other"})};
  table.allowed["plugin:view|reload"] = {grant({"side"}, std::nullopt, {"panel-?"})};
  table.allowed["plugin:remote|ping"] = {grant({"main"}, std::nullopt, {}, GrantContext::remote("https://example.org/*"))};
  table.allowed["plugin:broken|scope"] = {grant({"main"}, 9)};
  // Each reference maps to an allow list followed by a deny list of scope values.
  table.scopes_by_ref[1] = {{path("$HOME/**"), path("$TEMP/**")}, {path("$HOME/.ssh/**")}};
  table.scopes_by_ref[2] = {{path("$APPDATA/**")}, {}};
  // The plugin-wide scope for opener is kept apart from any command grant's reference.
  table.plugin_scopes["opener"] = {{ScopeValue::text("https://*")}, {ScopeValue::boolean(true)}};
  return table;
}

TEST(Authority, DecidesByKeyOriginAndLabel) {
  const auto authority = make(sample_table());
  const CallOrigin local = CallOrigin::local();
  struct Case {
    std::string_view name, window, webview;
    CallOrigin origin;
    bool allowed;
  };
  // fs|read is refused from main even though its only deny grant names window other, so here a
  // deny entry for the key refuses regardless of labels. A ? in a pattern matches exactly one
  // character, which is why panel-12 fails where panel-1 passes.
  const std::vector<Case> cases = {
      {"plugin:window|maximize", "main", "main", local, true},
      {"plugin:window|maximize", "other", "other", local, false},   // another window label
      {"plugin:window|maximize", "main2", "main2", local, false},   // labels match as a whole
      {"plugin:window|maximize", "mai", "mai", local, false},
      {"plugin:window|maximize", "main", "main", CallOrigin::remote("https://evil.example/"), false},
      {"plugin:window|Maximize", "main", "main", local, false},     // keys compare byte for byte
      {"plugin:window|maximize ", "main", "main", local, false},
      {"plugin:window|unknown", "main", "main", local, false},
      {"plugin:fs|read", "main", "main", local, false},             // denied although granted for "main"
      // Either label may decide alone, each against its own patterns.
      {"plugin:view|reload", "other", "panel-1", local, true},
      {"plugin:view|reload", "side", "other", local, true},
      {"plugin:view|reload", "other", "panel-12", local, false},
      {"plugin:view|reload", "panel-1", "side", local, false},
      {"plugin:remote|ping", "main", "main", CallOrigin::remote("https://example.org/page"), true},
      {"plugin:remote|ping", "main", "main", CallOrigin::remote("https://example.com/page"), false},
      {"plugin:remote|ping", "main", "main", local, false},         // a remote grant never serves local content
  };
  for (const Case& c : cases) {
    const auto decision = authority->check_call(c.name, c.window, c.webview, c.origin);
    EXPECT_EQ(decision.has_value(), c.allowed) << c.name << " from " << c.window << "/" << c.webview;
    // Every refusal has the same text, with the command name embedded exactly as passed, trailing
    // space included.
    if (!decision) {
      EXPECT_EQ(decision.error(), "Command " + std::string(c.name) + " not allowed by ACL");
    }
  }
}

// Both identical grants come back as pointers into the table's own list, in list order, without
// being merged.
TEST(Authority, KeyGrantedTwiceReturnsBothGrantsInOrder) {
  const auto authority = make(sample_table());
  const auto decision = authority->check_call("plugin:store|get", "main", "main", CallOrigin::local());
  ASSERT_TRUE(decision.has_value());
  const auto& list = authority->table().allowed.at("plugin:store|get");
  EXPECT_EQ(*decision, (MatchedGrants{&list[0], &list[1]}));
}

// References 1, 2, 1 contribute the allow lists [HOME, TEMP], [APPDATA] and [HOME, TEMP],
// concatenated in grant order to five values. Deny gets reference 1's .ssh entry twice and nothing
// from reference 2's empty list.
TEST(Authority, CommandScopeJoinsTheKeptGrantsReferencesWithoutDeduplicating) {
  const auto authority = make(sample_table());
  const auto decision = authority->check_call("plugin:opener|open_path", "main", "main", CallOrigin::local());
  ASSERT_TRUE(decision.has_value());
  const auto scope = authority->command_scope(*decision);
  ASSERT_TRUE(scope.has_value());
  std::vector<nlohmann::json> allow, deny;
  for (const auto* value : scope->allow) allow.push_back(*value);
  for (const auto* value : scope->deny) deny.push_back(*value);
  using nlohmann::json;
  EXPECT_EQ(allow, (std::vector<json>{{{"path", "$HOME/**"}}, {{"path", "$TEMP/**"}}, {{"path", "$APPDATA/**"}},
                                      {{"path", "$HOME/**"}}, {{"path", "$TEMP/**"}}}));
  EXPECT_EQ(deny, (std::vector<json>{{{"path", "$HOME/.ssh/**"}}, {{"path", "$HOME/.ssh/**"}}}));

  // Converted once: a second request hands out the very same values.
  const auto again = authority->command_scope(*decision);
  // This compares pointer vectors, so equality means both requests handed out the same stored
  // objects.
  EXPECT_EQ(again->allow, scope->allow);

  const auto plain = authority->check_call("plugin:window|maximize", "main", "main", CallOrigin::local());
  // A grant with no reference gives an empty scope, and so does an empty list of matched grants.
  EXPECT_TRUE(authority->command_scope(*plain)->allow.empty());
  EXPECT_TRUE(authority->command_scope({})->deny.empty());
}

// Reference 9 has no scopes_by_ref entry, yet the call is still allowed; the failure appears only
// when the scope is requested.
TEST(Authority, MissingCommandScopeNamesTheReference) {
  const auto authority = make(sample_table());
  const auto decision = authority->check_call("plugin:broken|scope", "main", "main", CallOrigin::local());
  ASSERT_TRUE(decision.has_value());
  const auto scope = authority->command_scope(*decision);
  ASSERT_FALSE(scope.has_value());
  EXPECT_EQ(scope.error(), "missing command scope for key 9");
}

TEST(Authority, PluginScopeIsThePluginsEntryOrEmpty) {
  const auto authority = make(sample_table());
  // Opener has one allow text and one deny boolean, and a second request returns the same
  // pointers.
  const auto opener = authority->plugin_scope("opener");
  ASSERT_EQ(opener.allow.size(), 1u);
  EXPECT_EQ(*opener.allow[0], "https://*");
  ASSERT_EQ(opener.deny.size(), 1u);
  EXPECT_EQ(*opener.deny[0], true);
  EXPECT_EQ(authority->plugin_scope("opener").allow, opener.allow);

  // A plugin absent from plugin_scopes gets empty lists rather than an error.
  const auto none = authority->plugin_scope("fs");
  EXPECT_TRUE(none.allow.empty());
  EXPECT_TRUE(none.deny.empty());
}

// Patterns are compiled at creation. An unclosed class or a triple star, in window or webview
// lists and in allowed or denied entries alike, makes create fail.
TEST(Authority, CreationFailsOnAPatternThatDoesNotParse) {
  for (const auto& [windows, webviews] : std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
           {{"main", "[oops"}, {}}, {{"main"}, {"a***"}}}) {
    GrantTable table;
    table.allowed["plugin:window|maximize"] = {grant(windows, std::nullopt, webviews)};
    EXPECT_FALSE(Authority::create({}, std::move(table)).has_value());
  }
  GrantTable denied;
  denied.denied["plugin:window|close"] = {grant({"[x"})};
  EXPECT_FALSE(Authority::create({}, std::move(denied)).has_value());
}

// Four threads each run 2000 rounds of check_call, command_scope and plugin_scope on one shared
// authority, and every wrong answer increments the atomic counter. Concurrent first requests for a
// scope must therefore still give each caller the full five-value list.
TEST(Authority, DecidesFromManyThreadsAtOnce) {
  const auto authority = make(sample_table());
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (!authority->check_call("plugin:opener|open_path", "main", "main", CallOrigin::local())) ++wrong;
        const auto decision = authority->check_call("plugin:opener|open_path", "main", "main", CallOrigin::local());
        if (!decision || authority->command_scope(*decision)->allow.size() != 5) ++wrong;
        if (authority->plugin_scope("opener").allow.size() != 1) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// With app commands not gated, a name without the plugin: prefix passes for any labels, with an
// empty grant list and an empty scope, but is still refused from remote content. Plugin calls are
// checked against the table either way.
TEST(Authority, GateChecksPluginCallsAndAppCommandsOnlyWhenGated) {
  const auto open = make(sample_table());
  const auto own = open->gate("prepare_pdf_save_transaction", "any", "any", CallOrigin::local());
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(own->empty());
  EXPECT_TRUE(open->command_scope(*own)->allow.empty());
  EXPECT_EQ(open->gate("prepare_pdf_save_transaction", "main", "main", CallOrigin::remote("https://x/")).error(),
            "Command prepare_pdf_save_transaction not allowed by ACL");
  EXPECT_EQ(open->gate("plugin:window|maximize", "main", "main", CallOrigin::local())->size(), 1u);
  EXPECT_EQ(open->gate("plugin:window|maximize", "other", "other", CallOrigin::local()).error(),
            "Command plugin:window|maximize not allowed by ACL");

  // Once app_commands_gated is set, app commands need grants of their own:
  // prepare_pdf_save_transaction has none and is refused, while save_file is allowed for main.
  GrantTable gated_table = sample_table();
  gated_table.app_commands_gated = true;
  gated_table.allowed["save_file"] = {grant({"main"})};
  const auto gated = make(std::move(gated_table));
  EXPECT_EQ(gated->gate("prepare_pdf_save_transaction", "main", "main", CallOrigin::local()).error(),
            "Command prepare_pdf_save_transaction not allowed by ACL");
  EXPECT_TRUE(gated->gate("save_file", "main", "main", CallOrigin::local()).has_value());
}

// Only names starting with the case-sensitive prefix plugin: are split. The split is at the first
// bar, so the command part may itself contain bars.
TEST(CallName, SplitsPluginCallsAtTheFirstBar) {
  const auto call = shell::acl::split_plugin_call("plugin:fs|read_file");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->plugin, "fs");
  EXPECT_EQ(call->command, "read_file");
  const auto odd = shell::acl::split_plugin_call("plugin:a|b|c");
  EXPECT_EQ(odd->plugin, "a");
  EXPECT_EQ(odd->command, "b|c");
  EXPECT_FALSE(shell::acl::split_plugin_call("prepare_pdf_save_transaction").has_value());
  EXPECT_FALSE(shell::acl::split_plugin_call("Plugin:fs|read").has_value());
}

TEST(GateTexts, ReadByteForByte) {
  EXPECT_EQ(shell::acl::not_allowed_by_acl("plugin:fs|read"), "Command plugin:fs|read not allowed by ACL");
  EXPECT_EQ(shell::acl::plugin_not_found("log"), "plugin log not found");
  EXPECT_EQ(shell::acl::command_not_found("scope-app-index"), "Command scope-app-index not found");
  // The largest 64-bit reference is printed in full decimal.
  EXPECT_EQ(shell::acl::missing_command_scope(18446744073709551615u),
            "missing command scope for key 18446744073709551615");
}

}  // namespace
