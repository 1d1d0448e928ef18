/*
 * Implements the test helpers: a temporary directory that is removed with everything under it on
 * destruction, whole-file byte reads and writes, and a run of the generator program through the
 * shell. generate_blob ties them together. It writes the (name, contents) pairs under a fresh tree
 * and runs the generator into table.bin beside that tree. It then returns that file's bytes before
 * the directory goes away. LoadedTable checks such bytes into an AssetTable that keeps referring
 * to its own stored copy.
 */
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace assets_test {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "assets_test.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so it writes into the string's own buffer; failing to
  // create the directory aborts, since no fixture can work without it.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ec);
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // ASSERT in a void helper returns only from this helper, not from the calling test, though the
  // test is still marked failed.
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  // Wraps text in single quotes for the shell; an embedded quote becomes '\'' (close, escaped
  // quote, reopen), so it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

GeneratorRun run_generator(const fs::path& tree, const fs::path& blob, int quality) {
  const std::string command = quoted(ASSET_TABLE_GENERATOR) + " --quality " + std::to_string(quality) + " --output " +
                              quoted(blob.string()) + " " + quoted(tree.string()) + " 2>&1";
  GeneratorRun run{-1, {}};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // pclose returns a wait status; a generator ended by a signal gives -1, as does a failed popen
  // above, instead of an exit code.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

LoadedTable::LoadedTable(std::vector<std::uint8_t> bytes) : blob(std::move(bytes)) {
  auto checked = context::assets::AssetTable::from_blob(blob);
  EXPECT_TRUE(checked.has_value()) << (checked ? "" : context::assets::describe(checked.error()));
  // On failure the table stays default-constructed; the EXPECT above has already failed the test.
  if (checked) table = *checked;
}

std::vector<std::uint8_t> generate_blob(const std::vector<std::pair<std::string, std::string>>& files) {
  TempDir dir;
  for (const auto& [name, contents] : files) write_file(dir.path() / "tree" / name, bytes_of(contents));
  // Creates the tree even when files is empty, so the generator is always handed an existing
  // directory.
  fs::create_directories(dir.path() / "tree");
  const GeneratorRun run = run_generator(dir.path() / "tree", dir.path() / "table.bin");
  EXPECT_EQ(run.status, 0) << run.output;
  return read_file(dir.path() / "table.bin");
}

}  // namespace assets_test
