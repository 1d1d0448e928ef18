#pragma once
// The one answer of a page's call, delivered on the main thread whichever thread gives it. A
// command that drops its reply unanswered still sends a rejection, so no page promise hangs.

#include <utility>

#include "bridge/texts.h"
#include "ipc/command_call.h"
#include "main_loop/main_loop.h"

namespace shell::bridge {

template <typename Target>
class AnswerOnMain {
 public:
  using Deliver = void (*)(Target&, ipc::Answer);

  AnswerOnMain(Target target, Deliver deliver) : target_(std::move(target)), deliver_(deliver) {}
  AnswerOnMain(AnswerOnMain&& other) noexcept
      : target_(std::move(other.target_)), deliver_(other.deliver_), pending_(std::exchange(other.pending_, false)) {}
  AnswerOnMain& operator=(AnswerOnMain&&) = delete;
  ~AnswerOnMain() {
    if (!std::exchange(pending_, false)) return;
    // The rejection is made on the main loop, so no answer value has to travel there.
    invoke_on_main_loop([target = std::move(target_), deliver = deliver_]() mutable {
      deliver(target, std::unexpected(nlohmann::json(text::no_answer)));
    });
  }

  void send(ipc::Answer answer) {
    if (!std::exchange(pending_, false)) return;
    invoke_on_main_loop([target = std::move(target_), deliver = deliver_, answer = std::move(answer)]() mutable {
      deliver(target, std::move(answer));
    });
  }

 private:
  Target target_;
  Deliver deliver_;
  bool pending_ = true;
};

template <typename Target>
ipc::ReplyChannel reply_on_main(Target target, typename AnswerOnMain<Target>::Deliver deliver) {
  return ipc::ReplyChannel([pending = AnswerOnMain<Target>(std::move(target), deliver)](ipc::Answer answer) mutable {
    pending.send(std::move(answer));
  });
}

}  // namespace shell::bridge
