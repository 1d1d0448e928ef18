// The generator as the build runs it: deterministic output, and clear refusals that leave nothing behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include "table_fixture.h"

namespace {

using namespace assets_test;

// Includes a hidden ".vite" directory and a file name with non-ASCII UTF-8 bytes, both of which
// the table must contain.
void write_tree(const fs::path& root) {
  write_file(root / "index.html", bytes_of("<!DOCTYPE html><p>x</p>"));
  write_file(root / "assets" / "index-DztxuUU8.js", bytes_of("console.log('x')"));
  write_file(root / ".vite" / "manifest.json", bytes_of("{}"));
  write_file(root / "r\xC3\xA9sum\xC3\xA9.txt", bytes_of("caf\xC3\xA9"));
}

TEST(AssetTableGenerator, WritesTheSameBytesForTheSameTree) {
  TempDir a, b;
  write_tree(a.path() / "dist");
  // The same files created in another order, so directory order differs.
  write_file(b.path() / "dist" / "r\xC3\xA9sum\xC3\xA9.txt", bytes_of("caf\xC3\xA9"));
  write_file(b.path() / "dist" / ".vite" / "manifest.json", bytes_of("{}"));
  write_file(b.path() / "dist" / "assets" / "index-DztxuUU8.js", bytes_of("console.log('x')"));
  write_file(b.path() / "dist" / "index.html", bytes_of("<!DOCTYPE html><p>x</p>"));
  // Two runs on one tree and one on the tree built in another order must give identical bytes, so
  // the output may not depend on directory iteration order.
  ASSERT_EQ(run_generator(a.path() / "dist", a.path() / "one.bin").status, 0);
  ASSERT_EQ(run_generator(a.path() / "dist", a.path() / "two.bin").status, 0);
  ASSERT_EQ(run_generator(b.path() / "dist", b.path() / "three.bin").status, 0);
  const auto one = read_file(a.path() / "one.bin");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, read_file(a.path() / "two.bin"));
  EXPECT_EQ(one, read_file(b.path() / "three.bin"));
  // The output loads as a table, and both unusual names are found under their keys with a leading
  // "/".
  LoadedTable loaded(one);
  EXPECT_TRUE(loaded.table.get("/.vite/manifest.json"));
  EXPECT_TRUE(loaded.table.get("/r\xC3\xA9sum\xC3\xA9.txt"));
}

TEST(AssetTableGenerator, RefusesWithThePathAndLeavesThePreviousTableInPlace) {
  // Each damage adds an entry the generator must refuse: a file or directory name that is not
  // valid UTF-8, a link to nothing, a link to a directory (here the root itself) and a named pipe.
  // path_in_message and reason are substrings the output must contain.
  struct Case {
    const char* what;
    void (*damage)(const fs::path& root);
    const char* path_in_message;
    const char* reason;
  } cases[] = {
      {"a name that is not UTF-8", [](const fs::path& root) { write_file(root / "assets" / "bad\xFF.js", bytes_of("1")); },
       "bad\xFF.js", "not valid UTF-8"},
      {"a directory name that is not UTF-8",
       [](const fs::path& root) { write_file(root / "\xC3(dir" / "a.js", bytes_of("1")); }, "\xC3(dir", "not valid UTF-8"},
      {"a dangling link", [](const fs::path& root) { fs::create_symlink(root / "gone.js", root / "assets" / "link.js"); },
       "link.js", "cannot read"},
      {"a link to a directory", [](const fs::path& root) { fs::create_directory_symlink(root, root / "loop"); }, "loop",
       "symbolic link to a directory"},
      {"a pipe", [](const fs::path& root) { ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0); }, "pipe",
       "neither a regular file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path root = dir.path() / "dist";
    write_tree(root);
    const fs::path out = dir.path() / "table.bin";
    // A previous table is written first, so the test can show that a refused run leaves it byte
    // for byte in place.
    write_file(out, bytes_of("previous table"));
    c.damage(root);
    const GeneratorRun run = run_generator(root, out);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.output.find(c.path_in_message), std::string::npos) << c.what << ": " << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.what << ": " << run.output;
    EXPECT_EQ(read_file(out), bytes_of("previous table")) << c.what;
    // Exactly two entries, dist and table.bin, must remain, so a refused run may leave no
    // temporary output behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << c.what;
  }
}

TEST(AssetTableGenerator, RefusesAMissingDirectoryAndBadArguments) {
  TempDir dir;
  // A missing input directory is refused with its path in the message, and no output file appears.
  GeneratorRun run = run_generator(dir.path() / "nowhere", dir.path() / "table.bin");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find((dir.path() / "nowhere").string()), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir.path() / "table.bin"));

  write_tree(dir.path() / "dist");
  // With 12 passed as the third argument, the run must be refused and print usage.
  run = run_generator(dir.path() / "dist", dir.path() / "table.bin", 12);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("usage"), std::string::npos) << run.output;
  // An output path inside a directory that does not exist is refused, with that directory named.
  run = run_generator(dir.path() / "dist", dir.path() / "no such dir" / "table.bin");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("no such dir"), std::string::npos) << run.output;
}

}  // namespace
