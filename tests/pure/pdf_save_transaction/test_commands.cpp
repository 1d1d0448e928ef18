/*
 * Exercises the PDF save commands over real files. prepare checks the destination was allowed,
 * removes abandoned temporaries beside it and grants the new temporary. commit flushes the
 * temporary and renames it over the destination, and discard removes the temporary. Each command
 * answers with text, "ok" or a message, which the tests compare. The cases cover links, FIFOs and
 * directories at either name, the limit on abandoned temporaries, and kept permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "pdf_save_transaction/commands.h"
#include "transaction_fixture.h"

namespace pdf_save_transaction {
namespace {

using SaveTransaction = testing::TransactionFixture;
using testing::answer;

// The answer texts the tests compare against; failures come back as these messages.
constexpr std::string_view OK = "ok";
constexpr std::string_view NOT_AUTHORIZED = "The PDF save transaction is not authorized";
constexpr std::string_view UNRECOVERABLE = "Unable to recover an abandoned PDF save transaction";
constexpr std::string_view NOT_FLUSHABLE = "Unable to flush the temporary PDF file";

// The page writes the temporary itself and commit moves it over the destination, so after two
// saves only report.pdf is listed.
TEST_F(SaveTransaction, PageFlowWritesThenReplacesTheDestinationWhole) {
  const auto first = temporary("first");
  EXPECT_EQ(prepare(first), OK);
  EXPECT_FALSE(scratch::exists(first)) << "prepare creates nothing";
  write_exclusively(first, "version one");
  EXPECT_EQ(commit(first), OK);
  EXPECT_EQ(scratch::read_file(destination), "version one");

  const auto second = temporary("second");
  EXPECT_EQ(prepare(second), OK);
  write_exclusively(second, "version two");
  EXPECT_EQ(commit(second), OK);
  EXPECT_EQ(scratch::read_file(destination), "version two");
  EXPECT_EQ(scratch::listing(directory), std::vector<std::string>{"report.pdf"});

  // The grant of a temporary outlives its transaction, so reusing it works like any prepare.
  EXPECT_EQ(prepare(first), OK);
  write_exclusively(first, "version three");
  EXPECT_EQ(commit(first), OK);
  EXPECT_EQ(scratch::read_file(destination), "version three");
}

// Commit holds on to the entry it replaces until after the rename: that hold must not open a FIFO
// found there (it would wait for a writer) nor follow a link to what the link names.
TEST_F(SaveTransaction, CommitReplacesAFifoOrALinkAtTheDestinationItself) {
  const auto outside = root / "elsewhere.pdf";
  scratch::write_file(outside, "not to be touched");
  EXPECT_TRUE(scope().allow_file(outside));  // as the save dialog does for a picked link's target
  // Once with a FIFO and once with a link to outside: each is replaced by a regular file, and
  // outside keeps its bytes.
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    unlink(destination.c_str());
    ASSERT_EQ(fifo ? mkfifo(destination.c_str(), 0644) : symlink(outside.c_str(), destination.c_str()), 0);
    const auto t = temporary("over");
    EXPECT_EQ(prepare(t), OK);
    write_exclusively(t, "the new PDF");
    EXPECT_EQ(commit(t), OK);
    struct stat status {};
    ASSERT_EQ(lstat(destination.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(scratch::read_file(destination), "the new PDF");
    EXPECT_EQ(scratch::read_file(outside), "not to be touched");
  }
}

// A picked destination that is a link to nothing yet: the save replaces the link itself.
TEST_F(SaveTransaction, ADanglingLinkPickedAsDestinationIsSavedOver) {
  const auto nowhere = root / "not-there.pdf";
  ASSERT_EQ(symlink(nowhere.c_str(), destination.c_str()), 0);
  const auto t = temporary("dangling");
  EXPECT_EQ(prepare(t), OK);
  write_exclusively(t, "saved");
  EXPECT_EQ(commit(t), OK);
  EXPECT_EQ(scratch::read_file(destination), "saved");
  EXPECT_FALSE(scratch::exists(nowhere)) << "nothing is written through the link";
}

// The replaced file's mode carries over for 0600, 0640 and 0755; with no destination to replace,
// the temporary's 0644 stays.
TEST_F(SaveTransaction, TheReplacedFilesPermissionsSurviveTheSave) {
  for (const mode_t mode : {0600, 0640, 0755}) {
    SCOPED_TRACE(mode);
    scratch::write_file(destination, "old");
    ASSERT_EQ(chmod(destination.c_str(), mode), 0);
    const auto t = temporary("mode");
    EXPECT_EQ(prepare(t), OK);
    write_exclusively(t, "new");  // created 0644, as the page's exclusive create leaves it
    EXPECT_EQ(commit(t), OK);
    struct stat status {};
    ASSERT_EQ(stat(destination.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
  }
  unlink(destination.c_str());
  const auto fresh = temporary("fresh");
  EXPECT_EQ(prepare(fresh), OK);
  write_exclusively(fresh, "new");
  EXPECT_EQ(commit(fresh), OK);
  struct stat status {};
  ASSERT_EQ(stat(destination.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u) << "a new destination keeps the temporary's mode";
}

// The stray temporary sits in a sibling directory and the destination in the second call is
// relative; all three commands give these same answers.
TEST_F(SaveTransaction, ValidationAnswersBeforeAnyAuthorizationCheck) {
  const std::string sibling = root / "elsewhere";
  mkdir(sibling.c_str(), 0755);
  const std::string stray = sibling + "/.report.pdf.parchmint-x.tmp";
  using Command = Outcome (*)(const shell::AppHandle&, std::string, std::string);
  for (const Command command : {&prepare_pdf_save_transaction, &commit_pdf_save_transaction,
                                &discard_pdf_save_transaction}) {
    EXPECT_EQ(answer(command(app, destination, stray)), "The temporary PDF file must be beside the destination");
    EXPECT_EQ(answer(command(app, "report.pdf", temporary("x"))), "PDF save transaction paths must be absolute");
  }
}

// other.pdf was never allowed, so prepare refuses before any recovery: the abandoned temporary
// stays and the new one gets no grant.
TEST_F(SaveTransaction, PrepareRefusesADestinationNoDialogAllowedAndRemovesNothing) {
  const std::string other = directory + "/other.pdf";
  const std::string abandoned = directory + "/.other.pdf.parchmint-old.tmp";
  scratch::write_file(abandoned, "left over");
  const std::string t = directory + "/.other.pdf.parchmint-new.tmp";
  EXPECT_EQ(answer(prepare_pdf_save_transaction(app, other, t)), "The selected PDF destination is not authorized");
  EXPECT_TRUE(scratch::exists(abandoned));
  EXPECT_FALSE(scope().is_allowed(t));
}

// One prepare removes all sixty-four abandoned temporaries and then succeeds.
TEST_F(SaveTransaction, PrepareRemovesExactlySixtyFourAbandonedTemporaries) {
  for (int i = 0; i < 64; ++i) scratch::write_file(temporary("old" + std::to_string(i)), "x");
  const auto t = temporary("new");
  EXPECT_EQ(prepare(t), OK);
  EXPECT_EQ(scratch::listing(directory), std::vector<std::string>{});
  EXPECT_TRUE(scope().is_allowed(t));
}

// With sixty-five, prepare removes sixty-four in listing order, leaves the last one listed and
// fails without a grant, so discard is refused too; a second prepare removes the one left and
// succeeds.
TEST_F(SaveTransaction, ASixtyFifthAbandonedTemporaryFailsPrepareUntilASecondPrepareFinishes) {
  for (int i = 0; i < 65; ++i) scratch::write_file(temporary("old" + std::to_string(i)), "x");
  const auto listed = scratch::listing(directory);
  const auto t = temporary("new");

  EXPECT_EQ(prepare(t), UNRECOVERABLE);
  EXPECT_EQ(scratch::listing(directory), std::vector<std::string>{listed.back()}) << "removal in listing order";
  EXPECT_FALSE(scope().is_allowed(t));
  EXPECT_EQ(discard(t), NOT_AUTHORIZED);

  EXPECT_EQ(prepare(t), OK);
  EXPECT_EQ(scratch::listing(directory), std::vector<std::string>{});
  EXPECT_TRUE(scope().is_allowed(t));
}

// Only names of the form temporary() builds for report.pdf count as abandoned, and uppercase in
// the tag passes ("Abandoned-2" goes). Kept are another base name or its case, a missing leading
// dot, an underscore in the tag, another extension or suffix, an empty tag, odd bytes and the
// current temporary.
TEST_F(SaveTransaction, RecoveryTouchesNothingButAbandonedTemporariesOfTheDestination) {
  const auto t = temporary("current");
  const std::vector<std::string> kept = {
      "report.pdf",
      ".report.pdf.parchmint-current.tmp",  // the current temporary itself
      ".other.pdf.parchmint-ab.tmp",
      ".Report.pdf.parchmint-ab.tmp",
      "report.pdf.parchmint-ab.tmp",
      ".report.pdf.parchmint-a_b.tmp",
      ".report.pdf.parchmint-ab.TMP",
      ".report.pdf.parchmint-.tmp",
      ".report.pdf.parchmint-ab.tmp.tmp",
      ".report.pdf.parchmint-ab.tmp~",
      ".report.pdf\xff.parchmint-ab.tmp",
      ".report.pdf.parchmint-\xc3\xa9.tmp",
  };
  for (const auto& name : kept) scratch::write_file(directory + "/" + name, "keep");
  scratch::write_file(temporary("abandoned-1"), "x");
  scratch::write_file(temporary("Abandoned-2"), "x");

  EXPECT_EQ(prepare(t), OK);
  auto left = scratch::listing(directory);
  std::ranges::sort(left);
  auto expected = kept;
  std::ranges::sort(expected);
  EXPECT_EQ(left, expected);
}

// A directory matching the pattern is left alone and makes prepare fail as unrecoverable, with no
// grant.
TEST_F(SaveTransaction, ADirectoryNamedLikeATemporaryFailsTheScan) {
  const auto named = temporary("dir");
  ASSERT_EQ(mkdir(named.c_str(), 0755), 0);
  const auto t = temporary("new");
  EXPECT_EQ(prepare(t), UNRECOVERABLE);
  EXPECT_TRUE(scratch::exists(named));
  EXPECT_FALSE(scope().is_allowed(t));
}

// Links matching the pattern, to a file, to nothing and to a directory, are unlinked themselves;
// the file one of them names keeps its bytes.
TEST_F(SaveTransaction, ALinkNamedLikeATemporaryIsRemovedItselfNeverItsTarget) {
  const std::string target = root / "precious.pdf";
  scratch::write_file(target, "precious");
  ASSERT_EQ(symlink(target.c_str(), temporary("link").c_str()), 0);
  ASSERT_EQ(symlink((root / "nowhere").c_str(), temporary("dangling").c_str()), 0);
  ASSERT_EQ(symlink(root.path().c_str(), temporary("dirlink").c_str()), 0);
  EXPECT_EQ(prepare(temporary("new")), OK);
  EXPECT_EQ(scratch::listing(directory), std::vector<std::string>{});
  EXPECT_EQ(scratch::read_file(target), "precious");
}

// The rename onto a directory fails; the temporary keeps its bytes and its grant, so discard still
// removes it.
TEST_F(SaveTransaction, CommitOntoADirectoryFailsAndKeepsTheTemporary) {
  ASSERT_EQ(mkdir(destination.c_str(), 0755), 0);
  const auto t = temporary("t");
  EXPECT_EQ(prepare(t), OK);
  write_exclusively(t, "bytes");
  EXPECT_EQ(commit(t), "Unable to commit the completed PDF file");
  EXPECT_EQ(scratch::read_file(t), "bytes");
  EXPECT_TRUE(scope().is_allowed(t));
  EXPECT_EQ(discard(t), OK);
  EXPECT_FALSE(scratch::exists(t));
}

// With no temporary there is nothing to flush, so commit stops before touching the destination.
TEST_F(SaveTransaction, CommitBeforeTheTemporaryExistsLeavesTheDestination) {
  scratch::write_file(destination, "original");
  const auto t = temporary("t");
  EXPECT_EQ(prepare(t), OK);
  EXPECT_EQ(commit(t), NOT_FLUSHABLE);
  EXPECT_EQ(scratch::read_file(destination), "original");
}

// A temporary never prepared is refused by commit and discard and left in place; a temporary
// granted directly is still refused when its destination was never allowed.
TEST_F(SaveTransaction, CommitAndDiscardRefuseWhatNoPrepareOrDialogAllowed) {
  scratch::write_file(destination, "original");
  const auto unprepared = temporary("unprepared");
  scratch::write_file(unprepared, "sneaked in");
  EXPECT_EQ(commit(unprepared), NOT_AUTHORIZED);
  EXPECT_EQ(discard(unprepared), NOT_AUTHORIZED);
  EXPECT_TRUE(scratch::exists(unprepared));

  // A temporary allowed for a destination that no dialog allowed.
  const std::string other = directory + "/other.pdf";
  const std::string other_temporary = directory + "/.other.pdf.parchmint-t.tmp";
  ASSERT_TRUE(scope().allow_file(other_temporary));
  scratch::write_file(other_temporary, "bytes");
  EXPECT_EQ(answer(commit_pdf_save_transaction(app, other, other_temporary)), NOT_AUTHORIZED);
  EXPECT_FALSE(scratch::exists(other));
  EXPECT_EQ(scratch::read_file(destination), "original");
}

// The granted name now holds a link to secret; both commands refuse it and neither file changes.
TEST_F(SaveTransaction, ALinkSwappedInForThePreparedTemporaryReachesNothing) {
  scratch::write_file(destination, "original");
  const std::string secret = root / "secret";
  scratch::write_file(secret, "secret");
  const auto t = temporary("t");
  EXPECT_EQ(prepare(t), OK);
  ASSERT_EQ(symlink(secret.c_str(), t.c_str()), 0);
  EXPECT_EQ(commit(t), NOT_AUTHORIZED);
  EXPECT_EQ(discard(t), NOT_AUTHORIZED);
  EXPECT_EQ(scratch::read_file(secret), "secret");
  EXPECT_EQ(scratch::read_file(destination), "original");
}

// A FIFO at the temporary name must fail the flush, and nothing reaches the destination.
TEST_F(SaveTransaction, AFifoUnderTheTemporaryNameFailsTheFlushWithoutBlocking) {
  const auto t = temporary("fifo");
  EXPECT_EQ(prepare(t), OK);
  ASSERT_EQ(mkfifo(t.c_str(), 0644), 0);
  EXPECT_EQ(commit(t), NOT_FLUSHABLE);  // returning at all is the point: a plain open would wait for a writer
  EXPECT_FALSE(scratch::exists(destination));
}

// A directory at the temporary name fails the flush. A link to the allowed destination fails it
// too, so the destination stays a regular file with its old bytes.
TEST_F(SaveTransaction, OnlyARegularTemporaryIsEverRenamedOntoTheDestination) {
  const auto t = temporary("t");
  EXPECT_EQ(prepare(t), OK);

  ASSERT_EQ(mkdir(t.c_str(), 0755), 0);
  EXPECT_EQ(commit(t), NOT_FLUSHABLE);
  EXPECT_FALSE(scratch::exists(destination));
  ASSERT_EQ(rmdir(t.c_str()), 0);

  scratch::write_file(destination, "original");

  // A link to a file the scope allows (the destination itself) would leave a link in its place.
  ASSERT_EQ(symlink(destination.c_str(), t.c_str()), 0);
  EXPECT_EQ(commit(t), NOT_FLUSHABLE);
  EXPECT_EQ(scratch::read_file(destination), "original");
  struct stat status {};
  ASSERT_EQ(lstat(destination.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
}

// Discard treats absence as success, again and again, but fails on a directory and leaves it.
TEST_F(SaveTransaction, DiscardSucceedsWhenNothingIsThereAndFailsOnADirectory) {
  const auto t = temporary("t");
  EXPECT_EQ(prepare(t), OK);
  EXPECT_EQ(discard(t), OK) << "never created";
  write_exclusively(t, "bytes");
  EXPECT_EQ(discard(t), OK);
  EXPECT_EQ(discard(t), OK) << "second discard";
  EXPECT_FALSE(scratch::exists(t));

  ASSERT_EQ(mkdir(t.c_str(), 0755), 0);
  EXPECT_EQ(discard(t), "Unable to remove the temporary PDF file");
  EXPECT_TRUE(scratch::exists(t));
}

// The later prepare removes the written earlier temporary as abandoned, so committing the earlier
// fails the flush and the later bytes land.
TEST_F(SaveTransaction, ALaterPrepareOnTheSameDestinationTakesOver) {
  const auto earlier = temporary("earlier");
  const auto later = temporary("later");
  EXPECT_EQ(prepare(earlier), OK);
  write_exclusively(earlier, "earlier bytes");
  EXPECT_EQ(prepare(later), OK);
  EXPECT_FALSE(scratch::exists(earlier)) << "abandoned as soon as it exists";
  write_exclusively(later, "later bytes");
  EXPECT_EQ(commit(earlier), NOT_FLUSHABLE);
  EXPECT_EQ(commit(later), OK);
  EXPECT_EQ(scratch::read_file(destination), "later bytes");
}

// Removal by path outside any transaction: a second call on the missing file still answers ok.
TEST(DiscardFile, RemovesOneEntryAndTreatsAbsenceAsSuccess) {
  scratch::Directory root;
  const auto file = root / "f";
  scratch::write_file(file, "x");
  EXPECT_EQ(answer(discard_pdf_save_transaction_file(file)), OK);
  EXPECT_FALSE(scratch::exists(file));
  EXPECT_EQ(answer(discard_pdf_save_transaction_file(file)), OK);
  // A NUL byte must not cut the path short onto another file.
  scratch::write_file(file, "x");
  // The text before the NUL names the existing file, which must survive the failed call.
  EXPECT_EQ(answer(discard_pdf_save_transaction_file(file + std::string("\0.tmp", 5))),
            "Unable to remove the temporary PDF file");
  EXPECT_TRUE(scratch::exists(file));
}

}  // namespace
}  // namespace pdf_save_transaction
