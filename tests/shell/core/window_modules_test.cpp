// The window and webview modules on a real GTK window under a real window manager (run through
// with_desktop.sh). Window-manager requests are asynchronous, so checks wait for their effect.
#include <gtest/gtest.h>

#include "core/webview_module.h"
#include "core/window_module.h"
#include "fixture_runtime.h"

namespace shell::core {
namespace {

using Json = nlohmann::json;
using testing::call;
using testing::FixtureRuntime;
using testing::wait_until;

// Each test gets a fresh runtime with a shown "main" window and fresh window and webview modules.
// Members are initialised in declaration order, so the runtime exists before the modules do. SetUp
// waits until the window is mapped before any test queries its geometry, because showing a window
// is a request to the window manager.
class WindowModules : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(runtime.main_window())); }));
  }
  // ask and ask_view record a rejection as a test failure and return a null Json so the test can
  // go on. becomes polls a query with no arguments until its answer equals expected, for at most
  // wait_until's five seconds.
  Json ask(std::string_view command, Json args = Json::object()) {
    auto answer = call(*window, runtime, command, std::move(args));
    EXPECT_TRUE(answer) << command << ": " << answer.error();
    return answer ? *answer : Json();
  }
  Json ask_view(std::string_view command, Json args = Json::object()) {
    auto answer = call(*webview, runtime, command, std::move(args));
    EXPECT_TRUE(answer) << command << ": " << answer.error();
    return answer ? *answer : Json();
  }
  bool becomes(std::string_view command, const Json& expected) {
    return wait_until([&] { return call(*window, runtime, command, Json::object()) == expected; });
  }

  FixtureRuntime runtime{true};
  std::unique_ptr<app::Plugin> window = make_window_module();
  std::unique_ptr<app::Plugin> webview = make_webview_module();
};

