/*
 * Tests the pure path rules of a PDF save transaction; none of these calls touches the files they
 * name. The first tests check the lexical helpers parent_path and file_name. Next,
 * validate_temporary_name checks a temporary's name against its destination's name. Last, a
 * scratch tree with a symlink checks the fixed order of checks in validated_transaction_paths.
 * answer turns each result into "ok" or its refusal sentence, so every case table compares plain
 * strings.
 */
#include "pdf_save_transaction/transaction_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "pdf_save_transaction/path_vocabulary.h"
#include "scratch.h"

namespace pdf_save_transaction {
namespace {

using namespace std::literals;

// The sentence of a refused outcome, or "ok".
template <typename Result>
std::string answer(const Result& result) {
  // Works for any result that tests true on success and otherwise holds an error() that sentence
  // can turn into text.
  return result ? "ok" : std::string(sentence(result.error()));
}

TEST(PathVocabulary, ParentAndFileNameIgnoreRepeatedSeparatorsAndDots) {
  struct Case {
    std::string_view path;
    std::optional<std::string> parent;
    std::optional<std::string_view> name;
  };
  // The splitting is lexical: repeated separators and "." parts are skipped, and ".." is not
  // folded. So "/home/u/docs/.." keeps "/home/u/docs" as its parent but has no file name. A path
  // with no named part, such as "/", has neither.
  const Case cases[] = {
      {"/", std::nullopt, std::nullopt},
      {"//.//", std::nullopt, std::nullopt},
      {"/tmp", "/", "tmp"},
      {"/home/u//docs/./a.pdf", "/home/u/docs", "a.pdf"},
      {"/home/u/docs/", "/home/u", "docs"},
      {"/home/u/docs/.", "/home/u", "docs"},
      {"/home/u/docs/..", "/home/u/docs", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parent_path(c.path), c.parent) << c.path;
    EXPECT_EQ(file_name(c.path), c.name) << c.path;
  }
}

TEST(TemporaryName, FollowsTheGrammarOfItsDestinationByteForByte) {
  struct Case {
    std::string_view destination;
    std::string_view temporary;
    std::string_view expected;
  };
  constexpr std::string_view ok = "ok";
  constexpr std::string_view bad_temporary = "The temporary PDF filename is invalid";
  constexpr std::string_view bad_destination = "The PDF destination filename is invalid";
  // The accepted shape is "." + the destination's file name + ".parchmint-" + one or more ASCII
  // letters, digits or hyphens + ".tmp", compared byte for byte and case-sensitively. For
  // "report.pdf" that allows ".report.pdf.parchmint-a1-B2.tmp" but refuses an empty tag, "_",
  // ".TMP" or a non-ASCII tag. Only the temporary's name is compared, so its directory plays no
  // part here.
  const Case cases[] = {
      {"/d/report.pdf", "/d/.report.pdf.parchmint-a1-B2.tmp", ok},
      {"/d/report.pdf", "/d/.report.pdf.parchmint----.tmp", ok},
      {"/d/report.pdf", "/elsewhere/.report.pdf.parchmint-Zz09.tmp", ok},  // directories are not its concern
      {"/d/report.pdf", "/d/.report.pdf.parchmint-.tmp", bad_temporary},
      {"/d/report.pdf", "/d/.report.pdf.parchmint-a_b.tmp", bad_temporary},
      {"/d/report.pdf", "/d/.report.pdf.parchmint-ab.TMP", bad_temporary},
      {"/d/report.pdf", "/d/report.pdf.parchmint-ab.tmp", bad_temporary},
      {"/d/report.pdf", "/d/_report.pdf.parchmint-ab.tmp", bad_temporary},
      {"/d/report.pdf", "/d/.Report.pdf.parchmint-ab.tmp", bad_temporary},
      {"/d/report.pdf", "/d/.report.pdf.parchmint-ab.tmp.tmp", bad_temporary},
      {"/d/report.pdf", "/d/.other.pdf.parchmint-ab.tmp", bad_temporary},
      {"/d/report.pdf", "/d/.report.pdf.parchmint-ab", bad_temporary},
      {"/d/report.pdf", "/d/.report.pdf.parchmint-a\xc3\xa9.tmp", bad_temporary},
      {"/d/report.pdf", "/d/.report.pdf.parchmint-ab.tmp/..", bad_temporary},
      {"/d/report.pdf", "/", bad_temporary},
      // a marker inside the destination's name still leaves exactly one grammar
      {"/d/x.pdf.parchmint-1.tmp", "/d/.x.pdf.parchmint-1.tmp.parchmint-ab12.tmp", ok},
      {"/d/x.pdf.parchmint-1.tmp", "/d/.x.pdf.parchmint-ab12.tmp", bad_temporary},
      {"/d/x.pdf", "/d/.x.pdf.parchmint-1.tmp.parchmint-ab12.tmp", bad_temporary},
      {"/d/\xe6\x8a\xa5\xe5\x91\x8a.pdf", "/d/.\xe6\x8a\xa5\xe5\x91\x8a.pdf.parchmint-q.tmp", ok},
      {"/d/..", "/d/.x.parchmint-q.tmp", bad_destination},
      {"/", "/d/.x.parchmint-q.tmp", bad_destination},
      // the destination's name must be valid UTF-8, checked before the temporary
      {"/d/\xff.pdf", "/d/.\xff.pdf.parchmint-q.tmp", bad_destination},
      {"/d/\xc0\xaf.pdf", "/d/.\xc0\xaf.pdf.parchmint-q.tmp", bad_destination},         // overlong "/"
      {"/d/\xed\xa0\x80.pdf", "/d/.\xed\xa0\x80.pdf.parchmint-q.tmp", bad_destination},  // surrogate
      {"/d/\xf4\x90\x80\x80", "/d/.\xf4\x90\x80\x80.parchmint-q.tmp", bad_destination},  // above U+10FFFF
      {"/d/\xe2\x82", "/d/.\xe2\x82.parchmint-q.tmp", bad_destination},                  // cut short
      {"/d/\xf0\x9f\x93\x84", "/d/.\xf0\x9f\x93\x84.parchmint-q.tmp", ok},
  };
  // Each case passes only the two paths, so every outcome in the table comes from their names
  // alone.
  for (const auto& c : cases) {
    EXPECT_EQ(answer(validate_temporary_name(c.destination, c.temporary)), c.expected)
        << c.destination << " / " << c.temporary;
  }
}

class TransactionPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // docs and other are real directories, plain is a regular file used where a directory is
    // expected, and alias is a symlink to docs. Together they let resolution fail, succeed or
    // succeed through a link.
    mkdir((root / "docs").c_str(), 0755);
    mkdir((root / "docs/sub").c_str(), 0755);
    mkdir((root / "other").c_str(), 0755);
    scratch::write_file(root / "plain", "");
    symlink((root / "docs").c_str(), (root / "alias").c_str());
  }
  scratch::Directory root;
};

