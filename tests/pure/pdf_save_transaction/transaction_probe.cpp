// Runs one save-transaction command in a process of its own, so tests can run it as another
// user: transaction_probe prepare|commit|discard <destination> <temporary> [<allowed path>...]
// The allowed paths enter the runtime scope first, as the save dialog and an earlier prepare
// would put them there. Prints "ok" or the sentence.

#include <cstdio>
#include <memory>
#include <string_view>

#include "fs_scope/runtime_scope.h"
#include "pdf_save_transaction/commands.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  shell::AppHandle app;
  app.fs_scope = std::make_shared<shell::fs::RuntimeScope>();
  for (int i = 4; i < argc; ++i) {
    if (!app.fs_scope->allow_file(argv[i])) return 2;
  }
  const std::string_view command = argv[1];
  using namespace pdf_save_transaction;
  Outcome outcome;
  if (command == "prepare") {
    outcome = prepare_pdf_save_transaction(app, argv[2], argv[3]);
  } else if (command == "commit") {
    outcome = commit_pdf_save_transaction(app, argv[2], argv[3]);
  } else if (command == "discard") {
    outcome = discard_pdf_save_transaction(app, argv[2], argv[3]);
  } else {
    return 2;
  }
  const std::string_view answer = outcome ? "ok" : sentence(outcome.error());
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  return 0;
}