// The window is unmaximized first so that the requested size can apply. inner_size must reach
// exactly 1000 by 700. outer_size is at least as wide and strictly taller, because of the frame.
// The web view must come to fill the client area at offset 0,0.
TEST_F(WindowModules, SetSizeThenTheSizesAgree) {
  ask("unmaximize");
  EXPECT_EQ(ask("set_size", {{"width", 1000}, {"height", 700}}), Json(nullptr));
  ASSERT_TRUE(becomes("inner_size", Json{{"width", 1000}, {"height", 700}})) << ask("inner_size");
  auto outer = ask("outer_size");
  EXPECT_GE(outer["width"].get<int>(), 1000);
  EXPECT_GT(outer["height"].get<int>(), 700) << "the frame has a title bar";
  EXPECT_TRUE(wait_until([&] { return ask_view("webview_size") == Json{{"width", 1000}, {"height", 700}}; }))
      << ask_view("webview_size");
  EXPECT_EQ(ask_view("webview_position"), (Json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(ask("scale_factor"), Json(1));
}

// set_position moves the frame's outer corner. The client area then lies at or to the right of x
// 100, and strictly below y 120.
TEST_F(WindowModules, SetPositionMovesTheFrameAndTheClientAreaFollows) {
  EXPECT_EQ(ask("set_position", {{"x", 100}, {"y", 120}}), Json(nullptr));
  ASSERT_TRUE(becomes("outer_position", Json{{"x", 100}, {"y", 120}})) << ask("outer_position");
  auto inner = ask("inner_position");
  EXPECT_GE(inner["x"].get<int>(), 100);
  EXPECT_GT(inner["y"].get<int>(), 120) << "below the title bar";
}

// When maximized, the outer size must come to equal the current monitor's work-area size. Each
// internal_toggle_maximize flips the state and is waited for. Minimizing is undone through GTK
// directly with gtk_window_deiconify, and is_minimized must then turn false.
TEST_F(WindowModules, MaximizeUnmaximizeAndTheToggle) {
  ask("maximize");
  ASSERT_TRUE(becomes("is_maximized", true));
  auto area = ask("current_monitor")["workArea"]["size"];
  EXPECT_TRUE(wait_until([&] { return ask("outer_size") == area; })) << ask("outer_size") << " vs " << area;
  ask("unmaximize");
  ASSERT_TRUE(becomes("is_maximized", false));
  ask("internal_toggle_maximize");
  EXPECT_TRUE(becomes("is_maximized", true));
  ask("internal_toggle_maximize");
  EXPECT_TRUE(becomes("is_maximized", false));
  ask("minimize");
  EXPECT_TRUE(becomes("is_minimized", true));
  gtk_window_deiconify(runtime.main_window());
  EXPECT_TRUE(becomes("is_minimized", false));
}

// These are the defaults of a fresh window; focus arrives asynchronously after gtk_window_present.
// Once GTK makes the window non-resizable, is_maximizable reports false and the toggle leaves
// is_maximized false. That last check is read at once, with no wait.
TEST_F(WindowModules, StateQueries) {
  EXPECT_EQ(ask("title"), Json("Parchmint"));
  EXPECT_EQ(ask("get_all_windows"), Json::array({"main"}));
  EXPECT_EQ(ask("theme"), Json("light"));
  for (auto query : {"is_decorated", "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible",
                     "is_enabled"})
    EXPECT_EQ(ask(query), Json(true)) << query;
  for (auto query : {"is_fullscreen", "is_always_on_top"}) EXPECT_EQ(ask(query), Json(false)) << query;
  gtk_window_present(runtime.main_window());
  EXPECT_TRUE(becomes("is_focused", true));
  auto cursor = ask("cursor_position");
  EXPECT_TRUE(cursor["x"].is_number_integer() && cursor["y"].is_number_integer()) << cursor;
  gtk_window_set_resizable(runtime.main_window(), FALSE);
  EXPECT_EQ(ask("is_maximizable"), Json(false));
  ask("internal_toggle_maximize");
  EXPECT_EQ(ask("is_maximized"), Json(false)) << "a window that cannot be resized is not maximized by the toggle";
}

// A single 1920 by 1080 monitor at the origin is expected. monitor_from_point finds it at the last
// pixel, (1919, 1079), and gives null one step past the right edge at x 1920. So the monitor spans
// x from 0 to 1919.
TEST_F(WindowModules, MonitorsOfTheDisplay) {
  auto monitors = ask("available_monitors");
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0]["size"], (Json{{"width", 1920}, {"height", 1080}}));
  EXPECT_EQ(monitors[0]["position"], (Json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(monitors[0]["scaleFactor"], Json(1));
  EXPECT_EQ(ask("primary_monitor"), monitors[0]);
  EXPECT_EQ(ask("current_monitor"), monitors[0]);
  EXPECT_EQ(ask("monitor_from_point", {{"x", 1919}, {"y", 1079}}), monitors[0]);
  EXPECT_EQ(ask("monitor_from_point", {{"x", 1920}, {"y", 0}}), Json(nullptr));
}

// Each case expects an exact rejection text. For arguments, that is the first missing or ill-typed
// argument, or a value out of range such as a width of 0. A label naming no window is refused for
// the window module, and likewise for web views. Bytes in place of a JSON object are refused as
// well.
TEST_F(WindowModules, BadArgumentsAndUnknownLabelsAreRefused) {
  const std::vector<std::tuple<std::string, Json, std::string>> cases = {
      {"inner_size", {{"label", "other"}}, "no window has the label other"},
      {"inner_size", {{"label", 7}}, "label must be a text"},
      {"set_size", {{"width", 0}, {"height", 10}}, "width is out of range"},
      {"set_size", {{"width", 10}}, "missing argument: height"},
      {"set_position", {{"x", "1"}, {"y", 2}}, "x must be a finite number"},
      {"monitor_from_point", {{"x", 1}}, "missing argument: y"},
  };
  for (const auto& [command, args, error] : cases)
    EXPECT_EQ(call(*window, runtime, command, args), std::unexpected(Json(error))) << command << " " << args;
  EXPECT_EQ(call(*window, runtime, "maximize", ipc::SegmentedBytes(ipc::Bytes{0})), std::unexpected(Json("the arguments must be a JSON object")));
  EXPECT_EQ(call(*webview, runtime, "webview_size", Json{{"label", "x"}}), std::unexpected(Json("no web view has the label x")));
}

// get_all_webviews lists "main" inside the window "main". The devtools toggle is refused while
// developer extras are off. Once they are on, the first toggle opens the inspector, which shows as
// the inspector having a web view. The second toggle closes it again. Both are waited for on the
// main loop.
TEST_F(WindowModules, WebviewsAndTheInspectorToggle) {
  EXPECT_EQ(ask_view("get_all_webviews"), Json::array({Json{{"label", "main"}, {"windowLabel", "main"}}}));
  WebKitWebView* view = runtime.main_view();
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  EXPECT_EQ(call(*webview, runtime, "internal_toggle_devtools", Json::object()),
            std::unexpected(Json("the inspector is not enabled for this web view")));
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  ask_view("internal_toggle_devtools");
  ASSERT_TRUE(wait_until([&] { return webkit_web_inspector_get_web_view(inspector) != nullptr; }));
  ask_view("internal_toggle_devtools");
  EXPECT_TRUE(wait_until([&] { return webkit_web_inspector_get_web_view(inspector) == nullptr; }));
}

}  // namespace
}  // namespace shell::core

// InitGoogleTest takes its own flags out of argv first, so gtk_init_check sees only the rest. With
// no display, the run fails with exit code 1 rather than skipping the tests.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run through with_desktop.sh\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