TEST_F(TransactionPathsTest, ChecksRunInOrderAndTheFirstFailureAnswers) {
  const std::string docs = root / "docs";
  const std::string name = "/.a.pdf.parchmint-t1.tmp";
  struct Case {
    std::string destination;
    std::string temporary;
    std::string_view expected;
  };
  // Both paths are checked for being absolute before anything else, then the destination's parent,
  // then the temporary's parent. Next come resolving the destination's directory, resolving the
  // temporary's directory, requiring the same directory, and last the two names. For example,
  // ("/", "relative") reports the absolute-path rule rather than the missing parent. A missing
  // destination directory paired with "/" reports the temporary's missing parent, because that
  // lexical check runs before any resolution. The directories are compared after resolution, so
  // alias/a.pdf and docs/sub/.. both count as beside docs.
  const Case cases[] = {
      {"docs/a.pdf", docs + name, "PDF save transaction paths must be absolute"},
      {docs + "/a.pdf", "docs/.a.pdf.parchmint-t1.tmp", "PDF save transaction paths must be absolute"},
      {"", "", "PDF save transaction paths must be absolute"},
      {"/", "relative", "PDF save transaction paths must be absolute"},
      {"/", docs + name, "The PDF destination has no parent directory"},
      {"//./", "/nowhere/x", "The PDF destination has no parent directory"},
      {docs + "/a.pdf", "/", "The temporary PDF file has no parent directory"},
      {root / "missing/a.pdf", "/", "The temporary PDF file has no parent directory"},
      {root / "missing/a.pdf", root / "missing/.a.pdf.parchmint-t1.tmp", "Unable to resolve the PDF destination directory"},
      {root / "plain/a.pdf", docs + name, "Unable to resolve the PDF destination directory"},
      {root / "docs\0x/a.pdf"sv, docs + name, "Unable to resolve the PDF destination directory"},
      {docs + "/a.pdf", root / "missing/.a.pdf.parchmint-t1.tmp", "Unable to resolve the temporary PDF directory"},
      {docs + "/a.pdf", root / "other/.a.pdf.parchmint-t1.tmp", "The temporary PDF file must be beside the destination"},
      {docs + "/a.pdf", docs + "/sub" + name, "The temporary PDF file must be beside the destination"},
      {docs + "/a.pdf", root.path() + name, "The temporary PDF file must be beside the destination"},
      {docs + "/..", docs + name, "The PDF destination filename is invalid"},
      {docs + "/a.pdf", docs + "/.b.pdf.parchmint-t1.tmp", "The temporary PDF filename is invalid"},
      {docs + "/a.pdf", docs + name, "ok"},
      {root / "alias/a.pdf", docs + name, "ok"},
      {docs + "//./a.pdf", root / "docs/sub/../.a.pdf.parchmint-t1.tmp", "ok"},
  };
  // Each failing case is built to fail at exactly one step. A wrong order of checks would produce
  // a different sentence.
  for (const auto& c : cases) {
    EXPECT_EQ(answer(validated_transaction_paths(c.destination, c.temporary)), c.expected)
        << c.destination << " / " << c.temporary;
  }
}

TEST_F(TransactionPathsTest, AnswersBothPathsExactlyAsSentAndTouchesNothing) {
  // The destination goes through the symlink and the temporary through "..", so resolved forms
  // would differ from what was sent.
  const std::string destination = root / "alias//./a.pdf";
  const std::string temporary = root / "docs/sub/../.a.pdf.parchmint-t1.tmp";
  // The listing of docs is taken before the call, so any file the call creates there would show up
  // as a difference.
  const auto before = scratch::listing(root / "docs");
  const auto paths = validated_transaction_paths(destination, temporary);
  ASSERT_TRUE(paths);
  // The results must be the exact strings given, not their resolved or tidied forms.
  EXPECT_EQ(paths->destination, destination);
  EXPECT_EQ(paths->temporary, temporary);
  EXPECT_EQ(scratch::listing(root / "docs"), before);
}

}  // namespace
}  // namespace pdf_save_transaction
