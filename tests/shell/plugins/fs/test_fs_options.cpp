/*
 * Checks how the fs plugin turns a call's JSON options into typed settings. open_options,
 * base_directory_key, mkdir_options and write_file_options each take null as no options and fill
 * in defaults. Wrong kinds and impossible mixes are refused with one fixed sentence, which the
 * tests compare exactly.
 */
#include "plugins/fs/fs_options.h"

#include <gtest/gtest.h>

#include "../../core/directory_keys.h"

namespace shell::fs {
namespace {

using Json = nlohmann::json;

// Each row pairs options with the six flags expected back. Null and an empty object both give
// read-only access, and append alone also sets write. The seventh row shows that when createNew is
// set, create and truncate come back false even if they were sent as true.
TEST(OpenOptions, AccessFollowsTheFlagsAndImpossibleMixesAreRefused) {
  struct Row {
    Json options;
    bool read, write, append, truncate, create, create_new;
  };
  const Row rows[] = {
      {nullptr, true, false, false, false, false, false},
      {Json::object(), true, false, false, false, false, false},
      {{{"write", true}}, false, true, false, false, false, false},
      {{{"read", true}, {"write", true}}, true, true, false, false, false, false},
      {{{"append", true}}, false, true, true, false, false, false},
      {{{"write", true}, {"truncate", true}, {"create", true}}, false, true, false, true, true, false},
      {{{"write", true}, {"createNew", true}, {"create", true}, {"truncate", true}}, false, true, false, false, false, true},
      {{{"append", true}, {"create", true}}, false, true, true, false, true, false},
  };
  for (const auto& row : rows) {
    auto parsed = open_options(row.options);
    // ASSERT ends the test on a refusal, so the dereferences below never touch an error result.
    ASSERT_TRUE(parsed) << row.options << ": " << parsed.error();
    EXPECT_EQ(std::tuple(parsed->read, parsed->write, parsed->append, parsed->truncate, parsed->create, parsed->create_new),
              std::tuple(row.read, row.write, row.append, row.truncate, row.create, row.create_new))
        << row.options;
  }

  // Refusals compare the whole sentence. A read flag does not count as access for createNew. Mode
  // must lie in 0..511: 04755 is 2541 and 01777 is 1023, so both fail, and so do -1 and the
  // fraction 0.5.
  const std::pair<Json, std::string> refused[] = {
      {{{"truncate", true}}, "truncate needs write access without append"},
      {{{"append", true}, {"truncate", true}}, "truncate needs write access without append"},
      {{{"create", true}}, "create and createNew need write or append access"},
      {{{"read", true}, {"createNew", true}}, "create and createNew need write or append access"},
      {{{"write", "yes"}}, "write must be true or false"},
      {{{"write", true}, {"mode", 04755}}, "mode must be a whole number from 0 to 511 (0o777): permission bits only"},
      {{{"write", true}, {"mode", 01777}}, "mode must be a whole number from 0 to 511 (0o777): permission bits only"},
      {{{"write", true}, {"mode", -1}}, "mode must be a whole number from 0 to 511 (0o777): permission bits only"},
      {{{"write", true}, {"mode", 0.5}}, "mode must be a whole number from 0 to 511 (0o777): permission bits only"},
      {Json::array(), "options must be an object"},
  };
  for (const auto& [options, sentence] : refused) EXPECT_EQ(open_options(options).error(), sentence) << options;
  // 0600 is 384, inside the range, and comes back as the same unsigned value.
  EXPECT_EQ(open_options({{"write", true}, {"create", true}, {"mode", 0600}})->mode, 0600u);
}

// Missing options or a null baseDir is a success holding no key. A "$" followed by a variable name
// from the shared rows maps to that row's key. Everything else is refused: a name without "$", a
// lower-case name, a bare "$", a trailing path or a number.
TEST(BaseDirectoryKey, OnlyAVariableNamesADirectory) {
  EXPECT_EQ(base_directory_key(nullptr).value(), std::nullopt);
  EXPECT_EQ(base_directory_key({{"baseDir", nullptr}}).value(), std::nullopt);
  for (const auto& row : directory_keys_test::rows()) {
    EXPECT_EQ(base_directory_key({{"baseDir", row["variable"]}}).value(), row["key"].get<std::string>()) << row;
  }
  for (const Json& wrong : {Json("HOME"), Json("$home"), Json("$"), Json("$HOME/x"), Json("$../"), Json(3)}) {
    EXPECT_FALSE(base_directory_key({{"baseDir", wrong}})) << wrong;
  }
}

// Without options, mkdir is not recursive, and writeFile creates but does not append. A number or
// string where a boolean belongs refuses the whole options object.
TEST(MkdirAndWriteFileOptions, DefaultsAndKinds) {
  EXPECT_FALSE(mkdir_options(nullptr)->recursive);
  EXPECT_TRUE(mkdir_options({{"recursive", true}})->recursive);
  EXPECT_EQ(mkdir_options({{"mode", 0700}})->mode, 0700u);
  EXPECT_FALSE(mkdir_options({{"recursive", 1}}));
  EXPECT_TRUE(write_file_options(nullptr)->create);
  EXPECT_FALSE(write_file_options(nullptr)->append);
  EXPECT_FALSE(write_file_options({{"create", false}})->create);
  EXPECT_FALSE(write_file_options({{"append", "no"}}));
}

}  // namespace
}  // namespace shell::fs
