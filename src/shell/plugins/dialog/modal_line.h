#pragma once
// The modal dialogs of one window: one shown at a time, a few more waiting behind it in the order
// asked, the rest refused. Closing the window dismisses the shown one and refuses the others, now
// and later. Free of GTK: the dialogs come in through their show and refuse operations.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

namespace shell::dialog {

// Waiting behind the shown dialog is friendlier than a refusal: a page that reports two things at
// once gets both in front of the user, one after the other. A few suffice for that; more would
// only let a page stack up dialogs the user must click through.
inline constexpr std::size_t max_waiting_dialogs = 8;

// One call that asks for a dialog.
class DialogTurn {
 public:
  // Called once by the dialog after it answered its call.
  using Finished = std::move_only_function<void()>;
  // Takes the shown dialog away; it answers its call as cancelled. Nothing once it has answered.
  using Dismiss = std::move_only_function<void()>;

  virtual ~DialogTurn() = default;
  // Shows the dialog; what it needs later moves out of the turn, which goes once this returns.
  virtual Dismiss show(Finished finished) = 0;
  // Answers the call with the sentence; the dialog is never shown.
  virtual void refuse(std::string_view sentence) = 0;
};

class ModalLine : public std::enable_shared_from_this<ModalLine> {
 public:
  [[nodiscard]] static std::shared_ptr<ModalLine> make() { return std::shared_ptr<ModalLine>(new ModalLine()); }

  // Shows the dialog when none is shown, lets it wait when there is room, refuses it otherwise.
  void enter(std::unique_ptr<DialogTurn> turn);
  // Dismisses the shown dialog and refuses the waiting ones and every one asked for afterwards.
  void close();

  [[nodiscard]] bool showing() const { return shown_ != 0; }
  [[nodiscard]] std::size_t waiting() const { return waiting_.size(); }

 private:
  ModalLine() = default;
  void show_next();
  void finished(unsigned turn);

  std::deque<std::unique_ptr<DialogTurn>> waiting_;
  unsigned shown_ = 0;  // the number of the shown dialog's turn; 0 for none
  unsigned turns_ = 0;
  DialogTurn::Dismiss dismiss_;
  bool closed_ = false;
};

}  // namespace shell::dialog
