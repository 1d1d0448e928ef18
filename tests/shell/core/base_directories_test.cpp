/*
 * Checks base_directories_from, which builds a user's directories from an environment lookup and a
 * home path. Also checks resolve_base_directory, which maps a key to one of those directories,
 * adding the application identifier for the app keys. A shared key table is checked row by row,
 * and current_user_directories is checked on the running process.
 */
#include "core/base_directories.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "directory_keys.h"

namespace shell::core {
namespace {

const std::string identifier = directory_keys_test::identifier();

// The environment is a fixed map; names it lacks answer nullopt.
EnvironmentLookup lookup(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// Turns a failure into "error: " plus its sentence, so results and errors compare in one
// EXPECT_EQ.
std::string resolved(std::string_view key, const UserDirectories& dirs) {
  auto dir = resolve_base_directory(key, dirs, identifier);
  return dir ? *dir : "error: " + dir.error();
}

// The home path's trailing slash is dropped, and temp falls back to /tmp. The app keys add the
// identifier under data, config and cache, and applog is a logs folder under appdata.
TEST(BaseDirectories, DefaultsBelowHomeWhenNothingIsSet) {
  auto dirs = base_directories_from(lookup({}), "/home/u/");
  const std::map<std::string, std::string> expected = {
      {"appdata", "/home/u/.local/share/app.parchmint.desktop"},
      {"applocaldata", "/home/u/.local/share/app.parchmint.desktop"},
      {"appconfig", "/home/u/.config/app.parchmint.desktop"},
      {"appcache", "/home/u/.cache/app.parchmint.desktop"},
      {"applog", "/home/u/.local/share/app.parchmint.desktop/logs"},
      {"home", "/home/u"},
      {"data", "/home/u/.local/share"},
      {"localdata", "/home/u/.local/share"},
      {"config", "/home/u/.config"},
      {"cache", "/home/u/.cache"},
      {"log", "/home/u/.local/state"},
      {"exe", "/home/u/.local/bin"},
      {"font", "/home/u/.local/share/fonts"},
      {"temp", "/tmp"},
  };
  for (const auto& [key, dir] : expected) EXPECT_EQ(resolved(key, dirs), dir) << key;
}

TEST(BaseDirectories, EveryKeyOfTheTableResolvesToItsDirectory) {
  const auto dirs = directory_keys_test::session_directories();
  for (const auto& row : directory_keys_test::rows()) {
    const std::string key = row["key"];
    EXPECT_EQ(resolved(key, dirs), row["directory"].get<std::string>()) << key;
  }
  // The group key of the application directories stands for no one directory.
  EXPECT_EQ(resolved("app", dirs), "error: " + std::string(text::unknown_directory) + "app");
}

// XDG values count only when absolute, and they are normalized: trailing and repeated slashes go
// and ".." is resolved, so /c//x/../y becomes /c/y. The relative XDG_CONFIG_HOME falls back to a
// folder under home.
TEST(BaseDirectories, XdgVariablesCountOnlyWhenAbsolute) {
  auto dirs = base_directories_from(lookup({{"XDG_DATA_HOME", "/d/"},
                                            {"XDG_CONFIG_HOME", "relative/config"},
                                            {"XDG_CACHE_HOME", "/c//x/../y"},
                                            {"XDG_RUNTIME_DIR", "/run/user/1"},
                                            {"TMPDIR", "/var/tmp/"}}),
                                    "/h");
  EXPECT_EQ(resolved("appdata", dirs), "/d/app.parchmint.desktop");
  EXPECT_EQ(resolved("applog", dirs), "/d/app.parchmint.desktop/logs");
  EXPECT_EQ(resolved("appconfig", dirs), "/h/.config/app.parchmint.desktop") << "a relative XDG value is ignored";
  EXPECT_EQ(resolved("cache", dirs), "/c/y");
  EXPECT_EQ(resolved("runtime", dirs), "/run/user/1");
  EXPECT_EQ(resolved("temp", dirs), "/var/tmp");

  // TMPDIR follows the same rule: a relative value leaves temp at /tmp.
  EXPECT_EQ(resolved("temp", base_directories_from(lookup({{"TMPDIR", "tmp"}}), "/h")), "/tmp");
}

// Keys whose directory is unset fail with unavailable_directory plus the key; once a value is set
// they resolve to it.
TEST(BaseDirectories, MissingAndUnknownDirectoriesAreErrors) {
  auto dirs = base_directories_from(lookup({}), "/h");
  for (std::string_view key : {"runtime", "resource", "audio", "desktop", "document", "download", "picture", "public",
                               "template", "video"}) {
    auto dir = resolve_base_directory(key, dirs, identifier);
    ASSERT_FALSE(dir) << key;
    EXPECT_EQ(dir.error(), std::string(text::unavailable_directory) + std::string(key));
  }
  dirs.download = "/h/Downloads";
  dirs.resource = "/opt/parchmint";
  EXPECT_EQ(resolved("download", dirs), "/h/Downloads");
  EXPECT_EQ(resolved("resource", dirs), "/opt/parchmint");

  // Names outside the table fail with unknown_directory plus the key. That includes a wrong case,
  // a leading $, the group key app and a trailing "/..".
  for (std::string_view key : {"", "APPDATA", "$APPDATA", "app", "appdata/..", "documents"}) {
    auto dir = resolve_base_directory(key, dirs, identifier);
    ASSERT_FALSE(dir) << key;
    EXPECT_EQ(dir.error(), std::string(text::unknown_directory) + std::string(key));
  }
}

// On the running process every listed directory starts with '/'. resource equals the test binary's
// folder, which the build passes in as TEST_BINARY_DIR.
TEST(BaseDirectories, CurrentDirectoriesAreAbsoluteAndNameTheProgramFolder) {
  auto dirs = current_user_directories();
  for (const auto* dir : {&dirs.home, &dirs.data, &dirs.config, &dirs.cache, &dirs.temp, &dirs.resource})
    EXPECT_EQ(dir->front(), '/') << *dir;
  EXPECT_EQ(dirs.resource, std::string(TEST_BINARY_DIR));
}

}  // namespace
}  // namespace shell::core
