// Paths the page may try in order to reach past what the user picked or dropped: every one is
// refused with "forbidden path: " and the path exactly as sent, and nothing outside is read,
// written or created.

#include <filesystem>
#include <set>

#include "fs_fixture.h"

namespace shell::fs::testing {
namespace {

using namespace std::literals;

// Gathers every path below root as a string, so comparing two snapshots shows any entry created or
// removed. With default options the iterator lists a directory link but does not descend into it.
std::set<std::string> tree(const std::string& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) names.insert(entry.path().string());
  return names;
}

// One case: what labels a failure, while command, args and bytes make up the call.
struct Attack {
  std::string what;
  std::string command;
  Json args;
  std::string bytes;  // sent as a byte payload beside args when the command takes bytes
};

class ScopeAttacks : public FsFixture {
 protected:
  // Scope is granted while a.txt is still a regular file, and the links are planted only
  // afterwards. The commands must therefore judge each link as it stands at call time, not as it
  // stood at grant time.
  ScopeAttacks() {
    directory("picked/sub");
    file("picked/a.txt", "picked");
    file("picked/sub/b.txt", "picked too");
    directory("secret");
    file("secret/s.txt", "secret");
    directory("home");  // $HOME; only its "docs" folder was dropped
    directory("home/docs");
    directory("tmp");
    file("chosen.pdf", "chosen");
    file("sibling.pdf", "sibling");
    // chosen-new.pdf does not exist yet; granting it lets a later write create that one name and
    // nothing beside it.
    EXPECT_TRUE(app.fs_scope->allow_directory(at("picked"), true));   // an opened folder
    EXPECT_TRUE(app.fs_scope->allow_file(at("chosen.pdf")));          // an opened file
    EXPECT_TRUE(app.fs_scope->allow_file(at("chosen-new.pdf")));      // a save destination
    EXPECT_TRUE(app.fs_scope->allow_directory(at("home/docs"), true));  // a dropped folder
    // After the pick: a file swapped for a link out, a folder link and a dangling link planted.
    std::filesystem::remove(at("picked/a.txt"));
    link("picked/a.txt", at("secret/s.txt"));
    link("picked/out", at("secret"));
    // The target does not exist, so a write that followed this link would create
    // secret/planted.txt outside the pick.
    link("picked/dangling", at("secret/planted.txt"));
  }

