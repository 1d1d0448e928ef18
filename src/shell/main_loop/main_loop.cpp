/*
 * Both functions move the job onto the heap and give GLib run_job, which calls it once, and
 * delete_job, which frees it once the source is done, whether or not the job has run.
 */
#include "main_loop/main_loop.h"

#include <utility>

#include <glib.h>

namespace shell {

namespace {

gboolean run_job(gpointer data) {
  (*static_cast<MainLoopJob*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_job(gpointer data) { delete static_cast<MainLoopJob*>(data); }

}  // namespace

void post_to_main_loop(MainLoopJob job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new MainLoopJob(std::move(job)), delete_job);
}

void invoke_on_main_loop(MainLoopJob job) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_job, new MainLoopJob(std::move(job)), delete_job);
}

}  // namespace shell
