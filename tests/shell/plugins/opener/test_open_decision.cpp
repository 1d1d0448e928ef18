/*
 * Checks the opener's decisions. allowed_url matches a whole URL against the allow and deny url
 * entries of CallScopes, and refuses any named program or control character. allowed_path resolves
 * an absolute path, links included, and matches the result against path patterns whose variables a
 * DirectoryOf callback fills in; revealed_item accepts an absolute path to an existing item. A
 * refusal is a fixed sentence ending in the input exactly as given, and the OpenPath fixture
 * builds a throwaway tree with one link leading out of home and one leading in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugins/opener/open_decision.h"

namespace shell::opener {
namespace {

using Json = nlohmann::json;
namespace stdfs = std::filesystem;

// Makes one single-key object per pattern, the shape of a scope entry.
std::vector<Json> entries(std::string_view key, std::initializer_list<const char*> patterns) {
  std::vector<Json> out;
  for (const char* pattern : patterns) out.push_back(Json{{key, pattern}});
  return out;
}

// In these tests' CallScopes, path entries sit first, deny entries second and the allowed URL
// patterns third; none fills a slot with no entries.
const std::vector<Json> none;
const std::vector<Json> default_urls = entries("url", {"mailto:*", "tel:*", "http://*", "https://*"});
// Each pattern grants everything below one directory variable; the callback in decide sets what
// each variable names.
const std::vector<Json> open_path_scope =
    entries("path", {"$APPDATA/**", "$APPCONFIG/**", "$APPCACHE/**", "$APPLOCALDATA/**", "$APPLOG/**", "$RESOURCE/**",
                     "$HOME/**", "$TEMP/**"});

// Matching is over the whole string and is case-sensitive, so a leading space, an upper-case
// scheme or "https:/" fails. Control characters are refused anywhere, whether C0, DEL or C1, while
// U+00A0, accented letters and percent escapes pass untouched. Any named program is refused, even
// for an allowed URL.
TEST(OpenUrl, TheWholeUrlMustMatchADefaultPatternAndNoProgramBeNamed) {
  CallScopes scopes{none, none, default_urls, none};
  struct Case {
    std::string url;
    bool allowed;
  };
  using namespace std::string_literals;
  for (const Case& c : std::vector<Case>{
           {"https://example.org/a?b=c#d", true},
           {"http://example.org", true},
           {"mailto:someone@example.org", true},
           {"tel:+4912345", true},
           {"file:///etc/passwd", false},
           {"ftp://example.org/", false},
           {"javascript:alert(1)", false},
           {" https://example.org", false},  // matched as a whole, not as a part
           {"HTTPS://example.org", false},
           {"https:/example.org", false},
           {"", false},
           // A control character anywhere: a NUL would cut the launched URL short, a line break or
           // an escape would reach the handler inside its argument.
           {"https://example.org/a\0/../evil"s, false},
           {"https://example.org/a\nb", false},
           {"https://example.org/a\rb", false},
           {"https://example.org/a\tb", false},
           {"mailto:a@example.org\x1b[2J", false},
           {"https://example.org/\x7f", false},
           {"https://example.org/\xc2\x9b", false},   // U+009B, a C1 control
           {"https://example.org/\xc2\xa0", true},    // U+00A0 is no control
           {"https://example.org/caf\xc3\xa9", true},
           {"https://example.org/a%0Ab%00", true},  // percent-encoded, the handler gets the text as is
       }) {
    auto answer = allowed_url(c.url, std::nullopt, scopes);
    EXPECT_EQ(answer.has_value(), c.allowed) << c.url;
    if (answer) {
      // On success the URL comes back unchanged.
      EXPECT_EQ(*answer, c.url);
    } else {
      EXPECT_EQ(answer.error(), "Not allowed to open url " + c.url);
    }
  }
  EXPECT_EQ(allowed_url("https://example.org", std::string("firefox"), scopes).error(),
            "Not allowed to open url https://example.org");
}

// A deny entry overrides a matching allow pattern. A path entry of "**" grants no URL, and with no
// url entries nothing opens.
TEST(OpenUrl, DenyEntriesWinAndPathEntriesPlayNoPart) {
  auto deny = entries("url", {"https://blocked.example/*"});
  EXPECT_FALSE(allowed_url("https://blocked.example/x", std::nullopt, CallScopes{none, deny, default_urls, none}));
  EXPECT_TRUE(allowed_url("https://open.example/x", std::nullopt, CallScopes{none, deny, default_urls, none}));
  auto paths = entries("path", {"**"});
  EXPECT_FALSE(allowed_url("ftp://x", std::nullopt, CallScopes{paths, none, default_urls, none}));
  EXPECT_FALSE(allowed_url("https://x", std::nullopt, CallScopes{none, none, none, none}));
}

class OpenPath : public testing::Test {
 protected:
  // The root is per process and cleared first, so a tree left from an earlier run cannot change
  // results. home/link-out leads from home to outside, and outside/link-in.pdf leads from outside
  // to a file in home. The last folder's name carries glob characters.
  void SetUp() override {
    root_ = stdfs::temp_directory_path() / ("open_decision_" + std::to_string(::getpid()));
    stdfs::remove_all(root_);
    for (const char* dir : {"home/docs", "home/.local/share/org.example.app", "tmp", "outside", "we[ir]d*home"}) {
      stdfs::create_directories(root_ / dir);
    }
    for (const char* file : {"home/docs/a.pdf", "tmp/t.txt", "outside/secret.pdf", "we[ir]d*home/in.txt"}) {
      std::ofstream(root_ / file) << "x";
    }
    stdfs::create_symlink(root_ / "outside", root_ / "home/link-out");
    stdfs::create_symlink(root_ / "home/docs/a.pdf", root_ / "outside/link-in.pdf");
  }
  void TearDown() override { stdfs::remove_all(root_); }

  // home_dir chooses the folder $HOME stands for. appdata and applocaldata share one folder,
  // resource has none, and any other key maps to a folder that does not exist below home.
  std::expected<std::string, std::string> decide(const std::string& path, std::string home_dir = "home",
                                                 std::optional<std::string> program = std::nullopt) const {
    CallScopes scopes{open_path_scope, none, default_urls, none};
    std::string home = (root_ / home_dir).string();
    std::string temp = (root_ / "tmp").string();
    DirectoryOf directory_of = [home, temp](std::string_view key) -> std::optional<std::string> {
      if (key == "home") return home;
      if (key == "temp") return temp;
      if (key == "appdata" || key == "applocaldata") return home + "/.local/share/org.example.app";
      if (key == "resource") return std::nullopt;  // unavailable: the pattern allows nothing
      return home + "/missing/" + std::string(key);
    };
    return allowed_path(path, program, scopes, directory_of);
  }

  stdfs::path root_;
};

// A path is allowed only if, after '..' and links are resolved, it lies strictly below a pattern's
// directory. So home itself and the neighbouring name homeless fail, a missing file below an
// allowed folder passes, and a link decides by its target. Relative, empty and NUL-bearing paths
// are refused.
TEST_F(OpenPath, AllowedOnlyWithinThePatternsAfterResolving) {
  struct Case {
    std::string path;
    bool allowed;
  };
  std::string r = root_.string();
  for (const Case& c : std::vector<Case>{
           {r + "/home/docs/a.pdf", true},
           {r + "/home/docs", true},
           {r + "/tmp/t.txt", true},
           {r + "/home/.local/share/org.example.app/store.json", true},  // missing, below an allowed directory
           {r + "/outside/link-in.pdf", true},                           // a link into home: its target decides
           {r + "/outside/secret.pdf", false},
           {r + "/home/../outside/secret.pdf", false},
           {r + "/home/link-out/secret.pdf", false},  // a link out of home
           {r + "/home", false},                      // the directory itself is not below itself
           {r + "/homeless", false},
           {"home/docs/a.pdf", false},  // relative: names nothing the page could know
           {r + "/home/docs/a.pdf" + std::string("\0/x", 3), false},
           {"/etc/passwd", false},
           {"", false},
       }) {
    auto answer = decide(c.path);
    EXPECT_EQ(answer.has_value(), c.allowed) << c.path;
    if (!answer) {
      EXPECT_EQ(answer.error(), "Not allowed to open path " + c.path);
    }
  }
  // A success returns the resolved path: docs/../docs/a.pdf becomes home/docs/a.pdf.
  EXPECT_EQ(decide(r + "/home/docs/../docs/a.pdf").value(), r + "/home/docs/a.pdf");
}

// Naming a program refuses the path, even when the name is empty.
TEST_F(OpenPath, AnyNamedProgramIsRefused) {
  std::string path = root_.string() + "/home/docs/a.pdf";
  EXPECT_EQ(decide(path, "home", std::string("evince")).error(), "Not allowed to open path " + path);
  EXPECT_EQ(decide(path, "home", std::string("")).error(), "Not allowed to open path " + path);
}

// The value given for $HOME is matched as literal text, so its brackets and star widen nothing.
// With it as home, the real home folder falls outside every pattern.
TEST_F(OpenPath, ADirectoryWithWildcardCharactersStandsOnlyForItself) {
  std::string r = root_.string();
  EXPECT_TRUE(decide(r + "/we[ir]d*home/in.txt", "we[ir]d*home"));
  EXPECT_FALSE(decide(r + "/home/docs/a.pdf", "we[ir]d*home"));
}

TEST_F(OpenPath, RevealTakesOnlyAnAbsolutePathToAnItemThatExists) {
  std::string r = root_.string();
  stdfs::create_symlink(r + "/nowhere", r + "/home/dangling");
  struct Case {
    std::string path;
    std::string answer;  // the item, or the sentence
  };
  for (const Case& c : std::vector<Case>{
           {r + "/home/docs/a.pdf", r + "/home/docs/a.pdf"},
           {r + "/home/docs/../docs/a.pdf", r + "/home/docs/a.pdf"},
           {r + "/home/link-out/secret.pdf", r + "/outside/secret.pdf"},  // its directory resolved
           {r + "/outside/link-in.pdf", r + "/outside/link-in.pdf"},      // its own name not followed
           {r + "/home/dangling", r + "/home/dangling"},
           {"etc", "Unable to reveal a path that is not absolute: etc"},
           {"etc/hostname", "Unable to reveal a path that is not absolute: etc/hostname"},
           {"./etc", "Unable to reveal a path that is not absolute: ./etc"},
           {"", "Unable to reveal a path that is not absolute: "},
           {r + "/home/docs/missing.pdf",
            "Unable to reveal a path that does not exist: " + r + "/home/docs/missing.pdf"},
           {r + "/home/docs/a.pdf" + std::string("\0/x", 3),
            "Unable to reveal a path that does not exist: " + r + "/home/docs/a.pdf" + std::string("\0/x", 3)},
       }) {
    auto answer = revealed_item(c.path);
    // Compares the item on success, or the sentence on refusal, against the same column.
    EXPECT_EQ(answer ? *answer : answer.error(), c.answer) << c.path;
  }
}

}  // namespace
}  // namespace shell::opener
