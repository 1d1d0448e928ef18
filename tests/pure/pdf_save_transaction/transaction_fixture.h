#pragma once
// A destination the save dialog allowed, in a directory of its own, and the page's part of a
// transaction: creating the temporary exclusively and writing it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "fs_scope/runtime_scope.h"
#include "pdf_save_transaction/commands.h"
#include "scratch.h"

namespace pdf_save_transaction::testing {

inline std::string answer(const Outcome& outcome) { return outcome ? "ok" : std::string(sentence(outcome.error())); }

class TransactionFixture : public ::testing::Test {
 protected:
  TransactionFixture() {
    mkdir(directory.c_str(), 0755);
    app.fs_scope = std::make_shared<shell::fs::RuntimeScope>();
    EXPECT_TRUE(scope().allow_file(destination));  // what the save dialog does with the chosen path
  }

  [[nodiscard]] shell::fs::RuntimeScope& scope() const { return *app.fs_scope; }
  [[nodiscard]] std::string temporary(std::string_view token) const {
    return directory + "/.report.pdf.parchmint-" + std::string(token) + ".tmp";
  }

  std::string prepare(const std::string& temporary_path) {
    return answer(prepare_pdf_save_transaction(app, destination, temporary_path));
  }
  std::string commit(const std::string& temporary_path) {
    return answer(commit_pdf_save_transaction(app, destination, temporary_path));
  }
  std::string discard(const std::string& temporary_path) {
    return answer(discard_pdf_save_transaction(app, destination, temporary_path));
  }

  // The page opens the temporary with exclusive creation, writes everything, closes it.
  static void write_exclusively(const std::string& path, std::string_view content) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ASSERT_EQ(close(fd), 0);
  }

  scratch::Directory root;
  std::string directory = root / "out";
  std::string destination = directory + "/report.pdf";
  shell::AppHandle app;
};

}  // namespace pdf_save_transaction::testing
