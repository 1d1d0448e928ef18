// The page's dialog arguments read into chooser and message settings, and a chooser's answer.

#include "plugins/dialog/dialog_requests.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace shell::dialog {
namespace {

using Json = nlohmann::json;

// Puts the given value under "options", the member the chooser requests read their settings from.
Json with_options(Json options) { return {{"options", std::move(options)}}; }

TEST(ChooserRequests, AnOpenWithoutOptionsPicksOneFileAnywhere) {
  // A missing options member, a null one and an empty object all give the same defaults, so each
  // counts as absent.
  for (const Json& args : {Json::object(), Json{{"options", nullptr}}, with_options(Json::object())}) {
    auto request = open_request(args);
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->action, ChooserAction::open_file);
    EXPECT_FALSE(request->multiple);
    EXPECT_TRUE(request->title.empty());
    EXPECT_TRUE(request->filters.empty());
    EXPECT_FALSE(request->folder);
    EXPECT_FALSE(request->name);
  }
}

TEST(ChooserRequests, EveryOptionReachesTheChooser) {
  auto request = open_request(with_options({{"title", "Pick PDFs"},
                                            {"multiple", true},
                                            {"directory", true},
                                            {"filters", {{{"name", "PDF"}, {"extensions", {"pdf", "*"}}}}}}));
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->action, ChooserAction::open_directory);
  EXPECT_TRUE(request->multiple);
  EXPECT_EQ(request->title, "Pick PDFs");
  ASSERT_EQ(request->filters.size(), 1u);
  EXPECT_EQ(request->filters[0].name, "PDF");
  // Each extension becomes a glob that matches any letter case, as "pdf" gives "*.[pP][dD][fF]",
  // while "*" stays as it is and matches every file.
  EXPECT_EQ(request->filters[0].patterns, (std::vector<std::string>{"*.[pP][dD][fF]", "*"}));

  // A save has neither flag: whatever the page sends there, it picks one file.
  auto save = save_request(with_options({{"multiple", true}, {"directory", true}}));
  ASSERT_TRUE(save) << save.error();
  // The save action comes from calling save_request, not from any option.
  EXPECT_EQ(save->action, ChooserAction::save);
  EXPECT_FALSE(save->multiple);
}

TEST(ChooserRequests, TheDefaultPathSetsTheFolderAndTheProposedName) {
  // mkdtemp needs a writable buffer ending in six X's, which it replaces in place, so after the
  // call pattern holds the created folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "parchmint-dialog-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  struct Case {
    std::string default_path;
    bool save;
    std::optional<std::string> folder;
    std::optional<std::string> name;
  };
  // Each case gives the default path, whether a save is asked, then the expected folder and
  // proposed name. A path naming an existing folder is kept as given, trailing slash included. A
  // relative path yields only its last part as the name, and an empty path sets neither.
  const Case cases[] = {
      {folder, true, folder, std::nullopt},                 // an existing folder: start there
      {folder + "/", false, folder + "/", std::nullopt},
      {folder + "/out.pdf", true, folder, "out.pdf"},       // a file to be: its folder, its name
      {folder + "/out.pdf", false, folder, std::nullopt},   // an open proposes no name
      {"sub/out.pdf", true, std::nullopt, "out.pdf"},       // relative: no folder, only the name
      {"", true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Json args = with_options({{"defaultPath", c.default_path}});
    // The same arguments go to either builder, so the save flag alone decides whether a name is
    // proposed.
    auto request = c.save ? save_request(args) : open_request(args);
    ASSERT_TRUE(request) << c.default_path << ": " << request.error();
    EXPECT_EQ(request->folder, c.folder) << c.default_path;
    EXPECT_EQ(request->name, c.name) << c.default_path;
  }
  std::filesystem::remove_all(folder);
}

TEST(ChooserRequests, WrongOrOversizedArgumentsAreRefusedWithASentence) {
  Json filters = Json::array();
  // The loop runs while i <= max_filters, so it builds max_filters + 1 filters, one over the
  // limit.
  for (std::size_t i = 0; i <= max_filters; ++i) filters.push_back({{"name", "x"}, {"extensions", {"pdf"}}});
  // Each case pairs bad arguments with the exact sentence the page gets back. The fixed sentences
  // come from text:: constants, and the others name the offending option. The defaultPath with a
  // NUL inside is built with an explicit length of 8, so the NUL stays in the string.
  const std::pair<Json, std::string> cases[] = {
      {{{"options", "pdf"}}, "options must be an object"},
      {with_options({{"multiple", "yes"}}), "multiple must be true or false"},
      {with_options({{"directory", 1}}), "directory must be true or false"},
      {with_options({{"title", 7}}), "title must be a text"},
      {with_options({{"title", std::string(max_title_bytes + 1, 't')}}), "title is too long"},
      {with_options({{"filters", "pdf"}}), std::string(text::filters_not_list)},
      {with_options({{"filters", {{{"name", "PDF"}}}}}), std::string(text::filters_not_list)},
      {with_options({{"filters", {"pdf"}}}), std::string(text::filters_not_list)},
      {with_options({{"filters", filters}}), std::string(text::too_many_filters)},
      {with_options({{"filters", {{{"name", "PDF"}, {"extensions", {"a/b"}}}}}}), std::string(text::bad_extension)},
      {with_options({{"filters", {{{"name", "PDF"}, {"extensions", {5}}}}}}), std::string(text::bad_extension)},
      {with_options({{"defaultPath", std::string("/tmp/a\0b", 8)}}), std::string(text::bad_default_path)},
      {with_options({{"defaultPath", std::string(max_path_bytes + 1, 'p')}}), "defaultPath is too long"},
  };
  for (const auto& [args, sentence] : cases) {
    auto request = open_request(args);
    // Every case goes through open_request only.
    ASSERT_FALSE(request) << args.dump();
    EXPECT_EQ(request.error(), sentence) << args.dump();
  }
}

