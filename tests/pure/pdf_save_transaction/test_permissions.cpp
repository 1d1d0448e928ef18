// Permission failures, seen by an unprivileged user: as root (as in CI) the probe runs under
// setpriv as nobody, since root would read and write any directory.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "probe_run.h"
#include "scratch.h"

// Declared so that run_unprivileged can hand this test's own environment to the probe unchanged.
extern char** environ;

namespace pdf_save_transaction {
namespace {

// Runs the probe with the given arguments and returns its output. Only when the effective uid is 0
// is the command prefixed with setpriv, switching user and group to 65534 with no supplementary
// groups; otherwise the probe runs as the test's own user.
std::string run_unprivileged(std::vector<std::string> arguments) {
  std::vector<std::string> command;
  if (geteuid() == 0) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  command.emplace_back(SAVE_TRANSACTION_PROBE);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return probe_run::output_of(std::move(command), environ);
}

class Unprivileged : public ::testing::Test {
 protected:
  // Lets other users search the scratch root, so the probe's user can reach the directories made
  // under it.
  Unprivileged() { chmod(root.path().c_str(), 0755); }

  // A directory owned by root (or the test's user) with the given mode, made after its content.
  std::string directory(std::string_view name, mode_t mode, const std::vector<std::string>& files = {}) {
    const auto path = root / name;
    mkdir(path.c_str(), 0755);
    for (const auto& file : files) scratch::write_file(path + "/" + file, "content of " + file);
    // The mode is applied last, so the files above are written while the directory is still 0755,
    // even when the final mode forbids writing or listing.
    chmod(path.c_str(), mode);
    return path;
  }

  scratch::Directory root;
};

constexpr std::string_view TEMPORARY = ".report.pdf.parchmint-t1.tmp";
constexpr std::string_view ABANDONED = ".report.pdf.parchmint-old.tmp";

TEST_F(Unprivileged, AnUnlistableDirectoryFailsTheScanEvenWithoutTemporaries) {
  // Mode 0311 lets other users search the directory but not list it. So prepare's scan for
  // abandoned temporaries fails here, although the directory holds none.
  const auto locked = directory("locked", 0311);
  const auto destination = locked + "/report.pdf";
  EXPECT_EQ(run_unprivileged({"prepare", destination, locked + "/" + std::string(TEMPORARY), destination}),
            "Unable to recover an abandoned PDF save transaction");
}

TEST_F(Unprivileged, AnAbandonedTemporaryThatCannotBeRemovedFailsTheScan) {
  // Only the directory's owner may write to it, so the probe's user cannot unlink the abandoned
  // temporary. The scan fails and the file stays in place.
  const auto readonly = directory("readonly", 0755, {std::string(ABANDONED)});
  const auto destination = readonly + "/report.pdf";
  EXPECT_EQ(run_unprivileged({"prepare", destination, readonly + "/" + std::string(TEMPORARY), destination}),
            "Unable to recover an abandoned PDF save transaction");
  EXPECT_TRUE(scratch::exists(readonly + "/" + std::string(ABANDONED)));
}

TEST_F(Unprivileged, CommitAndDiscardInADirectoryWithoutWriteAccessChangeNothing) {
  const auto readonly = directory("readonly", 0755, {"report.pdf", std::string(TEMPORARY)});
  const auto destination = readonly + "/report.pdf";
  const auto temporary = readonly + "/" + std::string(TEMPORARY);
  // Both calls are refused, and the checks below confirm that neither file was changed.
  EXPECT_EQ(run_unprivileged({"commit", destination, temporary, destination, temporary}),
            "Unable to commit the completed PDF file");
  EXPECT_EQ(run_unprivileged({"discard", destination, temporary, destination, temporary}),
            "Unable to remove the temporary PDF file");
  EXPECT_EQ(scratch::read_file(destination), "content of report.pdf");
  EXPECT_EQ(scratch::read_file(temporary), "content of " + std::string(TEMPORARY));
}

TEST_F(Unprivileged, AnUnreadableTemporaryCannotBeFlushed) {
  const auto open_directory = directory("open", 0777, {std::string(TEMPORARY)});
  const auto destination = open_directory + "/report.pdf";
  const auto temporary = open_directory + "/" + std::string(TEMPORARY);
  // The directory is 0777, so only the unreadable temporary stands in the way. The destination
  // staying absent shows that commit stops at the flush, before any rename.
  chmod(temporary.c_str(), 0000);
  EXPECT_EQ(run_unprivileged({"commit", destination, temporary, destination, temporary}),
            "Unable to flush the temporary PDF file");
  EXPECT_FALSE(scratch::exists(destination));
}

TEST_F(Unprivileged, DirectoriesBehindAnUnsearchableOneDoNotResolve) {
  directory("closed", 0755);
  directory("closed/inner", 0755);
  // Locked only after inner exists, so the probe's user can no longer search through closed.
  chmod((root / "closed").c_str(), 0700);
  const auto open_directory = directory("open", 0777);
  EXPECT_EQ(run_unprivileged({"prepare", root / "closed/inner/report.pdf",
                              root / "closed/inner/" + std::string(TEMPORARY)}),
            "Unable to resolve the PDF destination directory");
  // This temporary path reaches open only by way of closed and two ".." steps. Resolving it still
  // has to pass through closed, so it fails even though the destination's directory resolves.
  EXPECT_EQ(run_unprivileged({"prepare", open_directory + "/report.pdf",
                              root / "closed/inner/../../open/" + std::string(TEMPORARY)}),
            "Unable to resolve the temporary PDF directory");
}

}  // namespace
}  // namespace pdf_save_transaction