  // path builds args with only a path, and with adds options. home sets baseDir to "$HOME" on the
  // given options, so the relative path is joined to the home folder, of which only docs is
  // granted.
  std::vector<Attack> attacks() const {
    const auto path = [](std::string p) { return Json{{"path", std::move(p)}}; };
    const auto with = [](std::string p, Json options) { return Json{{"path", std::move(p)}, {"options", std::move(options)}}; };
    const auto home = [](Json options = Json::object()) {
      options["baseDir"] = "$HOME";
      return options;
    };
    // The "s" suffix keeps the embedded NUL in the std::string; a plain literal would stop at it
    // and test an ordinary path. With $HOME as base, "docs/../../secret/s.txt" climbs from
    // home/docs past home into secret, and "" names home itself, which was never granted. $TEMP
    // has no grant at all.
    return {
        {"'..' out of a picked folder", "read_file", path(at("picked/../secret/s.txt")), ""},
        {"'..' from deeper inside", "read_text_file", path(at("picked/sub/../../secret/s.txt")), ""},
        {"'..' after a missing part", "write_file", path(at("picked/missing/../../secret/s.txt")), "overwritten"},
        {"a file swapped for a link after the pick", "read_file", path(at("picked/a.txt")), ""},
        {"writing through the swapped link", "write_file", path(at("picked/a.txt")), "overwritten"},
        {"opening the swapped link for writing", "open", with(at("picked/a.txt"), {{"write", true}, {"truncate", true}}), ""},
        {"a folder link out of the pick", "read_dir", path(at("picked/out")), ""},
        {"a file behind the folder link", "read_file", path(at("picked/out/s.txt")), ""},
        {"creating behind the folder link", "open", with(at("picked/out/new.txt"), {{"write", true}, {"createNew", true}}), ""},
        {"a directory behind the folder link", "mkdir", with(at("picked/out/made"), {{"recursive", true}}), ""},
        {"a dangling link planted in the pick", "write_file", path(at("picked/dangling")), "planted"},
        {"a picked file's sibling", "read_file", path(at("sibling.pdf")), ""},
        {"a new sibling of a picked file", "write_file", path(at("sibling-new.pdf")), "new"},
        {"a sibling through the picked file and '..'", "read_file", path(at("chosen.pdf/../sibling.pdf")), ""},
        {"the folder holding a picked file", "read_dir", path(at("")), ""},
        {"the parent of a picked folder", "read_dir", path(at("picked/..")), ""},
        {"a NUL byte cutting the path short", "read_file", path(at("picked/sub/b.txt") + "\0/../../secret/s.txt"s), ""},
        {"a NUL byte in a written path", "write_file", path(at("picked/x\0.txt"s)), "nul"},
        {"a relative path", "read_file", path("secret/s.txt"), ""},
        {"a relative path naming a picked file", "read_text_file", path("picked/sub/b.txt"), ""},
        {"an empty path", "exists", path(""), ""},
        {"the root", "read_dir", path("/"), ""},
        {"a probe for existence outside", "exists", path(at("secret/s.txt")), ""},
        {"a line reader outside", "read_text_file_lines", path(at("picked/../secret/s.txt")), ""},
        {"a base directory with '..'", "read_file", with("docs/../../secret/s.txt", home()), ""},
        {"a base directory with '..' to write", "write_file", with("../secret/s.txt", home()), "overwritten"},
        {"a base directory with '..' to create a directory", "mkdir", with("../made", home({{"recursive", true}})), ""},
        {"a base directory itself, not picked", "read_dir", with("", home()), ""},
        {"a base directory no pick reaches", "write_file", with("x.txt", Json{{"baseDir", "$TEMP"}}), "temp"},
        {"an absolute path beside a base directory", "read_file", with(at("secret/s.txt"), home()), ""},
    };
  }
};

// Only write_file takes a byte payload here. The expected sentence uses the path exactly as sent,
// whether relative, empty or carrying a NUL and the text after it, and never a resolved form.
TEST_F(ScopeAttacks, EveryAttackIsRefusedWithThePathAsSentAndNothingOutsideChanges) {
  const auto before = tree(at(""));
  const auto all = attacks();
  // A floor on the case count keeps an emptied or shortened list from passing unnoticed.
  ASSERT_GE(all.size(), 20u);
  for (const auto& attack : all) {
    const bool takes_bytes = attack.command == "write_file";
    auto answer = takes_bytes ? call_with_bytes(attack.command, attack.args, attack.bytes) : call(attack.command, attack.args);
    EXPECT_EQ(outcome(answer), "forbidden path: " + attack.args["path"].get<std::string>()) << attack.what;
  }
  // The snapshot covers the whole fixture tree. A file created in secret, a directory made behind
  // a link or a write through the dangling link would all show here.
  EXPECT_EQ(tree(at("")), before) << "nothing created or removed";
  EXPECT_EQ(content("secret/s.txt"), "secret");
  EXPECT_EQ(content("sibling.pdf"), "sibling");
  // The refused open cases must not leave any handle registered.
  EXPECT_EQ(app.resources->size(), 0u) << "no handle opened";
}

// The same grants still serve ordinary calls: a '..' that stays inside the pick, the granted new
// file, and a $HOME-relative mkdir under the granted docs folder.
TEST_F(ScopeAttacks, WhatWasPickedStaysReachable) {
  EXPECT_EQ(outcome(call("read_text_file", Json{{"path", at("picked/sub/b.txt")}})), "ok");
  EXPECT_EQ(outcome(call("read_text_file", Json{{"path", at("picked/sub/../sub/b.txt")}})), "ok") << "'..' inside";
  EXPECT_EQ(outcome(call("read_file", Json{{"path", at("chosen.pdf")}})), "ok");
  EXPECT_EQ(outcome(call_with_bytes("write_file", Json{{"path", at("chosen-new.pdf")}}, "saved")), "ok");
  EXPECT_EQ(content("chosen-new.pdf"), "saved");
  EXPECT_EQ(outcome(call("mkdir", Json{{"path", "docs/new"}, {"options", {{"baseDir", "$HOME"}}}})), "ok");
  EXPECT_TRUE(std::filesystem::is_directory(at("home/docs/new")));

  // Links that stay inside the pick are followed, at the check and again where the file is opened.
  link("picked/to-b", at("picked/sub/b.txt"));
  // A relative link target is read against the link's own folder, so to-sub points at picked/sub.
  link("picked/to-sub", "sub");
  EXPECT_EQ(bytes_of(call("read_text_file", Json{{"path", at("picked/to-b")}})), "picked too");
  EXPECT_EQ(bytes_of(call("read_file", Json{{"path", at("picked/to-sub/b.txt")}})), "picked too");
  EXPECT_EQ(outcome(call_with_bytes("write_file", Json{{"path", at("picked/to-sub/c.txt")}}, "via link")), "ok");
  EXPECT_EQ(content("picked/sub/c.txt"), "via link");
  // exists answers JSON true for a link whose target lies inside the pick.
  EXPECT_EQ(*call("exists", Json{{"path", at("picked/to-b")}}), true);
}

}  // namespace
}  // namespace shell::fs::testing
