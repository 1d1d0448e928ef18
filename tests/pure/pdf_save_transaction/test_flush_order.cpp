// The order of commit's system calls, recorded by a library preloaded into the probe: the
// temporary's data reach the disk before the rename puts them in place, and nothing else is
// flushed or renamed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "probe_run.h"
#include "scratch.h"

namespace pdf_save_transaction {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(FlushOrder, CommitFlushesTheTemporaryBeforeItRenamesIt) {
  scratch::Directory root;
  char* resolved = realpath(root.path().c_str(), nullptr);
  ASSERT_NE(resolved, nullptr);
  const std::string directory = resolved;
  free(resolved);
  const std::string destination = directory + "/report.pdf";
  const std::string temporary = directory + "/.report.pdf.parchmint-t1.tmp";
  const std::string log = directory + "/calls.log";
  scratch::write_file(destination, "old version");
  scratch::write_file(temporary, "%PDF-1.7 new version");

  std::string preload = "LD_PRELOAD=" FLUSH_RECORDER_PRELOAD;
  std::string log_variable = "FLUSH_RECORDER_LOG=" + log;
  char* const environment[] = {preload.data(), log_variable.data(), nullptr};
  EXPECT_EQ(probe_run::output_of({SAVE_TRANSACTION_PROBE, "commit", destination, temporary, destination, temporary},
                                 environment),
            "ok");

  EXPECT_EQ(lines_of(scratch::read_file(log)),
            (std::vector<std::string>{"fsync " + temporary, "rename " + temporary + " " + destination}));
  EXPECT_EQ(scratch::read_file(destination), "%PDF-1.7 new version");
}

}  // namespace
}  // namespace pdf_save_transaction
