#include "plugins/dialog/modal_line.h"

#include <utility>

#include "plugins/dialog/dialog_requests.h"

namespace shell::dialog {

void ModalLine::enter(std::unique_ptr<DialogTurn> turn) {
  if (closed_) return turn->refuse(text::window_closed);
  if (showing() || !waiting_.empty()) {
    if (waiting_.size() >= max_waiting_dialogs) return turn->refuse(text::too_many_dialogs);
    waiting_.push_back(std::move(turn));
    return;
  }
  waiting_.push_back(std::move(turn));
  show_next();
}

void ModalLine::show_next() {
  // A dialog that answers while it is being shown comes back here from `finished`: each level
  // shows the next, so the loop only runs on while nothing is shown.
  while (!closed_ && !showing() && !waiting_.empty()) {
    auto turn = std::move(waiting_.front());
    waiting_.pop_front();
    const unsigned number = ++turns_;
    shown_ = number;
    auto dismiss = turn->show([line = weak_from_this(), number] {
      if (auto self = line.lock()) self->finished(number);
    });
    if (shown_ == number) dismiss_ = std::move(dismiss);
  }
}

void ModalLine::finished(unsigned turn) {
  if (turn != shown_) return;
  shown_ = 0;
  dismiss_ = nullptr;
  show_next();
}

void ModalLine::close() {
  if (closed_) return;
  closed_ = true;
  auto waiting = std::exchange(waiting_, {});
  if (auto dismiss = std::exchange(dismiss_, nullptr)) dismiss();
  for (auto& turn : waiting) turn->refuse(text::window_closed);
}

}  // namespace shell::dialog
