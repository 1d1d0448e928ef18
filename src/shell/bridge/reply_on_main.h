#pragma once
// The one answer of a page's call, delivered on the main thread whichever thread gives it. A
// command that drops its reply unanswered still sends a rejection, so no page promise hangs.

#include <utility>

#include <glib.h>

#include "shell/bridge/ipc_endpoint.h"
#include "shell/ipc/command_call.h"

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
    if (pending_) send(std::unexpected(nlohmann::json(text::no_answer)));
  }

  void send(ipc::Answer answer) {
    if (!std::exchange(pending_, false)) return;
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver_job,
                               new Job{std::move(target_), deliver_, std::move(answer)}, delete_job);
  }

 private:
  struct Job {
    Target target;
    Deliver deliver;
    ipc::Answer answer;
  };
  static gboolean deliver_job(gpointer data) {
    auto& job = *static_cast<Job*>(data);
    job.deliver(job.target, std::move(job.answer));
    return G_SOURCE_REMOVE;
  }
  static void delete_job(gpointer data) { delete static_cast<Job*>(data); }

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