TEST(ChooserRequests, ExtensionsMatchInAnyLetterCaseAndNeverAsAGlob) {
  // An empty extension, any glob character, a backslash or a slash gives nullopt, so a filter can
  // never match more than one suffix. Digits and dots pass through and only letters get a bracket
  // pair, as "7z" gives "*.7[zZ]".
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"pdf", "*.[pP][dD][fF]"},
      {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"7z", "*.7[zZ]"},
      {"*", "*"},
      {"", std::nullopt},
      {"p*f", std::nullopt},
      {"p?f", std::nullopt},
      {"[pdf]", std::nullopt},
      {"a\\b", std::nullopt},
      {"../x", std::nullopt},
  };
  for (const auto& [extension, pattern] : cases) EXPECT_EQ(extension_pattern(extension), pattern) << extension;
}

TEST(ChooserAnswers, NullOnCancelThePathOrTheList) {
  // A cancel (nullopt) and an empty pick both answer null. A single-choice pick answers the bare
  // path, and a multiple one answers a list, even a list of one.
  EXPECT_EQ(*chooser_answer(std::nullopt, false), Json(nullptr));
  EXPECT_EQ(*chooser_answer(std::vector<std::string>{}, true), Json(nullptr));
  EXPECT_EQ(*chooser_answer(std::vector<std::string>{"/a.pdf"}, false), Json("/a.pdf"));
  EXPECT_EQ(*chooser_answer(std::vector<std::string>{"/a.pdf"}, true), Json({"/a.pdf"}));
  EXPECT_EQ(*chooser_answer(std::vector<std::string>{"/a.pdf", "/b c.pdf"}, true), Json({"/a.pdf", "/b c.pdf"}));
  // 0xe9 on its own is not valid UTF-8, so the path cannot become JSON text, and the whole answer
  // is refused rather than that path being dropped.
  const std::string latin1 = std::string("/") + static_cast<char>(0xe9) + ".pdf";
  EXPECT_EQ(chooser_answer(std::vector<std::string>{"/a.pdf", latin1}, true).error(), text::picked_not_utf8);
}

TEST(MessageRequests, EachStyleHasItsButtons) {
  const Json args = {{"message", "Replace it?"}};
  // The style alone sets the default buttons: message has only Ok, ask has Yes and No, and confirm
  // has Ok and Cancel. The kind defaults to info.
  auto message = message_request(args, MessageStyle::message);
  auto ask = message_request(args, MessageStyle::ask);
  auto confirm = message_request(args, MessageStyle::confirm);
  ASSERT_TRUE(message && ask && confirm);
  EXPECT_EQ(message->message, "Replace it?");
  EXPECT_EQ(message->kind, MessageKind::info);
  EXPECT_EQ(message->ok_label, "Ok");
  EXPECT_FALSE(message->cancel_label);
  EXPECT_EQ(ask->ok_label, "Yes");
  EXPECT_EQ(ask->cancel_label, "No");
  EXPECT_EQ(confirm->ok_label, "Ok");
  EXPECT_EQ(confirm->cancel_label, "Cancel");

  // Labels and a kind sent by the page override the style's defaults.
  auto labelled = message_request(
      {{"message", "m"}, {"title", "T"}, {"kind", "error"}, {"okLabel", "Delete"}, {"cancelLabel", "Keep"}},
      MessageStyle::confirm);
  ASSERT_TRUE(labelled) << labelled.error();
  EXPECT_EQ(labelled->title, "T");
  EXPECT_EQ(labelled->kind, MessageKind::error);
  EXPECT_EQ(labelled->ok_label, "Delete");
  EXPECT_EQ(labelled->cancel_label, "Keep");
  // The kind does not depend on the style, so an ask can still show a warning.
  EXPECT_EQ(message_request({{"message", "m"}, {"kind", "warning"}}, MessageStyle::ask)->kind, MessageKind::warning);
}

TEST(MessageRequests, WrongOrOversizedArgumentsAreRefusedWithASentence) {
  // message is the only required argument. The others are optional, but each is checked for type
  // and size when given.
  const std::pair<Json, std::string> cases[] = {
      {Json::object(), "missing argument: message"},
      {{{"message", 3}}, "message must be a text"},
      {{{"message", std::string(max_message_bytes + 1, 'm')}}, "message is too long"},
      {{{"message", "m"}, {"kind", "question"}}, std::string(text::unknown_kind)},
      {{{"message", "m"}, {"okLabel", std::string(max_label_bytes + 1, 'l')}}, "okLabel is too long"},
      {{{"message", "m"}, {"cancelLabel", false}}, "cancelLabel must be a text"},
  };
  for (const auto& [args, sentence] : cases) {
    auto request = message_request(args, MessageStyle::confirm);
    ASSERT_FALSE(request) << args.dump();
    EXPECT_EQ(request.error(), sentence) << args.dump();
  }
}

TEST(MessageRequests, LabelsShowTheirUnderscores) {
  // Each underscore is doubled so the label shows it as written rather than as a mnemonic marker;
  // "__" becomes four.
  EXPECT_EQ(literal_label("Save_as"), "Save__as");
  EXPECT_EQ(literal_label("__"), "____");
  EXPECT_EQ(literal_label("Ok"), "Ok");
}

}  // namespace
}  // namespace shell::dialog
