// The quit signals' news as the main loop takes it at a poll: a first
// SIGTERM or SIGINT asks, a second one or SIGHUP ends; SIGXFSZ is ignored.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/signals.h"

namespace {

// Runs in a child: the handlers must not stay in the test process.
int in_child(int (*body)()) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(QuitSignals, FirstAsksSecondOrHangUpEnds) {
    EXPECT_EQ(in_child([] {
                  install_quit_signal_handlers();
                  SignalNews n = take_signal_news();
                  if (n.quit_requested || n.end_now) return 1;  // nothing yet
                  raise(SIGTERM);
                  n = take_signal_news();
                  if (n.quit_requested != SIGTERM || n.end_now) return 2;
                  n = take_signal_news();
                  if (n.quit_requested || n.end_now) return 3;  // taken once
                  raise(SIGINT);
                  n = take_signal_news();
                  if (n.quit_requested || n.end_now != SIGINT) return 4;
                  return 0;
              }),
              0);
    EXPECT_EQ(in_child([] {
                  install_quit_signal_handlers();
                  raise(SIGHUP);
                  SignalNews n = take_signal_news();
                  if (n.end_now != SIGHUP) return 1;
                  // Two quit signals before the main loop looked: the end.
                  raise(SIGINT);
                  raise(SIGTERM);
                  n = take_signal_news();
                  return n.end_now == SIGTERM && !n.quit_requested ? 0 : 2;
              }),
              0);
    EXPECT_EQ(in_child([] {
                  ignore_file_size_signal();
                  raise(SIGXFSZ);
                  return 0;
              }),
              0);
}

}  // namespace
