// One window's modal dialogs taking turns: one shown, a few waiting, the rest refused, and the
// window's close dismissing the shown one and refusing the others.

#include "plugins/dialog/modal_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plugins/dialog/dialog_requests.h"

namespace shell::dialog {
namespace {

// What happened to each dialog, by its number, and the answer of the one shown that a test gives.
struct Record {
  std::vector<int> shown;
  std::map<int, std::string> refused;
  std::vector<int> dismissed;
  std::map<int, DialogTurn::Finished> open;  // answer by calling

  void answer(int dialog) { std::exchange(open.at(dialog), nullptr)(); }
};

class FakeTurn final : public DialogTurn {
 public:
  FakeTurn(Record& record, int number, bool answers_at_once = false)
      : record_(record), number_(number), answers_at_once_(answers_at_once) {}

  Dismiss show(Finished finished) override {
    record_.shown.push_back(number_);
    if (answers_at_once_) {
      finished();
      return [] {};
    }
    record_.open[number_] = std::move(finished);
    return [&record = record_, number = number_] {
      record.dismissed.push_back(number);
      if (auto& finished = record.open[number]) std::exchange(finished, nullptr)();
    };
  }
  void refuse(std::string_view sentence) override { record_.refused[number_] = sentence; }

 private:
  Record& record_;
  int number_;
  bool answers_at_once_;
};

TEST(ModalLine, OneIsShownAFewWaitInTheOrderAskedAndTheRestAreRefused) {
  Record record;
  auto line = ModalLine::make();
  const int asked = static_cast<int>(max_waiting_dialogs) + 4;
  for (int i = 0; i < asked; ++i) line->enter(std::make_unique<FakeTurn>(record, i));
  EXPECT_EQ(record.shown, std::vector<int>{0});
  EXPECT_EQ(line->waiting(), max_waiting_dialogs);
  ASSERT_EQ(record.refused.size(), 3u);
  for (int i = static_cast<int>(max_waiting_dialogs) + 1; i < asked; ++i) {
    EXPECT_EQ(record.refused[i], "another dialog is open over the window and too many wait behind it");
  }
  for (int i = 0; i < 3; ++i) record.answer(i);
  EXPECT_EQ(record.shown, (std::vector<int>{0, 1, 2, 3}));
  // Room again: a new one waits behind the others rather than being refused.
  line->enter(std::make_unique<FakeTurn>(record, 100));
  EXPECT_EQ(record.refused.size(), 3u);
  for (int i = 3; i <= static_cast<int>(max_waiting_dialogs); ++i) record.answer(i);
  EXPECT_EQ(record.shown.back(), 100);
  record.answer(100);
  EXPECT_FALSE(line->showing());
  // With the line empty a dialog shows at once, and the next waits for its answer.
  line->enter(std::make_unique<FakeTurn>(record, 200));
  EXPECT_EQ(record.shown.back(), 200);
  line->enter(std::make_unique<FakeTurn>(record, 201));
  record.answer(200);
  EXPECT_EQ(record.shown.back(), 201);
  EXPECT_TRUE(line->showing());
}

TEST(ModalLine, TheCloseDismissesTheShownOneAndRefusesTheRestNowAndLater) {
  Record record;
  auto line = ModalLine::make();
  for (int i = 0; i < 4; ++i) line->enter(std::make_unique<FakeTurn>(record, i));
  line->close();
  // The dismissed one answered, yet nothing waiting came up in its place.
  EXPECT_EQ(record.dismissed, std::vector<int>{0});
  EXPECT_EQ(record.shown, std::vector<int>{0});
  EXPECT_EQ(record.refused.size(), 3u);
  line->enter(std::make_unique<FakeTurn>(record, 9));
  for (int i : {1, 2, 3, 9}) EXPECT_EQ(record.refused[i], "the window of the dialog is closed") << i;
  EXPECT_EQ(record.shown, std::vector<int>{0});
  line->close();
  EXPECT_EQ(record.dismissed, std::vector<int>{0});
}

TEST(ModalLine, ADialogThatAnswersWhileShownPassesTheTurnOn) {
  Record record;
  auto line = ModalLine::make();
  line->enter(std::make_unique<FakeTurn>(record, 0));
  for (int i = 1; i <= 3; ++i) line->enter(std::make_unique<FakeTurn>(record, i, true));
  line->enter(std::make_unique<FakeTurn>(record, 4));
  record.answer(0);
  EXPECT_EQ(record.shown, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(line->showing());
  EXPECT_EQ(line->waiting(), 0u);
  // The line may go before a dialog answers: the late answer finds nothing.
  line.reset();
  record.answer(4);
}

}  // namespace
}  // namespace shell::dialog
